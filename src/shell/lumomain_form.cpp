// The main window's form description: its properties and its components, created in this order.
#include "lumomain.h"

#include "ClientAlignment.h"
#include "ImageList.h"
#include "KeyCommand.h"
#include "MenuItem.h"
#include "ModalLoop.h"
#include "Panel.h"
#include "PngImage.h"
#include "Application.h"
#include "PopupMenu.h"
#include "TSkinEngine.h"
#include "WebBrowser.h"
#include "Window.h"

#include <QDialog>
#include <QFile>

namespace {
// The built-in skin, compiled into the program; empty where a build has none.
QByteArray builtInSkin()
{
    QFile file(QStringLiteral(":/skins/builtin.skn"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void Tfrm_main::loadForm()
{
    setObjectName(QStringLiteral("frm_main"));
    setWindowTitle(QStringLiteral("麦朵网络电视"));
    setPosition(platform::FormPosition::DesktopCenter);
    setClientSize(760, 543);
    OnCreate = [this](QObject* Sender) { FormCreate(Sender); };
    OnClose = [this](QObject* Sender, platform::CloseAction& Action) { FormClose(Sender, Action); };

    Panel1 = new platform::Panel(clientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    new platform::ClientAlignment(Panel1);
    WebBrowser1 = new platform::WebBrowser(Panel1);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    new platform::ClientAlignment(WebBrowser1->widget());

    SkinData = new TSkinEngine(this);
    SkinData->setObjectName(QStringLiteral("SkinData"));
    SkinData->setTitleSource([] {
        platform::Application* app = platform::Application::instance();
        return app ? app->title() : QString();
    });
    SkinData->setModalRunner([](QDialog& box) { platform::ModalLoop(&box).exec(); });
    SkinData->setSkinStream(builtInSkin());

    PopupMenu1 = new platform::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, int image,
                       void (Tfrm_main::*handler)(platform::MenuItem*)) {
        auto* menuItem = new platform::MenuItem(PopupMenu1, caption, image);
        menuItem->setObjectName(QString::fromLatin1(name));
        if (handler)
            menuItem->OnClick = [this, handler](platform::MenuItem* Sender) { (this->*handler)(Sender); };
        return menuItem;
    };
    N1 = item("N1", QStringLiteral("窗体前端显示"), 0, &Tfrm_main::N1Click);
    N1->setImageIsState(true);
    // Greyed where the window system cannot keep a window on top, rather than a mark that
    // changes nothing.
    N1->EnabledWhen = [] { return platform::canSetTopmost(); };
    PopupMenu1->add(N1);
    N3 = item("N3", QStringLiteral("更换皮肤"), 0, nullptr);
    PopupMenu1->add(N3);
    // The skins, each with the file it loads: against the current directory, which is the
    // program's folder when started from there.
    auto skinItem = [&](const char* name, const QString& caption, const QString& file,
                        void (Tfrm_main::*handler)(platform::MenuItem*)) {
        platform::MenuItem* menuItem = item(name, caption, 0, handler);
        menuItem->setImageIsState(true);
        N3->add(menuItem);
        skinFiles_[menuItem] = file;
        return menuItem;
    };
    N12 = skinItem("N12", QStringLiteral("极速快车"), QStringLiteral("skins/极速快车.skn"), &Tfrm_main::N12Click);
    N13 = skinItem("N13", QStringLiteral("简约生活"), QStringLiteral("skins/简约生活.skn"), &Tfrm_main::N13Click);
    N14 = skinItem("N14", QStringLiteral("可爱苹果"), QStringLiteral("skins/可爱苹果.skn"), &Tfrm_main::N14Click);
    N15 = skinItem("N15", QStringLiteral("默认皮肤"), QStringLiteral("skins/默认皮肤.skn"), &Tfrm_main::N15Click);
    N16 = skinItem("N16", QStringLiteral("水晶眩蓝"), QStringLiteral("skins/水晶眩蓝.skn"), &Tfrm_main::N16Click);
    N2 = item("N2", QStringLiteral("-"), -1, nullptr);
    PopupMenu1->add(N2);
    N4 = item("N4", QStringLiteral("官方主页"), 2, &Tfrm_main::N4Click);
    PopupMenu1->add(N4);
    N5 = item("N5", QStringLiteral("用户帮助"), 3, &Tfrm_main::N5Click);
    PopupMenu1->add(N5);
    N6 = item("N6", QStringLiteral("软件说明"), 0, &Tfrm_main::N6Click);
    PopupMenu1->add(N6);
    N7 = item("N7", QStringLiteral("软件论坛"), 0, &Tfrm_main::N7Click);
    PopupMenu1->add(N7);
    N8 = item("N8", QStringLiteral("关于我们"), 0, &Tfrm_main::N8Click);
    PopupMenu1->add(N8);
    N9 = item("N9", QStringLiteral("-"), -1, nullptr);
    PopupMenu1->add(N9);
    N10 = item("N10", QStringLiteral("最小化"), 5, &Tfrm_main::N10Click);
    PopupMenu1->add(N10);
    N11 = item("N11", QStringLiteral("退出"), 4, &Tfrm_main::N11Click);
    PopupMenu1->add(N11);

    ImageList1 = new platform::ImageList(this, 16, 16);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    for (int i = 0; i < 6; ++i)
        ImageList1->add(platform::readPng(QStringLiteral(":/menu/image%1.png").arg(i)));
    PopupMenu1->setImages(ImageList1);
    PopupMenu1->refreshEnabled();

    // The keyboard reaches every command: a tray takes no keys. F10 is the menu key of a
    // window; Ctrl+Q ends the program from any of its windows, the full screen included.
    MenuKey = new platform::KeyCommand(this, QKeySequence(Qt::Key_F10), platform::KeyCommand::Reach::Window,
                                       [this] { MenuKeyPress(); });
    MenuKey->setObjectName(QStringLiteral("MenuKey"));
    ExitKey = new platform::KeyCommand(this, QKeySequence(Qt::CTRL | Qt::Key_Q),
                                       platform::KeyCommand::Reach::EveryWindow, [this] { ExitKeyPress(); });
    ExitKey->setObjectName(QStringLiteral("ExitKey"));

    // The form has loaded: from now on the skin engine skins the windows and draws the menus.
    SkinData->setActive(true);
}
