#pragma once

#include <QIconEngine>

#include <functional>

namespace platform {

// An icon that tells whenever it is drawn: painted (as the toolkit's docked X11 icon paints
// itself once a tray has mapped it) or its pixels read (as the toolkit does for each
// StatusNotifierItem host that reads the item's icon). Everything else is the source icon's.
class DrawnIconEngine : public QIconEngine {
public:
    enum class Drawing { Painted, Read };

    DrawnIconEngine(const QIcon& source, std::function<void(Drawing)> drawn);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    QIcon source_;
    std::function<void(Drawing)> drawn_;
};

} // namespace platform
