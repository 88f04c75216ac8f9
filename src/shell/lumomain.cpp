// The main window's handlers: start-up, close, the tray icon and the tray menu's commands.
#include "lumomain.h"

#include "Application.h"
#include "MediaPlayerService.h"
#include "MenuItem.h"
#include "PopupMenu.h"
#include "TSkinEngine.h"
#include "WebBrowser.h"
#include "Window.h"
#include "lumoabout.h"

#include <PortalHosts.h>

#include <QTimer>

#include <utility>

Tfrm_main* frm_main = nullptr;
platform::NotifyIconData TrayIconData;

namespace {
QString http(const char* host, const char* path)
{
    return QStringLiteral("http://") + QLatin1String(host) + QLatin1String(path);
}
} // namespace

Tfrm_main::Tfrm_main(platform::Form* AOwner) : platform::Form(AOwner)
{
    loadForm();
    setMessageHandler(WM_TRAYICON, [this](platform::WindowMessage& Message) { WMTrayIcon(Message); });
}

void Tfrm_main::FormCreate(QObject*)
{
    TrayIconData.cbSize = platform::NotifyIconData::kSize;
    TrayIconData.hWnd = this;
    TrayIconData.uID = 100;
    TrayIconData.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
    TrayIconData.uCallbackMessage = WM_TRAYICON;
    TrayIconData.hIcon = platform::Application::instance()->icon();
    platform::notifyIcon(platform::NIM_ADD, TrayIconData);
    offerMediaControls();
    WebBrowser1->navigate(http(portal::kMainHost, "/tv"));
}

// The desktop's media keys and controls reach the TV: raise brings the window forward, quit
// is 退出, the rest goes to the page. Each runs after the bus has had its answer.
void Tfrm_main::offerMediaControls()
{
    platform::MediaPlayerService::Handlers handlers;
    handlers.raise = [this] { QTimer::singleShot(0, this, &Tfrm_main::bringToFront); };
    handlers.quit = [this] {
        QTimer::singleShot(0, this, [this] { platform::Application::dispatch([this] { N11Click(N11); }); });
    };
    handlers.command = [this](platform::MediaCommand which) { WebBrowser1->mediaCommand(which); };
    auto* player =
        new platform::MediaPlayerService(QStringLiteral("maiduo_tv"), platform::Application::instance()->title(),
                                         QStringLiteral("maiduo-tv"), std::move(handlers), this);
    connect(WebBrowser1, &platform::WebBrowser::mediaChanged, player, &platform::MediaPlayerService::setState);
}

void Tfrm_main::FormClose(QObject*, platform::CloseAction& Action)
{
    Action = platform::caNone;
    hideSequence();
}

// The window carries its own taskbar entry here, which comes and goes with the window itself;
// there is no separate application window to hide or show, nor a style of it to rewrite.
void Tfrm_main::hideSequence()
{
    platform::hideWindow(this);
}

// Also brings a minimised window back: on a desktop without a taskbar the tray icon is the
// only way back to it.
void Tfrm_main::showSequence()
{
    platform::showWindow(this);
}

void Tfrm_main::WMTrayIcon(platform::WindowMessage& Message)
{
    defaultHandler(Message);
    if (Message.LParam == platform::WM_RBUTTONUP) {
        const QPoint P = platform::cursorPos();
        platform::setForegroundWindow(this);
        PopupMenu1->popup(P.x(), P.y());
    }
    if (Message.LParam == platform::WM_LBUTTONUP)
        showSequence();
    Message.Result = 0;
}

void Tfrm_main::bringToFront()
{
    platform::Application::dispatch([this] { showSequence(); });
}

// The tray menu, for the keyboard alone: at the window's top-left corner, walked with the
// arrow keys as when the tray opens it.
void Tfrm_main::MenuKeyPress()
{
    const QPoint P = clientArea()->mapToGlobal(QPoint(0, 0));
    PopupMenu1->popup(P.x(), P.y());
}

void Tfrm_main::ExitKeyPress()
{
    N11Click(N11);
}

void Tfrm_main::N1Click(platform::MenuItem* Sender)
{
    if (Sender->imageIndex() == 0) {
        platform::setTopmost(this, true);
        Sender->setImageIndex(1);
    } else {
        platform::setTopmost(this, false);
        Sender->setImageIndex(0);
    }
}

void Tfrm_main::N4Click(platform::MenuItem*)
{
    const QVariant v(qint32(-1));
    WebBrowser1->navigate(http(portal::kMainHost, "/"), v, v);
}

void Tfrm_main::N5Click(platform::MenuItem*)
{
    const QVariant v(qint32(-1));
    WebBrowser1->navigate(http(portal::kTvHost, "/help"), v, v);
}

void Tfrm_main::N6Click(platform::MenuItem*)
{
    const QVariant v(qint32(-1));
    WebBrowser1->navigate(http(portal::kTvHost, "/what"), v, v);
}

void Tfrm_main::N7Click(platform::MenuItem*)
{
    const QVariant v(qint32(-1));
    WebBrowser1->navigate(http(portal::kForumHost, ""), v, v);
}

void Tfrm_main::N8Click(platform::MenuItem*)
{
    frm_about = new Tfrm_about(this);
    frm_about->showModal();
}

void Tfrm_main::N10Click(platform::MenuItem*)
{
    hideSequence();
}

void Tfrm_main::N12Click(platform::MenuItem*)
{
    applySkin(N12);
}

void Tfrm_main::N13Click(platform::MenuItem*)
{
    applySkin(N13);
}

void Tfrm_main::N14Click(platform::MenuItem*)
{
    applySkin(N14);
}

void Tfrm_main::N15Click(platform::MenuItem*)
{
    applySkin(N15);
}

void Tfrm_main::N16Click(platform::MenuItem*)
{
    applySkin(N16);
}

// The mark moves to the chosen item first, whatever the load then does.
void Tfrm_main::applySkin(platform::MenuItem* Item)
{
    ClearSkinMarks();
    Item->setImageIndex(1);
    SkinData->setSkinFile(skinFiles_.at(Item));
}

void Tfrm_main::ClearSkinMarks()
{
    for (int i = 0; i < N3->count(); ++i)
        N3->item(i)->setImageIndex(0);
}

void Tfrm_main::N11Click(platform::MenuItem*)
{
    platform::notifyIcon(platform::NIM_DELETE, TrayIconData);
    platform::Application::instance()->terminate();
}
