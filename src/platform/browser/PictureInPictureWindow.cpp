#include "PictureInPictureWindow.h"

#include "SkinProperties.h"
#include "WebBrowser.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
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
    if (video.width() <= 0 || video.height() <= 0)
        video = QSize(16, 9);
    const int width = std::clamp(screen.width() / 4, kMinWidth, kMaxWidth);
    const int height = std::clamp(width * video.height() / video.width(), kMinWidth * 9 / 16, screen.height() / 2);
    return {width, height};
}

PictureInPictureWindow::PictureInPictureWindow(WebBrowser* browser, QSize video)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), visit_(browser), layout_(new QVBoxLayout(this)),
      back_(new BackButton(this))
{
    setObjectName(QStringLiteral("pictureInPicture"));
    setWindowTitle(QStringLiteral("画中画 - ") + browser->window()->windowTitle());
    SkinProperties::setDisabled(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(back_, &QAbstractButton::clicked, this, &PictureInPictureWindow::closed);

    // On the screen the page was watched on, at its bottom right.
    winId();
    QScreen* screen = windowHandle()->screen();
    if (QWindow* home = browser->window()->windowHandle())
        screen = home->screen();
    windowHandle()->setScreen(screen);
    const QRect room = screen->availableGeometry();
    const QSize size = sizeFor(video, room.size());
    setMinimumSize(kMinWidth / 2, kMinWidth * 9 / 32);
    setGeometry(QRect(room.bottomRight() - QPoint(kMargin + size.width(), kMargin + size.height()), size));

    visit_.go(this, layout_);
    back_->raise();
    show();
    activateWindow();
}

PictureInPictureWindow::~PictureInPictureWindow()
{
    bringHome();
}

void PictureInPictureWindow::bringHome()
{
    visit_.comeHome();
}

void PictureInPictureWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    back_->move(width() - back_->width() - 8, 8);
    emit resized(size());
}

void PictureInPictureWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit closed();
}

void PictureInPictureWindow::changeEvent(QEvent* event)
{
    // Minimised, the picture would play on where nobody sees it: it goes back to the page.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        emit closed();
    QWidget::changeEvent(event);
}

} // namespace platform
