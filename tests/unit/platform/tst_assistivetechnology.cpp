// Whether an assistive technology is at work, as the accessibility bus's status says, asked on a
// session bus of the test's own: its IsEnabled or ScreenReaderEnabled, Qt's always-on switch,
// no bus at all, a bus that is only startable (asking does not start it), and one that never
// answers (the start goes on without).
#include "AssistiveTechnology.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

using platform::AssistiveTechnology;

namespace {

const QString kBus = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");

// The accessibility bus launcher's status object; it answers on a thread of its own, so that it
// answers while the test's thread waits.
class StatusObject : public QDBusVirtualObject {
public:
    std::atomic<bool> isEnabled{false};
    std::atomic<bool> screenReader{false};
    std::atomic<bool> silent{false};

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("GetAll")
            || message.arguments().value(0).toString() != QLatin1String("org.a11y.Status")) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
            return true;
        }
        if (silent)
            return true; // taken and never answered
        QVariantMap status{{QStringLiteral("IsEnabled"), isEnabled.load()},
                           {QStringLiteral("ScreenReaderEnabled"), screenReader.load()}};
        connection.send(message.createReply(status));
        return true;
    }
};

} // namespace

class tst_assistivetechnology : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The bus may start the launcher by name, as a desktop's session bus can: the service
        // file's command leaves a mark, so a question that started it would be seen.
        QVERIFY(dir_.isValid());
        marker_ = dir_.filePath(QStringLiteral("started"));
        QDir(dir_.path()).mkdir(QStringLiteral("services"));
        QFile service(dir_.filePath(QStringLiteral("services/org.a11y.Bus.service")));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write(
            QStringLiteral("[D-BUS Service]\nName=org.a11y.Bus\nExec=/bin/sh -c 'touch %1'\n").arg(marker_).toUtf8());
        service.close();
        QFile config(dir_.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                    "<servicedir>%1/services</servicedir><policy context=\"default\">"
                                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                    "<allow own=\"*\"/></policy></busconfig>")
                         .arg(dir_.path())
                         .toUtf8());
        config.close();
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                      QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted())
            QSKIP("no dbus-daemon to run a session bus of the test's own");
        while (!daemon_.canReadLine())
            QVERIFY2(daemon_.waitForReadyRead(), "dbus-daemon gave no address");
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        launcher_ = QDBusConnection::connectToBus(address_, QStringLiteral("fake-launcher"));
        QVERIFY(launcher_.isConnected());
        object_.moveToThread(&thread_);
        thread_.start();
        QVERIFY(launcher_.registerVirtualObject(kPath, &object_));
    }

    void cleanupTestCase()
    {
        launcher_.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(launcher_.name());
        thread_.quit();
        thread_.wait();
        daemon_.terminate();
        daemon_.waitForFinished();
    }

    void fromTheStatus_data()
    {
        QTest::addColumn<QVariantMap>("status");
        QTest::addColumn<bool>("alwaysOn");
        QTest::addColumn<bool>("active");
        const QString on = QStringLiteral("IsEnabled"), reader = QStringLiteral("ScreenReaderEnabled");
        QTest::newRow("nothing said") << QVariantMap{} << false << false;
        QTest::newRow("both off") << QVariantMap{{on, false}, {reader, false}} << false << false;
        QTest::newRow("enabled") << QVariantMap{{on, true}, {reader, false}} << false << true;
        QTest::newRow("a screen reader") << QVariantMap{{on, false}, {reader, true}} << false << true;
        QTest::newRow("Qt's always on") << QVariantMap{} << true << true;
    }
    void fromTheStatus()
    {
        QFETCH(QVariantMap, status);
        QFETCH(bool, alwaysOn);
        QFETCH(bool, active);
        QCOMPARE(AssistiveTechnology::activeFrom(status, alwaysOn), active);
    }

    void askedOnTheBus_data()
    {
        QTest::addColumn<bool>("isEnabled");
        QTest::addColumn<bool>("screenReader");
        QTest::newRow("off") << false << false;
        QTest::newRow("enabled") << true << false;
        QTest::newRow("a screen reader") << false << true;
    }
    void askedOnTheBus()
    {
        QFETCH(bool, isEnabled);
        QFETCH(bool, screenReader);
        object_.isEnabled = isEnabled;
        object_.screenReader = screenReader;
        object_.silent = false;
        QVERIFY(launcher_.registerService(kBus));
        AssistiveTechnology asked(address_, false);
        QCOMPARE(asked.active(), isEnabled || screenReader);
        QCOMPARE(asked.active(), isEnabled || screenReader); // asked once, kept
        QVERIFY(launcher_.unregisterService(kBus));
    }

    void noBusRunningIsNoTechnologyAndIsNotStarted()
    {
        AssistiveTechnology asked(address_, false);
        QVERIFY(!asked.active());
        // the answer came from the bus, after it would have run the service's command
        QVERIFY2(!QFile::exists(marker_), "the question started the accessibility bus");
    }

    void aBusThatNeverAnswersDoesNotHoldTheStart()
    {
        object_.silent = true;
        QVERIFY(launcher_.registerService(kBus));
        QElapsedTimer waited;
        waited.start();
        AssistiveTechnology asked(address_, false);
        QVERIFY(!asked.active());
        // bounded by the question's own timeout, not the bus library's 25 s
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(waited.elapsed() >= AssistiveTechnology::kAnswerMs - 50);
        QVERIFY(launcher_.unregisterService(kBus));
        object_.silent = false;
    }

    void nothingToAsk_data()
    {
        QTest::addColumn<bool>("alwaysOn");
        QTest::newRow("no session bus") << false;
        QTest::newRow("no session bus, Qt's always on") << true;
    }
    void nothingToAsk()
    {
        QFETCH(bool, alwaysOn);
        AssistiveTechnology asked(QString(), alwaysOn);
        QCOMPARE(asked.active(), alwaysOn);
    }

private:
    QTemporaryDir dir_;
    QString marker_;
    QProcess daemon_;
    QString address_;
    QDBusConnection launcher_{QString()};
    QThread thread_;
    StatusObject object_;
};

QTEST_GUILESS_MAIN(tst_assistivetechnology)
#include "tst_assistivetechnology.moc"
