#include "MediaPlayerService.h"

#include "PlatformLog.h"
#include "SessionBus.h"

#include <QCryptographicHash>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace platform {

namespace {

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr uint kDoNotQueue = 4; // RequestName's flag: fail rather than wait for the name
constexpr uint kPrimaryOwner = 1;

// org.mpris.MediaPlayer2: the program itself.
class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    RootAdaptor(MediaPlayerService* service, QObject* object) : QDBusAbstractAdaptor(object), service_(service) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return service_->identity(); }
    QString desktopEntry() const { return service_->desktopEntry(); }
    QStringList none() const { return {}; }

public slots:
    void Raise() { service_->raise(); }
    void Quit() { service_->quit(); }

private:
    MediaPlayerService* service_;
};

// org.mpris.MediaPlayer2.Player: the page's media. Nothing to seek or skip in a TV channel.
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ hasMedia)
    Q_PROPERTY(bool CanPause READ hasMedia)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    PlayerAdaptor(MediaPlayerService* service, QObject* object) : QDBusAbstractAdaptor(object), service_(service) {}

    QString playbackStatus() const { return service_->playbackStatus(); }
    QVariantMap metadata() const { return service_->metadata(); }
    double one() const { return 1.0; }
    qlonglong position() const { return 0; }
    bool no() const { return false; }
    bool yes() const { return true; }
    bool hasMedia() const { return service_->state().hasMedia; }

public slots:
    void Play() { service_->command(MediaCommand::Play); }
    void Pause() { service_->command(MediaCommand::Pause); }
    void PlayPause() { service_->command(MediaCommand::PlayPause); }
    void Stop() { service_->command(MediaCommand::Stop); }
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong);

private:
    MediaPlayerService* service_;
};

} // namespace

bool MediaState::operator==(const MediaState& other) const
{
    return status == other.status && hasMedia == other.hasMedia && live == other.live && title == other.title
           && artUrl == other.artUrl && trackKey == other.trackKey;
}

QString MediaPlayerService::busName(const QString& name)
{
    return QStringLiteral("org.mpris.MediaPlayer2.") + name;
}

MediaPlayerService::MediaPlayerService(const QString& name, const QString& identity, const QString& desktopEntry,
                                       Handlers handlers, QObject* parent)
    : QObject(parent), name_(name), identity_(identity), desktopEntry_(desktopEntry), handlers_(std::move(handlers)),
      bus_(new SessionBus(this))
{
    new RootAdaptor(this, this);
    new PlayerAdaptor(this, this);
    connect(bus_, &SessionBus::lost, this, [this] {
        if (std::exchange(offered_, false))
            qCInfo(lcMedia) << "the session bus went away: the media player is offered again on the next one";
    });
    connect(bus_, &SessionBus::connected, this, [this] {
        if (offer())
            qCInfo(lcMedia) << "the media player is offered on a new session bus";
    });
    if (!bus_->isConnected()) {
        qCInfo(lcMedia) << "no session bus: the desktop's media controls cannot reach the program until one comes";
        return;
    }
    offer();
}

MediaPlayerService::~MediaPlayerService()
{
    if (!offered_)
        return;
    QDBusConnection bus = bus_->connection();
    bus.unregisterObject(objectPath());
    // Sent, not waited for: the name also goes with the connection when the process ends.
    QDBusMessage release =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
    release << busName(name_);
    bus.send(release);
}

bool MediaPlayerService::offer()
{
    QDBusConnection bus = bus_->connection();
    if (!bus.registerObject(objectPath(), this)) {
        qCWarning(lcMedia) << "cannot offer the media player object:" << bus.lastError().message();
        return false;
    }
    offered_ = true;
    QDBusMessage request =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << busName(name_) << kDoNotQueue;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(request), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError())
            qCWarning(lcMedia) << "cannot take the bus name" << busName(name_) << reply.error().message();
        else if (reply.value() != kPrimaryOwner)
            qCWarning(lcMedia) << "the bus name" << busName(name_) << "is taken by another process";
    });
    return true;
}

void MediaPlayerService::setState(const MediaState& state)
{
    if (state == state_)
        return;
    const MediaState was = std::exchange(state_, state);
    QVariantMap changed;
    if (was.status != state_.status)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    if (was.hasMedia != state_.hasMedia) {
        changed.insert(QStringLiteral("CanPlay"), state_.hasMedia);
        changed.insert(QStringLiteral("CanPause"), state_.hasMedia);
    }
    if (was.title != state_.title || was.artUrl != state_.artUrl || was.trackKey != state_.trackKey
        || was.live != state_.live)
        changed.insert(QStringLiteral("Metadata"), metadata());
    emitChanged(kPlayerInterface, changed);
}

QString MediaPlayerService::playbackStatus() const
{
    switch (state_.status) {
    case MediaState::Playing:
        return QStringLiteral("Playing");
    case MediaState::Paused:
        return QStringLiteral("Paused");
    case MediaState::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MediaPlayerService::metadata() const
{
    QVariantMap map;
    if (!state_.hasMedia)
        return map;
    // An object path of the channel's own, the same while the channel plays: the hash of its
    // key, as a path takes only letters, digits and underscores.
    const QByteArray key = QCryptographicHash::hash(state_.trackKey.toUtf8(), QCryptographicHash::Sha1).toHex();
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/maiduo/channel/c")
                                                   + QString::fromLatin1(key.left(16)))));
    if (!state_.title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), state_.title);
    if (!state_.artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), state_.artUrl);
    return map;
}

void MediaPlayerService::raise()
{
    if (handlers_.raise)
        handlers_.raise();
}

void MediaPlayerService::quit()
{
    if (handlers_.quit)
        handlers_.quit();
}

void MediaPlayerService::command(MediaCommand which)
{
    if (handlers_.command)
        handlers_.command(which);
}

void MediaPlayerService::emitChanged(const QString& interface, const QVariantMap& changed)
{
    if (!offered_ || changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList();
    bus_->connection().send(signal);
}

} // namespace platform

#include "MediaPlayerService.moc"
