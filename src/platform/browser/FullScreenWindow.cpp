#include "FullScreenWindow.h"

#include "BrowserPage.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace platform {

namespace {

// Space between the notice and the top of the screen, and how long it stays.
constexpr int kNoticeTop = 32;
constexpr int kNoticeMs = 4000;

// Light text on a dark, slightly translucent rounded box, readable over any picture.
class Notice : public QLabel {
public:
    explicit Notice(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("fullScreenNotice"));
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(28, 14, 28, 14);
        QFont larger = font();
        larger.setPointSizeF(larger.pointSizeF() * 1.3);
        setFont(larger);
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        setPalette(colours);
        // Clicks go to the page beneath; the label never takes the focus (a label has none).
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(24, 24, 24, 216));
            painter.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        QLabel::paintEvent(event);
    }
};

// How long the window may take to get the screen's size before the page is told anyway (a
// window manager that gives it less must not leave the page waiting).
constexpr int kReadyMs = 1500;

} // namespace

FullScreenWindow::FullScreenWindow(WebBrowser* browser)
    : VisitWindow(browser, QStringLiteral("%1 - 全屏"), Qt::WindowFlags()), notice_(new Notice(this)),
      noticeTime_(new QTimer(this))
{
    setObjectName(QStringLiteral("fullScreen"));
    // Black until the browser comes, as the picture around a video is.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    // F11 is the browser's own key, which it keeps here.
    auto* leaveKey = new QAction(this);
    leaveKey->setShortcut(Qt::Key_Escape);
    connect(leaveKey, &QAction::triggered, this, &FullScreenWindow::leaveAsked);
    addAction(leaveKey);

    // A child of this window above the view, drawn by Qt over the engine's picture (video
    // included): no window of its own that a window manager could stack, focus or animate.
    notice_->raise();
    noticeTime_->setSingleShot(true);
    noticeTime_->setInterval(kNoticeMs);
    connect(noticeTime_, &QTimer::timeout, notice_, &QWidget::hide);
    showNotice(QStringLiteral("按 F11 或 Esc 退出全屏"));
    QTimer::singleShot(kReadyMs, this, &FullScreenWindow::takeBrowserOnce);

    showFullScreen();
    activateWindow();
}

FullScreenWindow::FullScreenWindow(WebBrowser* browser, const QUrl& origin) : FullScreenWindow(browser)
{
    showTakenBy(origin);
}

void FullScreenWindow::showTakenBy(const QUrl& origin)
{
    // A long host keeps its end, the part that says whose it is.
    const QString shown = BrowserPage::shownOrigin(origin);
    const int room = windowHandle()->screen()->geometry().width() - 2 * kNoticeTop;
    const QString who =
        shown.isEmpty() ? QStringLiteral("此页面已进入全屏")
                        : notice_->fontMetrics().elidedText(shown, Qt::ElideLeft, room) + QStringLiteral(" 已进入全屏");
    showNotice(who + QStringLiteral("\n按 Esc 退出全屏"));
}

void FullScreenWindow::showNotice(const QString& text)
{
    notice_->setText(text);
    placeNotice();
    notice_->show();
    notice_->raise();
    noticeTime_->start();
}

FullScreenWindow::~FullScreenWindow()
{
    if (handBack_)
        bringHome();
}

void FullScreenWindow::takeBrowserOnce()
{
    if (taken_ || !browser())
        return;
    taken_ = true;
    takeBrowser();
    notice_->raise();
    emit ready();
}

void FullScreenWindow::placeNotice()
{
    notice_->adjustSize();
    notice_->move((width() - notice_->width()) / 2, kNoticeTop);
}

void FullScreenWindow::resizeEvent(QResizeEvent* event)
{
    VisitWindow::resizeEvent(event);
    placeNotice();
    // Full screen now: the browser comes, and the page is told.
    if (isVisible() && windowHandle() && size() == windowHandle()->screen()->geometry().size())
        takeBrowserOnce();
}

} // namespace platform
