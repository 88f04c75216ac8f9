#include "TrayHosts.h"

#include "CallbackSlot.h"
#include "PlatformLog.h"
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <functional>
#include <utility>

namespace platform {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

// A watcher that keeps answering late is asked again this many times in a row; then the
// program waits for it to speak by itself.
constexpr int kLateAnswersAskedAgain = 3;

std::optional<bool>& forcedAvailability()
{
    static std::optional<bool> value;
    return value;
}

void connectWatcherSignal(const QDBusConnection& bus, const QString& name, QObject* context,
                          std::function<void()> callback)
{
    // From any sender: naming the watcher's service here would have QtDBus (6.4) ask the bus for
    // its owner, and wait for the answer.
    if (!CallbackSlot::connect(bus, QString(), kWatcherPath, kWatcher, name, context, std::move(callback)))
        qCWarning(lcTray) << "cannot listen for the StatusNotifierWatcher's" << name << bus.lastError().message();
}
} // namespace

bool TrayHosts::isTrayAvailable()
{
    if (const std::optional<bool> forced = forcedAvailability())
        return *forced;
    // Asked of the desktop directly: asking Qt (6.4) would settle its tray protocol for the
    // whole run, before a tray may even be there.
    return instance()->anyTray();
}

void TrayHosts::setTrayAvailableForTesting(std::optional<bool> available)
{
    forcedAvailability() = available;
}

std::optional<bool> TrayHosts::trayAvailableForTesting()
{
    return forcedAvailability();
}

TrayHosts* TrayHosts::instance()
{
    static QPointer<TrayHosts> hosts;
    if (!hosts)
        hosts = new TrayHosts(QCoreApplication::instance());
    return hosts;
}

TrayHosts::TrayHosts(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* watcher = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) { watcherOwnerChanged(newOwner); });
        // A watcher may come before its host (the panel starts the one, then registers the other).
        connectWatcherSignal(bus, QStringLiteral("StatusNotifierHostRegistered"), this, [this] { hostRegistered(); });
        connectWatcherSignal(bus, QStringLiteral("StatusNotifierHostUnregistered"), this,
                             [this] { hostUnregistered(); });
        askWatcher();
    }
    // A new X11 tray announces itself; once the toolkit docks an icon it also reports every
    // change of the tray's manager window (a restarted tray).
    x11::onSystemTrayAnnounced(this, [this] { notify(); });
    if (x11::available() && !x11::onSystemTrayWindowChanged(this, [this] { notify(); }))
        qCInfo(lcTray) << "the X11 platform reports no changes of the system tray";
}

bool TrayHosts::xembedTrayPresent()
{
    return x11::systemTrayPresent();
}

bool TrayHosts::readyForIcon()
{
    if (!toolkitSettled_) {
        settleToolkit();
        return false;
    }
    // An icon that may speak StatusNotifierItem (a host is there, or the watcher has not said)
    // has the toolkit ask the watcher again as it is made: not while the watcher is late.
    const bool mayBeItem = statusNotifierHost_ || !known_;
    return prompt_ || !mayBeItem;
}

void TrayHosts::settleToolkit()
{
    if (toolkitSettling_)
        return;
    toolkitSettling_ = true;
    QElapsedTimer clock;
    clock.start();
    // Qt (6.4) settles which protocol its icons speak as it makes its first icon, and keeps
    // that for the process. Made here on a thread of its own and never shown, that first icon
    // takes the toolkit's wait on the watcher off the GUI thread; no icon is made there before
    // it is done.
    QThread* thread = QThread::create([] { const QSystemTrayIcon probe; });
    thread->setObjectName(QStringLiteral("tray protocol"));
    connect(thread, &QThread::finished, this, [this, clock] {
        toolkitSettled_ = true;
        // The toolkit's questions to the watcher are the latest word on how it answers: the same
        // are asked again as an item is made.
        prompt_ = clock.elapsed() <= kPromptAnswerMs;
        if (!prompt_)
            qCWarning(lcTray) << "the toolkit waited" << clock.elapsed()
                              << "ms for the StatusNotifierWatcher before it chose a tray protocol";
        notify();
    });
    // Never deleted while it runs: at exit it may still wait on a watcher that hangs.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void TrayHosts::watcherOwnerChanged(const QString& newOwner)
{
    ++heard_;
    // A new watcher knows of no host until it says so, and has not been late yet.
    statusNotifierHost_ = false;
    known_ = true;
    prompt_ = true;
    lastAnswered_ = true;
    lateAnswers_ = 0;
    if (!newOwner.isEmpty())
        askWatcher();
    notify();
}

void TrayHosts::hostRegistered()
{
    ++heard_;
    lateAnswers_ = 0;
    statusNotifierHost_ = true;
    known_ = true;
    notify();
}

void TrayHosts::hostUnregistered()
{
    // Other hosts may still be there: the watcher knows.
    ++heard_;
    lateAnswers_ = 0;
    askWatcher();
}

void TrayHosts::askWatcher()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // A watcher that is not running is no host; none is started for the question.
    get.setAutoStartService(false);
    known_ = false;
    const unsigned long long asked = heard_;
    const unsigned long long question = ++lastQuestion_;
    lastAnswered_ = false;
    QElapsedTimer clock;
    clock.start();
    // Still open after the bound, the question makes the watcher late whatever it says after.
    QTimer::singleShot(kPromptAnswerMs, this, [this, question] {
        if (question == lastQuestion_ && !lastAnswered_)
            prompt_ = false;
    });
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, asked, question, clock](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *answered;
                if (reply.isError()) {
                    // The bus's answer for a name no one holds, as the call does not start a service.
                    if (reply.error().name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
                        qCDebug(lcTray) << "no StatusNotifierWatcher on the session bus";
                    else
                        qCWarning(lcTray)
                            << "the StatusNotifierWatcher did not tell whether a host is there:" << reply.error().name()
                            << reply.error().message();
                }
                const bool latest = question == lastQuestion_;
                if (latest) {
                    lastAnswered_ = true;
                    prompt_ = clock.elapsed() <= kPromptAnswerMs;
                    if (!prompt_ && !reply.isError())
                        qCWarning(lcTray) << "the StatusNotifierWatcher answered after" << clock.elapsed() << "ms";
                }
                if (asked == heard_) { // else the watcher has spoken since
                    statusNotifierHost_ = !reply.isError() && reply.value().variant().toBool();
                    known_ = true;
                }
                // A watcher busy for a moment answers the next question in time; one that never
                // answers (the bus's timeout) is not asked again.
                if (latest && prompt_)
                    lateAnswers_ = 0;
                else if (latest && !reply.isError() && lateAnswers_ < kLateAnswersAskedAgain) {
                    ++lateAnswers_;
                    askWatcher();
                }
                if (asked == heard_)
                    notify();
            });
}

void TrayHosts::notify()
{
    qCDebug(lcTray) << "trays changed: StatusNotifierItem host" << statusNotifierHost_ << "known" << known_ << "in time"
                    << prompt_ << "XEmbed tray" << xembedTrayPresent() << "toolkit settled" << toolkitSettled_;
    emit changed();
}

} // namespace platform
