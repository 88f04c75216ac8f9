#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace platform {

class SessionBus;

// What a player shows the desktop: whether it plays, and what.
struct MediaState {
    enum Status { Stopped, Playing, Paused };
    Status status = Stopped;
    bool hasMedia = false; // a media element to play or pause
    bool live = false;     // a stream without an end: nothing to seek in
    QString title;
    QString artUrl;
    QString trackKey; // the same for one channel, another for the next

    bool operator==(const MediaState& other) const;
    bool operator!=(const MediaState& other) const { return !(*this == other); }
};

enum class MediaCommand { Play, Pause, PlayPause, Stop };

// The program as a media player the desktop knows: the org.mpris.MediaPlayer2 interfaces on the
// session bus, under org.mpris.MediaPlayer2.<name>. The desktop's media keys, its media
// controls and playerctl reach the page through it; the program grabs no key itself.
// Without a session bus nothing is offered, and that is logged once. The bus name is asked
// for without waiting on the bus; it goes with the process's connection. When the bus goes
// away, the object and the name are offered again on the next one (SessionBus).
class MediaPlayerService : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> raise;
        std::function<void()> quit;
        std::function<void(MediaCommand)> command;
    };

    MediaPlayerService(const QString& name, const QString& identity, const QString& desktopEntry, Handlers handlers,
                       QObject* parent = nullptr);
    ~MediaPlayerService() override;

    static QString busName(const QString& name);
    static QString objectPath() { return QStringLiteral("/org/mpris/MediaPlayer2"); }

    // Whether the object is on the bus (the name may still be on its way).
    bool offered() const { return offered_; }
    const MediaState& state() const { return state_; }
    void setState(const MediaState& state);

    QString identity() const { return identity_; }
    QString desktopEntry() const { return desktopEntry_; }
    // The player's properties that follow the page.
    QVariantMap metadata() const;
    QString playbackStatus() const;

    // The interfaces' methods land here.
    void raise();
    void quit();
    void command(MediaCommand which);

private:
    bool offer();
    void emitChanged(const QString& interface, const QVariantMap& changed);

    QString name_;
    QString identity_;
    QString desktopEntry_;
    Handlers handlers_;
    SessionBus* bus_;
    MediaState state_;
    bool offered_ = false;
};

} // namespace platform
