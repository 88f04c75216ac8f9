#pragma once

#include "NineSlice.h"
#include "Skin.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QRegion>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QPainter;

// A loaded skin made ready for drawing: its bitmaps as pixmaps cut into their parts, its
// colours and fonts. Built once per loaded skin and shared, unchanged, by every window and
// menu that draws it.
class SkinTheme {
public:
    enum class CaptionButtonKind { Close, Maximize, Restore, Minimize };
    enum ButtonState { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    struct CaptionButton {
        std::array<QPixmap, 3> states; // normal, hover, pressed
        int right = 0;                 // gap from the window's right edge
        int top = 0;                   // gap from the window's top edge
        // the button is as big as its pictures
        QSize pictureSize() const { return states[0].size(); }
    };

    struct Title {
        QColor color, inactiveColor;
        std::optional<QColor> shadow;
        QFont font;
        bool center = false;
        int textLeft = 0;
        int textOffset = 0;
        int iconLeft = 0;
        std::optional<int> iconTop;
        int iconSize = 0;
    };

    struct Panel {
        QColor color, light, shadow;
    };

    struct Menu {
        QColor background, text, highlightBackground, highlightText, disabledText;
        QColor border, separator, imageStrip;
        int borderWidth = 1;
        int itemHeight = 0;
        QFont font;
    };

    struct PushButton {
        std::array<NineSlice, 4> states; // normal, hover, pressed, disabled
        int margin = 0;
        QColor text, pressedText, disabledText, focus;
    };

    // nullptr, with the reason in *error, when the skin's bitmaps do not fit its description.
    static std::shared_ptr<const SkinTheme> fromSkin(skin::SkinPtr skin, QString* error = nullptr);

    const skin::SkinPtr& skin() const { return skin_; }
    QString name() const;

    QColor windowColor() const { return windowColor_; }
    QColor windowTextColor() const { return windowTextColor_; }

    // The frame's widths: the client area of a skinned window sits inside them.
    QMargins frameMargins() const { return margins_; }
    void paintFrame(QPainter& painter, const QRect& window, bool active) const;
    // The window's outline with the frame's transparent pixels cut away; an empty region when
    // the frame has none, so that the window needs no mask at all.
    QRegion frameMask(const QSize& window) const;

    const Title& title() const { return title_; }
    // nullptr when the skin has no such button
    const CaptionButton* captionButton(CaptionButtonKind kind) const;
    const Panel& panel() const { return panel_; }
    const Menu& menu() const { return menu_; }
    const PushButton& pushButton() const { return pushButton_; }

private:
    SkinTheme() = default;
    QRegion stripMask(const QRect& strip, const QSize& window) const;

    skin::SkinPtr skin_;
    QColor windowColor_, windowTextColor_;
    QMargins margins_;
    NineSlice activeFrame_, inactiveFrame_;
    bool frameHasTransparency_ = false;
    Title title_;
    std::array<std::optional<CaptionButton>, 4> captionButtons_;
    Panel panel_;
    Menu menu_;
    PushButton pushButton_;
};

using SkinThemePtr = std::shared_ptr<const SkinTheme>;
