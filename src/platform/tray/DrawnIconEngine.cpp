/*
 * Drawing calls report their kind through the callback, then pass to the source icon; size, name
 * and null queries pass on unreported, so merely asking about the icon never counts as drawing.
 */
#include "DrawnIconEngine.h"

#include <QPainter>
#include <QPixmap>

#include <utility>

namespace platform {

// drawn must hold a callable: it is called unchecked, and an empty std::function throws.
DrawnIconEngine::DrawnIconEngine(const QIcon& source, std::function<void(Drawing)> drawn)
    : source_(source), drawn_(std::move(drawn))
{
}

void DrawnIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // Told before the source paints, so a null source that draws nothing still counts as Painted.
    drawn_(Drawing::Painted);
    source_.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap DrawnIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    drawn_(Drawing::Read);
    return source_.pixmap(size, mode, state);
}

QPixmap DrawnIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    drawn_(Drawing::Read);
    return source_.pixmap(size, scale, mode, state);
}

QSize DrawnIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return source_.actualSize(size, mode, state);
}

QList<QSize> DrawnIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return source_.availableSizes(mode, state);
}

QString DrawnIconEngine::iconName()
{
    return source_.name();
}

bool DrawnIconEngine::isNull()
{
    return source_.isNull();
}

QString DrawnIconEngine::key() const
{
    return QStringLiteral("DrawnIconEngine");
}

QIconEngine* DrawnIconEngine::clone() const
{
    // The copy takes the callback along, so a QIcon that detaches keeps reporting to the same
    // receiver.
    return new DrawnIconEngine(source_, drawn_);
}

} // namespace platform
