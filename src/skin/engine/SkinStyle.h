#pragma once

#include "SkinTheme.h"

#include <QProxyStyle>
#include <QStyleOption>

#include <utility>

// The application's style while a skin is in force: popup menus in the skin's colours, font,
// border and image strip; push buttons and panels of skinned windows from the skin's pictures
// and colours. Everything else, and every widget of an unskinned window, is the base style's.
// Whoever installs it says which skin the menus take, and again whenever that changes.
class SkinStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit SkinStyle(const QString& baseStyle);

    // the skin menus are drawn with; nullptr draws them in the base style
    void setMenuTheme(SkinThemePtr theme) { menuTheme_ = std::move(theme); }

    // the width of the image strip at the left of every menu item
    static int imageStripWidth(const SkinTheme::Menu& menu);
    // the height of a separator item
    static int separatorHeight(const SkinTheme::Menu& menu);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    // the skin menus are drawn with; nullptr when no skin is in force
    const SkinTheme* menuTheme(const QWidget* widget) const;
    // the skin of the skinned window a widget sits in; nullptr when it is not skinned
    const SkinTheme* windowTheme(const QWidget* widget) const;
    void drawMenuItem(const SkinTheme::Menu& menu, const QStyleOptionMenuItem& option, QPainter* painter,
                      const QWidget* widget) const;
    void drawPushButton(const SkinTheme& theme, const QStyleOptionButton& option, QPainter* painter,
                        const QWidget* widget) const;

    SkinThemePtr menuTheme_;
};
