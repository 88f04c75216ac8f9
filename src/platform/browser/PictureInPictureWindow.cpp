/*
 * Shows a browser's view in a small window kept above the others, with a button laid over it that
 * asks for the page back. The constructor sets the geometry before it takes the view, then raises
 * the button and shows the window. Each later resize puts the button back in the top right corner
 * and passes the new size on through resized. WebBrowser connects to that signal after
 * construction, so it reads the first size itself.
 */
#include "PictureInPictureWindow.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

constexpr int kMargin = 16; // from the screen's edges
constexpr int kMinWidth = 240;
constexpr int kMaxWidth = 480;

// Light text on a dark, slightly translucent rounded box, readable over any picture; drawn by
// Qt over the engine's picture, as the full-screen notice is.
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("pictureInPictureBack"));
        setText(QStringLiteral("返回页面"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        const QSize room = fontMetrics().size(Qt::TextSingleLine, text());
        resize(room.width() + 24, room.height() + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(24, 24, 24, isDown() ? 240 : 200));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

QSize PictureInPictureWindow::sizeFor(QSize video, QSize screen)
{
    // Also keeps a zero width out of the division below.
    if (video.width() <= 0 || video.height() <= 0)
        video = QSize(16, 9);
    const int width = std::clamp(screen.width() / 4, kMinWidth, kMaxWidth);
    // On a 1920x1080 screen the width is 480, so a 16:9 video gives 270. A 9:16 video would give
    // 853 and is held to 540. std::clamp needs its bounds in order, so the screen must be at least
    // 270 high.
    const int height = std::clamp(width * video.height() / video.width(), kMinWidth * 9 / 16, screen.height() / 2);
    return {width, height};
}

PictureInPictureWindow::PictureInPictureWindow(WebBrowser* browser, QSize video)
    : VisitWindow(browser, QStringLiteral("画中画 - %1"), Qt::Window | Qt::WindowStaysOnTopHint),
      back_(new BackButton(this))
{
    setObjectName(QStringLiteral("pictureInPicture"));
    connect(back_, &QAbstractButton::clicked, this, &PictureInPictureWindow::leaveAsked);

    // On the screen the page was watched on, at its bottom right.
    const QRect room = windowHandle()->screen()->availableGeometry();
    const QSize size = sizeFor(video, room.size());
    setMinimumSize(kMinWidth / 2, kMinWidth * 9 / 32);
    // QRect::bottomRight() is the last pixel inside: on a 1920x1080 area it is 1919,1079, so a
    // 480x270 window starts at 1423,793.
    setGeometry(QRect(room.bottomRight() - QPoint(kMargin + size.width(), kMargin + size.height()), size));

    takeBrowser();
    // The view joins the window after the button was made and would otherwise cover it.
    back_->raise();
    show();
    activateWindow();
}

PictureInPictureWindow::~PictureInPictureWindow()
{
    // A view still in this window would be deleted with its other children.
    bringHome();
}

void PictureInPictureWindow::resizeEvent(QResizeEvent* event)
{
    VisitWindow::resizeEvent(event);
    back_->move(width() - back_->width() - 8, 8);
    emit resized(size());
}

} // namespace platform
