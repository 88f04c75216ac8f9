// The main window against the platform layer: its components, start-up, the tray icon, the
// tray menu and every command.
#include "AppTestMain.h"
#include "ErrorBoxCatcher.h"
#include "ImageList.h"
#include "MediaPlayerService.h"
#include "MenuItem.h"
#include "ModalLoop.h"
#include "Panel.h"
#include "PopupMenu.h"
#include "SkinProperties.h"
#include "TrayIcon.h"
#include "UrlRecorder.h"
#include "WebBrowser.h"
#include "Window.h"
#include "lumomain.h"

#include <PortalHosts.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

// The portal, reached as the page's proxy: every address gets a small page. The start page
// then loads, and no retry of a failed load comes between a test's steps and its checks.
class PortalStandIn : public QObject {
public:
    bool listen()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
        return server_.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return server_.serverPort(); }
    // How often the address was asked for.
    int requests(const QUrl& url) const { return static_cast<int>(requested_.count(url)); }

private:
    void serve(QTcpSocket* socket)
    {
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            received_.remove(socket);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            received_[socket] += socket->readAll();
            const QByteArray& request = received_[socket];
            if (!request.contains("\r\n\r\n"))
                return;
            // "GET http://host/path HTTP/1.1": a proxy is asked with the whole address
            const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
            if (line.size() == 3)
                requested_.append(QUrl(QString::fromLatin1(line[1])));
            received_.remove(socket);
            const QByteArray page = "<html><body>portal</body></html>";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(page.size()) + "\r\n\r\n" + page);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> received_;
    QList<QUrl> requested_;
};

namespace {
QString http(const char* host, const char* path)
{
    return QStringLiteral("http://") + QLatin1String(host) + QLatin1String(path);
}

void sendTrayMouse(std::intptr_t mouse)
{
    QCoreApplication::postEvent(frm_main, new platform::WindowMessage(WM_TRAYICON, 100, mouse));
    QCoreApplication::processEvents();
}

QImage pixels(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Which picture of the menu's image list an icon shows: its index, or "none".
QString pictureOf(const QIcon& icon)
{
    if (icon.isNull())
        return QStringLiteral("none");
    for (int i = 0; i < frm_main->ImageList1->count(); ++i)
        if (pixels(icon) == pixels(frm_main->ImageList1->icon(i)))
            return QString::number(i);
    return QStringLiteral("another");
}

QSystemTrayIcon* trayIcon()
{
    auto* icon = frm_main->findChild<platform::TrayIcon*>();
    return icon ? icon->systemTrayIcon() : nullptr;
}

// The skin engine's log lines while it lives, as "info: text"; the rest goes on as before.
class SkinLog {
public:
    SkinLog() : previous_(qInstallMessageHandler(&SkinLog::handle)) { current_ = this; }
    ~SkinLog()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    SkinLog(const SkinLog&) = delete;
    SkinLog& operator=(const SkinLog&) = delete;

    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (current_ && context.category && QLatin1String(context.category) == QLatin1String("maiduo.skin")) {
            const char* level = type == QtInfoMsg ? "info" : type == QtDebugMsg ? "debug" : "warning";
            current_->lines << QLatin1String(level) + QStringLiteral(": ") + text;
            return;
        }
        if (current_ && current_->previous_)
            current_->previous_(type, context, text);
    }

    static inline SkinLog* current_ = nullptr;
    QtMessageHandler previous_;
};
} // namespace

class tst_frm_main : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // as on a desktop with a tray; the case without one has its own test
        platform::TrayIcon::setTrayAvailableForTesting(true);
        QVERIFY(portal_.listen());
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), portal_.port()));
        platform::Application* app = platform::Application::instance();
        app->setIcon(QIcon(QStringLiteral(":/icons/maiduo-tv.png")));
        app->createForm(frm_main);
        QVERIFY(frm_main);
        QSignalSpy startPage(frm_main->WebBrowser1, &platform::WebBrowser::loadFinished);
        QCOMPARE(app->mainForm(), frm_main);
        frm_main->show(); // as the message loop does when it starts
        QVERIFY(QTest::qWaitForWindowExposed(frm_main));
        // the start page comes from the stand-in portal
        QVERIFY(startPage.count() > 0 || startPage.wait(60000));
        QCOMPARE(startPage.front().front().toBool(), true);
    }

    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        recorder_.opened.clear();
        if (platform::isTopmost(frm_main))
            frm_main->N1Click(frm_main->N1);
        if (frm_main->isMinimized())
            frm_main->showNormal();
        frm_main->show();
    }

    void windowAndComponents()
    {
        QCOMPARE(frm_main->windowTitle(), QStringLiteral("麦朵网络电视"));
        QCOMPARE(frm_main->clientArea()->size(), QSize(760, 543));
        QCOMPARE(frm_main->Panel1->parentWidget(), frm_main->clientArea());
        QCOMPARE(frm_main->Panel1->geometry(), QRect(0, 0, 760, 543));
        QVERIFY(SkinProperties::isPanel(frm_main->Panel1));
        QCOMPARE(frm_main->WebBrowser1->widget()->parentWidget(), frm_main->Panel1);
        QCOMPARE(frm_main->WebBrowser1->widget()->geometry(), QRect(1, 1, 758, 541));
        // the client area keeps its size under a skin's frame, and the browser stays inside
        frm_main->setContentsMargins(4, 26, 4, 4);
        frm_main->setClientSize(760, 543);
        QCOMPARE(frm_main->clientArea()->geometry(), QRect(4, 26, 760, 543));
        QCOMPARE(frm_main->WebBrowser1->widget()->geometry(), QRect(1, 1, 758, 541));
        frm_main->setContentsMargins(0, 0, 0, 0);
        frm_main->setClientSize(760, 543);
        QVERIFY(!platform::isTopmost(frm_main));
        QVERIFY(!frm_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // The tray menu as a person sees it: opened by a right click on the icon, its items in
    // order with their pictures, keep on top and the skins marked by state, nothing preset.
    void theTrayMenuAsItOpens()
    {
        struct Shown {
            const char* name;
            const char* text; // "-": a separator
            int picture;      // in the image list; -1 none
        };
        const Shown menu[] = {{"N1", "窗体前端显示", 0}, {"N3", "更换皮肤", 0}, {"N2", "-", -1},
                              {"N4", "官方主页", 2},     {"N5", "用户帮助", 3}, {"N6", "软件说明", 0},
                              {"N7", "软件论坛", 0},     {"N8", "关于我们", 0}, {"N9", "-", -1},
                              {"N10", "最小化", 5},      {"N11", "退出", 4}};
        const Shown skins[] = {{"N12", "极速快车", 0},
                               {"N13", "简约生活", 0},
                               {"N14", "可爱苹果", 0},
                               {"N15", "默认皮肤", 0},
                               {"N16", "水晶眩蓝", 0}};
        // What the open menu shows, one line per item.
        auto describe = [](const QMenu* shown) {
            QStringList lines;
            for (const QAction* action : shown->actions()) {
                const auto* item = qobject_cast<const platform::MenuItem*>(action);
                QString line = (item ? item->objectName() : QStringLiteral("?")) + QLatin1Char(' ')
                               + (action->isSeparator() ? QStringLiteral("-") : action->text())
                               + QStringLiteral(" picture ") + pictureOf(action->icon());
                if (!action->isVisible())
                    line += QStringLiteral(" hidden");
                if (!action->isEnabled())
                    line += QStringLiteral(" greyed");
                if (action->isCheckable())
                    line += action->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
                if (!action->shortcut().isEmpty())
                    line += QStringLiteral(" keys ") + action->shortcut().toString();
                lines << line;
            }
            return lines;
        };
        auto expected = [](const Shown& shown, bool checkable, bool greyed) {
            return QLatin1String(shown.name) + QLatin1Char(' ') + QString::fromUtf8(shown.text)
                   + QStringLiteral(" picture ")
                   + (shown.picture < 0 ? QStringLiteral("none") : QString::number(shown.picture))
                   + (greyed ? QStringLiteral(" greyed") : QString())
                   + (checkable ? QStringLiteral(" unchecked") : QString());
        };
        QStringList menuLines;
        for (const Shown& shown : menu)
            menuLines << expected(shown, shown.name == std::string("N1"),
                                  shown.name == std::string("N1") && !platform::canSetTopmost());
        QStringList skinLines;
        for (const Shown& shown : skins)
            skinLines << expected(shown, true, false);

        QStringList seen;
        QStringList seenSkins;
        bool hadDefault = true;
        QTimer::singleShot(0, this, [&] {
            if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                seen = describe(open);
                hadDefault = open->defaultAction() != nullptr;
                if (const QMenu* sub = frm_main->N3->menu())
                    seenSkins = describe(sub);
                open->close();
            }
        });
        emit trayIcon()->activated(QSystemTrayIcon::Context);
        QCoreApplication::sendPostedEvents(frm_main); // the menu is up until the close above
        QCOMPARE(seen, menuLines);
        QCOMPARE(seenSkins, skinLines);
        QVERIFY(!hadDefault);
    }

    void skinItems()
    {
        platform::MenuItem* N3 = frm_main->N3;
        const QStringList captions{QStringLiteral("极速快车"), QStringLiteral("简约生活"), QStringLiteral("可爱苹果"),
                                   QStringLiteral("默认皮肤"), QStringLiteral("水晶眩蓝")};
        const std::vector<platform::MenuItem*> fields{frm_main->N12, frm_main->N13, frm_main->N14, frm_main->N15,
                                                      frm_main->N16};
        QCOMPARE(N3->count(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(N3->item(i), fields[size_t(i)]);
            QCOMPARE(fields[size_t(i)]->caption(), captions[i]);
            QCOMPARE(fields[size_t(i)]->imageIndex(), 0); // no skin marked at start
            QCOMPARE(pixels(fields[size_t(i)]->icon()), pixels(frm_main->ImageList1->icon(0)));
        }
    }

    void imageList()
    {
        const platform::ImageList* list = frm_main->ImageList1;
        QCOMPARE(list->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(list->image(i).size(), QSize(16, 16));
            QVERIFY(list->image(i).hasAlphaChannel());
        }
        const QImage blank = list->image(0).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(qAlpha(blank.pixel(x, y)), 0);
        // every picture differs from every other
        for (int i = 0; i < 6; ++i)
            for (int j = i + 1; j < 6; ++j)
                QVERIFY(list->image(i).toImage() != list->image(j).toImage());
        QCOMPARE(frm_main->PopupMenu1->images(), list);
    }

    // The icon the form added at its creation: in the tray with the program's picture and no
    // tip, and what the tray reports of it reaches the window (the menu has its own test).
    void theTrayIconShowsTheProgramAndItsClicksReachTheWindow_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a click shows the window") << int(QSystemTrayIcon::Trigger) << true;
        QTest::newRow("a double click alone does not") << int(QSystemTrayIcon::DoubleClick) << false;
        QTest::newRow("nor does a middle click") << int(QSystemTrayIcon::MiddleClick) << false;
    }
    void theTrayIconShowsTheProgramAndItsClicksReachTheWindow()
    {
        QFETCH(int, reason);
        QFETCH(bool, shown);
        QCOMPARE(frm_main->findChildren<platform::TrayIcon*>().size(), 1);
        QSystemTrayIcon* icon = trayIcon();
        QVERIFY(icon->isVisible());
        QCOMPARE(pixels(icon->icon()), pixels(platform::Application::instance()->icon()));
        QVERIFY(icon->toolTip().isEmpty());
        frm_main->N10Click(frm_main->N10);
        emit icon->activated(QSystemTrayIcon::ActivationReason(reason));
        QCoreApplication::processEvents();
        QCOMPARE(frm_main->isVisible(), shown);
    }

    // The window asked for from outside the tray icon: by a later start of the program, or by
    // the desktop's media controls (their Raise answers the bus first, then shows).
    void broughtToFrontByALaterStartOrTheMediaControls_data()
    {
        QTest::addColumn<bool>("mediaControls");
        QTest::addColumn<QString>("before");
        for (const bool media : {false, true})
            for (const char* before : {"hidden", "minimised", "shown"})
                QTest::addRow("%s, %s", media ? "media controls" : "later start", before)
                    << media << QString::fromLatin1(before);
    }
    void broughtToFrontByALaterStartOrTheMediaControls()
    {
        QFETCH(bool, mediaControls);
        QFETCH(QString, before);
        if (before == QLatin1String("hidden"))
            frm_main->N10Click(frm_main->N10);
        else if (before == QLatin1String("minimised"))
            frm_main->showMinimized();
        const QRect geometry = frm_main->geometry();
        if (mediaControls) {
            auto* player = frm_main->findChild<platform::MediaPlayerService*>();
            QVERIFY(player);
            player->raise();
            QCOMPARE(frm_main->isVisible(), before != QLatin1String("hidden")); // not while the bus waits
            QCOMPARE(frm_main->isMinimized(), before == QLatin1String("minimised"));
            QCoreApplication::processEvents();
        } else {
            frm_main->bringToFront();
        }
        QVERIFY(frm_main->isVisible());
        QVERIFY(!frm_main->isMinimized());
        QCOMPARE(frm_main->geometry(), geometry);
    }

    void startPageRequestedOnceAcrossHidesAndShows()
    {
        const QUrl start(http(portal::kMainHost, "/tv"));
        QCOMPARE(frm_main->WebBrowser1->page()->requestedUrl(), start);
        QCOMPARE(portal_.requests(start), 1);
        QSignalSpy loads(frm_main->WebBrowser1, &platform::WebBrowser::loadStarted);
        frm_main->close();
        QVERIFY(!frm_main->isVisible());
        sendTrayMouse(platform::WM_LBUTTONUP);
        QVERIFY(frm_main->isVisible());
        frm_main->N10Click(frm_main->N10);
        sendTrayMouse(platform::WM_LBUTTONUP);
        // A load they started is announced before the renderer's answer to a script sent
        // afterwards can come back.
        QVERIFY(pageAnswers());
        QCOMPARE(loads.count(), 0);
        QCOMPARE(portal_.requests(start), 1);
        QCOMPARE(frm_main->WebBrowser1->page()->requestedUrl(), start);
    }

    void closeAlwaysHides()
    {
        const QRect geometry = frm_main->geometry();
        QVERIFY(frm_main->close() == false); // the window does not close
        QVERIFY(!frm_main->isVisible());
        QVERIFY(!platform::Application::instance()->terminated());
        QCOMPARE(frm_main->findChildren<platform::TrayIcon*>().size(), 1);
        sendTrayMouse(platform::WM_LBUTTONUP);
        QVERIFY(frm_main->isVisible());
        QCOMPARE(frm_main->geometry(), geometry);
    }

    void trayMouseEvents_data()
    {
        QTest::addColumn<QList<qint64>>("events");
        QTest::addColumn<bool>("shown");
        using L = QList<qint64>;
        QTest::newRow("left button up shows") << L{platform::WM_LBUTTONUP} << true;
        QTest::newRow("left button down does nothing") << L{platform::WM_LBUTTONDOWN} << false;
        QTest::newRow("right button down does nothing") << L{platform::WM_RBUTTONDOWN} << false;
        QTest::newRow("double click alone does nothing") << L{platform::WM_LBUTTONDBLCLK} << false;
        QTest::newRow("middle button does nothing") << L{platform::WM_MBUTTONUP} << false;
        QTest::newRow("a double click ends shown")
            << L{platform::WM_LBUTTONUP, platform::WM_LBUTTONDBLCLK, platform::WM_LBUTTONUP} << true;
    }
    void trayMouseEvents()
    {
        QFETCH(QList<qint64>, events);
        QFETCH(bool, shown);
        frm_main->N10Click(frm_main->N10);
        for (qint64 e : events)
            sendTrayMouse(std::intptr_t(e));
        QCOMPARE(frm_main->isVisible(), shown);
    }

    void leftClickOnAShownWindowLeavesItShown()
    {
        const QRect geometry = frm_main->geometry();
        sendTrayMouse(platform::WM_LBUTTONUP);
        QVERIFY(frm_main->isVisible());
        QCOMPARE(frm_main->geometry(), geometry);
    }

    void rightButtonUpOpensTheMenuAndTheCommandRunsAfterwards_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("window shown") << false;
        QTest::newRow("window hidden") << true;
    }
    void rightButtonUpOpensTheMenuAndTheCommandRunsAfterwards()
    {
        QFETCH(bool, hidden);
        if (hidden)
            frm_main->N10Click(frm_main->N10);
        QMenu* menu = frm_main->PopupMenu1->menu();
        bool menuWasOpen = false;
        bool hiddenWhileMenuOpen = true;
        QTimer::singleShot(0, this, [&] {
            menuWasOpen = QApplication::activePopupWidget() == menu;
            hiddenWhileMenuOpen = !frm_main->isVisible();
            frm_main->N1->trigger(); // choose "窗体前端显示"
            menu->close();
        });
        QCoreApplication::postEvent(frm_main, new platform::WindowMessage(WM_TRAYICON, 100, platform::WM_RBUTTONUP));
        QCoreApplication::sendPostedEvents(frm_main); // runs WMTrayIcon, which returns once the menu closed
        QVERIFY(menuWasOpen);
        QCOMPARE(hiddenWhileMenuOpen, hidden);
        QCOMPARE(frm_main->N1->imageIndex(), 0); // the command has not run yet
        QCoreApplication::processEvents();
        QCOMPARE(frm_main->N1->imageIndex(), 1);
        QVERIFY(platform::isTopmost(frm_main));
        QCOMPARE(frm_main->isVisible(), !hidden);
    }

    void keepOnTop_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("onTop");
        QTest::newRow("off to on") << 0 << false << 1 << true;
        QTest::newRow("on to off") << 1 << false << 0 << false;
        QTest::newRow("any other image counts as on") << 5 << false << 0 << false;
        QTest::newRow("off to on while hidden") << 0 << true << 1 << true;
        QTest::newRow("on to off while hidden") << 1 << true << 0 << false;
    }
    void keepOnTop()
    {
        QFETCH(int, before);
        QFETCH(bool, hidden);
        QFETCH(int, after);
        QFETCH(bool, onTop);
        platform::setTopmost(frm_main, before == 1);
        frm_main->N1->setImageIndex(before);
        if (hidden)
            frm_main->N10Click(frm_main->N10);
        const QRect geometry = frm_main->geometry();
        frm_main->N1Click(frm_main->N1);
        QCOMPARE(frm_main->N1->imageIndex(), after);
        QCOMPARE(platform::isTopmost(frm_main), onTop);
        QCOMPARE(frm_main->isVisible(), !hidden);
        QCOMPARE(frm_main->geometry(), geometry);
        QVERIFY(!frm_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // the form's style stays
        if (hidden) {
            sendTrayMouse(platform::WM_LBUTTONUP);
            QCOMPARE(platform::isInTopmostBand(frm_main), onTop);
            QCOMPARE(frm_main->geometry(), geometry);
        }
    }

    void keepOnTopTwiceReturnsToNormal()
    {
        frm_main->N1Click(frm_main->N1);
        frm_main->N1Click(frm_main->N1);
        QCOMPARE(frm_main->N1->imageIndex(), 0);
        QVERIFY(!platform::isTopmost(frm_main));
    }

    void pageLinks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("home") << "N4" << http(portal::kMainHost, "/") << false;
        QTest::newRow("help") << "N5" << http(portal::kTvHost, "/help") << false;
        QTest::newRow("description") << "N6" << http(portal::kTvHost, "/what") << false;
        QTest::newRow("forum") << "N7" << http(portal::kForumHost, "") << false;
        QTest::newRow("home while hidden") << "N4" << http(portal::kMainHost, "/") << true;
        QTest::newRow("forum while hidden") << "N7" << http(portal::kForumHost, "") << true;
    }
    void pageLinks()
    {
        QFETCH(QString, field);
        QFETCH(QString, address);
        QFETCH(bool, hidden);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder_, "open");
        if (hidden)
            frm_main->N10Click(frm_main->N10);
        auto* item = frm_main->findChild<platform::MenuItem*>(field);
        QVERIFY(item);
        item->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(recorder_.opened, QList<QUrl>{QUrl(address)});
        QCOMPARE(recorder_.opened.front().toString(), address);
        QCOMPARE(frm_main->WebBrowser1->page()->requestedUrl(), QUrl(http(portal::kMainHost, "/tv")));
        QCOMPARE(frm_main->isVisible(), !hidden);
    }

    void linkThatCannotOpenShowsTheErrorAndTheProgramGoesOn()
    {
        // offscreen, with no handler, the desktop has no browser to open it in
        ErrorBoxCatcher catcher;
        frm_main->N7->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(catcher.boxes.size(), size_t(1));
        QCOMPARE(catcher.boxes.front().caption, QStringLiteral("麦朵网络电视"));
        QCOMPARE(catcher.boxes.front().text,
                 QStringLiteral("Cannot open \"%1\" in the desktop's web browser.").arg(http(portal::kForumHost, "")));
        QVERIFY(frm_main->isVisible());
        QVERIFY(frm_main->isEnabled());
    }

    void withoutATrayClosingMinimisesAsHiddenItCouldNotComeBack()
    {
        platform::TrayIcon::setTrayAvailableForTesting(false);
        frm_main->close();
        const bool visible = frm_main->isVisible();
        const bool minimised = frm_main->isMinimized();
        frm_main->showNormal();
        platform::TrayIcon::setTrayAvailableForTesting(true);
        QVERIFY(visible);
        QVERIFY(minimised);
    }

    void hideOnHiddenWindowStaysHidden()
    {
        frm_main->N10Click(frm_main->N10);
        QVERIFY(!frm_main->isVisible());
        frm_main->N10Click(frm_main->N10);
        QVERIFY(!frm_main->isVisible());
    }

    // Started outside its folder, the program finds no skins/: choosing a skin says once
    // per place where it looked, however often the viewer tries again.
    void aMissingSkinFileIsLoggedOncePerPlace()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        const QString before = QDir::currentPath();
        SkinLog log;
        auto chooseIn = [](const QTemporaryDir& dir, std::initializer_list<platform::MenuItem*> items) {
            if (!QDir::setCurrent(dir.path()))
                return false;
            for (platform::MenuItem* item : items) {
                item->trigger();
                QCoreApplication::processEvents();
            }
            return true;
        };
        ErrorBoxCatcher errors;
        const bool chosen = chooseIn(first, {frm_main->N12, frm_main->N12, frm_main->N16, frm_main->N12})
                            && chooseIn(second, {frm_main->N12, frm_main->N12});
        QVERIFY(QDir::setCurrent(before));
        QVERIFY(chosen);
        frm_main->ClearSkinMarks();
        auto lookedFor = [](const QTemporaryDir& dir, const char* file) {
            return QStringLiteral("info: skin file \"%1/skins/%2\" not found")
                .arg(QFileInfo(dir.path()).canonicalFilePath(), QString::fromUtf8(file));
        };
        QCOMPARE(log.lines, (QStringList{lookedFor(first, "极速快车.skn"), lookedFor(first, "水晶眩蓝.skn"),
                                         lookedFor(second, "极速快车.skn")}));
        QVERIFY(errors.boxes.empty());
    }

    // Last: afterwards the application is terminated.
    void exitRemovesTheIconAndEndsOpenModalWindowsWithoutClosingTheMainWindow()
    {
        int closes = 0;
        frm_main->OnClose = [&](QObject* s, platform::CloseAction& a) {
            ++closes;
            frm_main->FormClose(s, a);
        };
        platform::Form modal(frm_main);
        int modalResult = -1;
        bool iconGoneWhileModal = false;
        QTimer::singleShot(0, this, [&] {
            frm_main->N11->trigger(); // chosen from the tray menu while the modal window is up
            QCoreApplication::processEvents();
            iconGoneWhileModal = !frm_main->findChild<platform::TrayIcon*>()
                                 || !frm_main->findChild<platform::TrayIcon*>()->systemTrayIcon()->isVisible();
        });
        modalResult = modal.showModal();
        QCOMPARE(modalResult, int(platform::mrCancel));
        QVERIFY(iconGoneWhileModal);
        QVERIFY(platform::Application::instance()->terminated());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frm_main->findChild<platform::TrayIcon*>());
        QCOMPARE(closes, 0);
        QVERIFY(frm_main->isVisible()); // ended, not closed
    }

private:
    // A round trip to the page's renderer: true once it has answered.
    static bool pageAnswers()
    {
        auto answered = std::make_shared<bool>(false);
        frm_main->WebBrowser1->page()->runJavaScript(QStringLiteral("1"),
                                                     [answered](const QVariant&) { *answered = true; });
        return QTest::qWaitFor([&] { return *answered; }, 60000);
    }

    UrlRecorder recorder_;
    PortalStandIn portal_;
};

MAIDUO_APP_TEST_MAIN(tst_frm_main)
#include "tst_frm_main.moc"
