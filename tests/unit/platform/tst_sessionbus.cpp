// The media player the desktop sees comes back with a new session bus: the bus is stopped and
// another one started at the same address (a new bus id, as a restarted bus has), and the
// player's name, its object and its change signals are on the new one, each time.
#include "AppTestMain.h"
#include "MediaPlayerService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using platform::MediaPlayerService;
using platform::MediaState;

namespace {

const QString kPlayer = QStringLiteral("maiduo_tv_bus_test");
constexpr int kWaitMs = 30000;

// What a desktop's media controls hear from the player: PropertiesChanged.
class Listener : public QObject {
    Q_OBJECT
public:
    QStringList heard;

public slots:
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&)
    {
        for (auto it = properties.begin(); it != properties.end(); ++it)
            heard << interface + QLatin1Char('.') + it.key();
    }
};

} // namespace

class tst_sessionbus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        // A bus address escapes all but a few characters of its values (the folder's name is
        // the program's title).
        address_ = QStringLiteral("unix:path=")
                   + QString::fromLatin1(QFile::encodeName(folder_.path() + QStringLiteral("/bus"))
                                             .toPercentEncoding(QByteArrayLiteral("/\\*"), QByteArrayLiteral("~")));
        if (!startBus())
            QSKIP("no dbus-daemon to run a session bus of the test's own");
        // The process's session bus is the test's own: set before anything here connects to one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY2(QDBusConnection::sessionBus().interface()->isServiceRegistered(probe().baseService()),
                 "the process was on another session bus before the test set its own");
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(probeName());
        stopBus();
    }

    // A bus at a socket file, whose folder the player watches, and one at an abstract socket,
    // which the player can only try again and again. The first begins with the toolkit's own
    // connection; the second after it has gone, so the player finds its first bus itself.
    // Each is restarted twice: the first new bus comes only after the player has seen its bus
    // go; the second at once.
    void playerComesBackOnANewBusAtTheSameAddress_data()
    {
        QTest::addColumn<bool>("abstract");
        QTest::newRow("socket file") << false;
        QTest::newRow("abstract socket") << true;
    }
    void playerComesBackOnANewBusAtTheSameAddress()
    {
        QFETCH(bool, abstract);
        if (abstract) {
            stopBus();
            address_ = QStringLiteral("unix:abstract=maiduo-tv-test-%1").arg(QCoreApplication::applicationPid());
            QVERIFY(startBus());
            qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.toUtf8());
        }
        MediaPlayerService player(kPlayer, QStringLiteral("麦朵网络电视"), QStringLiteral("maiduo-tv"), {});
        QCOMPARE(player.offered(), !abstract);
        QVERIFY2(waitForName(), "the player's name is not on the first bus");

        for (int restart = 1; restart <= 2; ++restart) {
            const QString before = busAddress_;
            stopBus();
            // Once the player has seen the bus go (a player that never does is found out below,
            // by its name).
            if (restart == 1) [[maybe_unused]]
                const bool seen = QTest::qWaitFor([&] { return !player.offered(); }, kWaitMs);
            QVERIFY(startBus());
            QVERIFY2(busAddress_ != before, "the new bus has the old one's id");
            QVERIFY2(waitForName(), qPrintable(QStringLiteral("the name is not on new bus %1").arg(restart)));
            QVERIFY(player.offered());

            // The object answers on the new bus, and its changes are told there.
            QDBusMessage get = QDBusMessage::createMethodCall(
                MediaPlayerService::busName(kPlayer), MediaPlayerService::objectPath(),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("Identity");
            // Asked without blocking: the player answers from this process's event loop.
            const QDBusPendingReply<QDBusVariant> identity = probe().asyncCall(get);
            QVERIFY(QTest::qWaitFor([&] { return identity.isFinished(); }, kWaitMs));
            QVERIFY2(identity.isValid(), qPrintable(identity.error().message()));
            QCOMPARE(identity.value().variant().toString(), QStringLiteral("麦朵网络电视"));

            Listener listener;
            QVERIFY(probe().connect(MediaPlayerService::busName(kPlayer), MediaPlayerService::objectPath(),
                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("PropertiesChanged"), &listener,
                                    SLOT(changed(QString, QVariantMap, QStringList))));
            // The match rule is the bus's before the change is sent: a call after it is
            // answered only once the rule is in place.
            QVERIFY(probe().interface()->isServiceRegistered(MediaPlayerService::busName(kPlayer)));
            MediaState state = player.state();
            state.hasMedia = true;
            state.status = restart == 1 ? MediaState::Playing : MediaState::Paused;
            player.setState(state);
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return listener.heard.contains(
                                 QStringLiteral("org.mpris.MediaPlayer2.Player.PlaybackStatus"));
                         },
                         kWaitMs),
                     qPrintable(listener.heard.join(QLatin1Char(' '))));
        }
    }

private:
    bool startBus()
    {
        daemon_ = std::make_unique<QProcess>();
        daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_->start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--address=") + address_, QStringLiteral("--print-address=1")});
        if (!daemon_->waitForStarted())
            return false;
        while (!daemon_->canReadLine())
            if (!daemon_->waitForReadyRead(kWaitMs))
                return false;
        // Printed once it listens.
        busAddress_ = QString::fromUtf8(daemon_->readLine().trimmed());
        QDBusConnection::disconnectFromBus(probeName());
        ++probes_;
        return probe().isConnected();
    }

    void stopBus()
    {
        if (!daemon_ || daemon_->state() == QProcess::NotRunning)
            return;
        daemon_->terminate();
        QVERIFY(daemon_->waitForFinished(kWaitMs));
    }

    // The test's own connection to the bus that runs now.
    QString probeName() const { return QStringLiteral("probe-%1").arg(probes_); }
    QDBusConnection probe() const { return QDBusConnection::connectToBus(busAddress_, probeName()); }

    bool waitForName() const
    {
        return QTest::qWaitFor(
            [&] { return probe().interface()->isServiceRegistered(MediaPlayerService::busName(kPlayer)).value(); },
            kWaitMs);
    }

    QTemporaryDir folder_;
    QString address_;
    QString busAddress_; // as the bus prints it, with its id
    std::unique_ptr<QProcess> daemon_;
    int probes_ = 0;
};

MAIDUO_APP_TEST_MAIN(tst_sessionbus)
#include "tst_sessionbus.moc"
