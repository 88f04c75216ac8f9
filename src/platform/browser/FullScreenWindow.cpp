#include "FullScreenWindow.h"

#include "BrowserKeys.h"
#include "BrowserPage.h"
#include "SkinProperties.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWindow>

namespace platform {

namespace {

void releaseFocus(QWidget* view)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == view || view->isAncestorOf(focused)))
        focused->clearFocus();
}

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

} // namespace

FullScreenWindow::FullScreenWindow(QWebEngineView* browser)
    : QWidget(nullptr), browser_(browser), view_(new QWebEngineView(this)), notice_(new Notice(this)),
      noticeTime_(new QTimer(this))
{
    setObjectName(QStringLiteral("fullScreen"));
    setWindowTitle(browser->window()->windowTitle() + QStringLiteral(" - 全屏"));
    SkinProperties::setDisabled(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    auto* leaveKey = new QAction(this);
    leaveKey->setShortcut(Qt::Key_Escape);
    connect(leaveKey, &QAction::triggered, this, &FullScreenWindow::leaveAsked);
    addAction(leaveKey);
    new BrowserKeys(view_, [this] { emit leaveAsked(); });

    // The page leaves the main window's view without its focus, and comes here with focus
    // given plainly: a focused widget that is hidden hands the focus on "by Tab", and a
    // page that gets the focus that way is given a Tab key press.
    releaseFocus(browser_);
    view_->setPage(browser_->page());
    view_->setFocus(Qt::OtherFocusReason);
    // On the screen the page was watched on.
    winId();
    if (QWindow* home = browser->window()->windowHandle())
        windowHandle()->setScreen(home->screen());

    // A child of this window above the view, drawn by Qt over the engine's picture (video
    // included): no window of its own that a window manager could stack, focus or animate.
    notice_->raise();
    noticeTime_->setSingleShot(true);
    noticeTime_->setInterval(kNoticeMs);
    connect(noticeTime_, &QTimer::timeout, notice_, &QWidget::hide);
    showNotice(QStringLiteral("按 F11 或 Esc 退出全屏"));

    showFullScreen();
    activateWindow();
}

FullScreenWindow::FullScreenWindow(QWebEngineView* browser, const QUrl& origin) : FullScreenWindow(browser)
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
    noticeTime_->start();
}

FullScreenWindow::~FullScreenWindow()
{
    // Home again, without a Tab for the page either way (see above).
    releaseFocus(view_);
    if (!handBack_)
        return;
    browser_->setPage(view_->page());
    browser_->setFocus(Qt::OtherFocusReason);
}

void FullScreenWindow::placeNotice()
{
    notice_->adjustSize();
    notice_->move((width() - notice_->width()) / 2, kNoticeTop);
}

void FullScreenWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNotice();
}

void FullScreenWindow::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager: the browser takes the page back and deletes this window.
    event->ignore();
    emit leaveAsked();
}

void FullScreenWindow::changeEvent(QEvent* event)
{
    // Minimised (a taskbar, a key of the window manager): a page left full screen in an
    // iconified window would play on where nobody can reach it.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        emit leaveAsked();
    QWidget::changeEvent(event);
}

} // namespace platform
