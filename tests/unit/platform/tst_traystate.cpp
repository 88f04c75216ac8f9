// The tray's presence as the StatusNotifierWatcher tells it, on a session bus of the test's own
// with a watcher of the test's own: followed from what the watcher says, never asked for on the
// way (a hide does not wait on a watcher that never answers), and an icon is either made and
// shown or not made at all, however the host comes and goes. The icon counts as shown only once
// a host has read it, and only while a host is there.
#include "AppTestMain.h"
#include "Form.h"
#include "NotifyIcon.h"
#include "TrayHosts.h"
#include "TrayIcon.h"
#include "Window.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kRegistered = QStringLiteral("StatusNotifierHostRegistered");
const QString kUnregistered = QStringLiteral("StatusNotifierHostUnregistered");
// Not the watcher's: how many questions it has had, asked by the test.
const QString kQuestions = QStringLiteral("Questions");

// The watcher's object. It answers on a thread of its own, so that it answers even while the
// test's thread waits on the bus.
class WatcherObject : public QDBusVirtualObject {
public:
    std::atomic<bool> host{false};
    // The host is gone once the watcher has been asked about it once.
    std::atomic<bool> hostLeavesOnceAsked{false};
    // Questions are taken and left unanswered.
    std::atomic<bool> holding{false};
    std::atomic<int> questions{0};

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == kQuestions) {
            connection.send(message.createReply(questions.load()));
            return true;
        }
        if (message.member() != QLatin1String("Get")
            || message.arguments().value(1).toString() != QLatin1String("IsStatusNotifierHostRegistered")) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
            return true;
        }
        ++questions;
        if (holding) {
            QMutexLocker lock(&mutex_);
            held_.append(message);
            return true;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(host.load()))));
        if (hostLeavesOnceAsked.exchange(false))
            host = false;
        return true;
    }

    QList<QDBusMessage> takeHeld()
    {
        QMutexLocker lock(&mutex_);
        return std::exchange(held_, {});
    }

private:
    QMutex mutex_;
    QList<QDBusMessage> held_;
};

// A StatusNotifierWatcher on a connection of its own.
class FakeWatcher {
public:
    explicit FakeWatcher(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-watcher")))
    {
        object_.moveToThread(&thread_);
        thread_.start();
        bus_.registerVirtualObject(kWatcherPath, &object_);
    }
    ~FakeWatcher()
    {
        bus_.unregisterObject(kWatcherPath);
        QDBusConnection::disconnectFromBus(bus_.name());
        thread_.quit();
        thread_.wait();
    }
    FakeWatcher(const FakeWatcher&) = delete;
    FakeWatcher& operator=(const FakeWatcher&) = delete;

    WatcherObject& object() { return object_; }
    QString uniqueName() const { return bus_.baseService(); }
    bool come() { return bus_.registerService(kWatcher); }
    bool leave() { return bus_.unregisterService(kWatcher); }
    void say(const QString& signal) { bus_.send(QDBusMessage::createSignal(kWatcherPath, kWatcher, signal)); }
    void answerHeld(bool host)
    {
        for (const QDBusMessage& question : object_.takeHeld())
            bus_.send(question.createReply(QVariant::fromValue(QDBusVariant(host))));
    }
    // The questions it has had from the program, counted once everything the program sent
    // before has arrived (messages between two connections keep their order).
    int questionsSoFar() const
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcher, kQuestions));
        return reply.arguments().value(0, -1).toInt();
    }

private:
    QDBusConnection bus_;
    QThread thread_;
    WatcherObject object_;
};

platform::NotifyIconData record(QWidget* window)
{
    platform::NotifyIconData data;
    data.cbSize = platform::NotifyIconData::kSize;
    data.hWnd = window;
    data.uID = 100;
    data.uFlags = platform::NIF_ICON;
    data.hIcon = QIcon(QStringLiteral(":/icons/maiduo-tv.png"));
    return data;
}

platform::TrayIcon* iconOf(QWidget* window)
{
    return window->findChild<platform::TrayIcon*>(QString(), Qt::FindDirectChildrenOnly);
}

bool trayAvailable()
{
    return platform::TrayIcon::isTrayAvailable();
}

// What a StatusNotifierItem host has the toolkit do as it reads the item's icon to draw it.
void drawAsAHost(QWidget* window)
{
    const QIcon icon = iconOf(window)->systemTrayIcon()->icon();
    for (const QSize& size : icon.availableSizes())
        (void)icon.pixmap(size);
    (void)icon.pixmap(QSize(22, 22));
}

bool shownInTray(QWidget* window)
{
    return iconOf(window)->property(platform::TrayHosts::kTrayIconShownProperty).toBool();
}
} // namespace

class tst_traystate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The process's session bus is the test's own: set before anything here connects to one.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted())
            QSKIP("no dbus-daemon to run a session bus of the test's own");
        while (!daemon_.canReadLine())
            QVERIFY2(daemon_.waitForReadyRead(), "dbus-daemon gave no address");
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
        watcher_ = std::make_unique<FakeWatcher>(address_);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY2(QDBusConnection::sessionBus().interface()->isServiceRegistered(watcher_->uniqueName()),
                 "the process was on another session bus before the test set its own");
    }

    void cleanupTestCase()
    {
        watcher_.reset();
        daemon_.terminate();
        daemon_.waitForFinished();
    }

    void init()
    {
        // Every case starts with the watcher gone, as the program heard it.
        WatcherObject& watcher = watcher_->object();
        watcher.holding = false;
        watcher.hostLeavesOnceAsked = false;
        watcher.host = false;
        watcher_->answerHeld(false);
        watcher_->leave();
        // Whatever the bus had for the program before this answer, the watcher's going included,
        // is in its queue of events once the answer is here.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kWatcher).value());
        QCoreApplication::processEvents();
        // The first time, the program has just come and asks after a watcher.
        QTRY_VERIFY(platform::TrayHosts::instance()->statusNotifierKnown());
        QVERIFY(!trayAvailable());
        watcher.questions = 0;
    }

    void followsTheWatcher()
    {
        platform::TrayHosts* hosts = platform::TrayHosts::instance();
        QSignalSpy changed(hosts, &platform::TrayHosts::changed);
        WatcherObject& watcher = watcher_->object();
        // Each step waits for the program to have taken it in (every answer and every word of
        // the watcher is a change), then looks at what it knows.
        const auto step = [&](const std::function<void()>& action) {
            const qsizetype before = changed.count();
            action();
            return QTest::qWaitFor([&] { return changed.count() > before && hosts->statusNotifierKnown(); });
        };

        // A watcher that comes with its host already there is asked.
        watcher.host = true;
        QVERIFY(step([&] { watcher_->come(); }));
        QVERIFY(trayAvailable());
        // One of two hosts leaves: the watcher still has one.
        QVERIFY(step([&] { watcher_->say(kUnregistered); }));
        QVERIFY(trayAvailable());
        // The last one leaves.
        watcher.host = false;
        QVERIFY(step([&] { watcher_->say(kUnregistered); }));
        QVERIFY(!trayAvailable());
        // A host registers: told, not asked.
        const int questions = watcher_->questionsSoFar();
        QVERIFY(step([&] { watcher_->say(kRegistered); }));
        QVERIFY(trayAvailable());
        QCOMPARE(watcher_->questionsSoFar(), questions);
        // The watcher goes, and its hosts with it.
        QVERIFY(step([&] { watcher_->leave(); }));
        QVERIFY(!trayAvailable());
    }

    void hideNeverWaitsOnTheWatcher()
    {
        // A watcher that takes the program's questions and never answers them.
        WatcherObject& watcher = watcher_->object();
        watcher.holding = true;
        watcher.host = true;
        QVERIFY(watcher_->come());
        QTRY_COMPARE(watcher_->questionsSoFar(), 1);

        platform::Form window;
        QVERIFY(platform::notifyIcon(platform::NIM_ADD, record(&window)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No host known: the window is minimised, as on a desktop without a tray, and nothing
        // more was asked of the watcher on the way.
        platform::hideWindow(&window);
        QVERIFY(window.isMinimized());
        QCOMPARE(watcher_->questionsSoFar(), 1);

        // The watcher says a host registered: its word is no icon on screen, and the window is
        // still minimised, without a question.
        watcher_->say(kRegistered);
        QTRY_VERIFY(trayAvailable());
        QTRY_VERIFY(iconOf(&window)->systemTrayIcon());
        window.showNormal();
        platform::hideWindow(&window);
        QVERIFY(window.isMinimized());
        // The host reads the icon, as it does to draw it: the next hide hides.
        drawAsAHost(&window);
        window.showNormal();
        platform::hideWindow(&window);
        QVERIFY(window.isHidden());
        QCOMPARE(watcher_->questionsSoFar(), 1);

        // Its late answer to the first question is older than what it said since.
        watcher_->answerHeld(false);
        watcher_->questionsSoFar(); // the answer has arrived
        QCoreApplication::processEvents();
        QVERIFY(trayAvailable());
    }

    void iconIsMadeWholeOrNotAtAll()
    {
        // The watcher is there, with no host yet: the icon waits.
        WatcherObject& watcher = watcher_->object();
        QVERIFY(watcher_->come());
        QTRY_VERIFY(watcher_->questionsSoFar() == 1 && platform::TrayHosts::instance()->statusNotifierKnown());
        platform::Form window;
        QVERIFY(platform::notifyIcon(platform::NIM_ADD, record(&window)));
        platform::TrayIcon* icon = iconOf(&window);
        QVERIFY(icon);
        QVERIFY(!icon->systemTrayIcon());

        // A host registers and is gone again by the time anyone asks the watcher.
        watcher.host = true;
        watcher.hostLeavesOnceAsked = true;
        watcher_->say(kRegistered);
        QTRY_VERIFY(icon->systemTrayIcon());
        QVERIFY(icon->systemTrayIcon()->isVisible());
        QVERIFY(!icon->systemTrayIcon()->icon().isNull());

        // The host leaves: the icon that was made stays made, for the next host.
        watcher.host = false;
        watcher_->say(kUnregistered);
        QTRY_VERIFY(!trayAvailable());
        QVERIFY(icon->systemTrayIcon());
    }

    void shownOnlyWhileAHostThatDrewItIsThere()
    {
        WatcherObject& watcher = watcher_->object();
        watcher.host = true;
        QVERIFY(watcher_->come());
        platform::Form window;
        QVERIFY(platform::notifyIcon(platform::NIM_ADD, record(&window)));
        QTRY_VERIFY(iconOf(&window)->systemTrayIcon());
        // Made and shown, and said to be wanted by a host: still nobody has drawn it.
        QVERIFY(iconOf(&window)->systemTrayIcon()->isVisible());
        QVERIFY(!shownInTray(&window));
        // Painted with no XEmbed tray to hold it (as where a tray that went left it): not shown.
        QImage canvas(22, 22, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        iconOf(&window)->systemTrayIcon()->icon().paint(&painter, canvas.rect());
        QVERIFY(!shownInTray(&window));
        drawAsAHost(&window);
        QVERIFY(shownInTray(&window));

        // The last host goes: what it drew is gone with it, and a new host shows the icon only
        // once it has read it.
        watcher.host = false;
        watcher_->say(kUnregistered);
        QTRY_VERIFY(!shownInTray(&window));
        watcher.host = true;
        watcher_->say(kRegistered);
        QTRY_VERIFY(trayAvailable());
        QCoreApplication::processEvents();
        QVERIFY(!shownInTray(&window));
        drawAsAHost(&window);
        QVERIFY(shownInTray(&window));

        // So does a watcher that is replaced.
        watcher_->leave();
        QTRY_VERIFY(!shownInTray(&window));
    }

private:
    QProcess daemon_;
    QString address_;
    std::unique_ptr<FakeWatcher> watcher_;
};

MAIDUO_APP_TEST_MAIN(tst_traystate)
#include "tst_traystate.moc"
