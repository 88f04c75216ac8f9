#include "PageMedia.h"

#include "ScriptReports.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

#include <optional>

namespace platform {

namespace {

// The name of the command function in the program's world; pages cannot see that world.
const char kControl[] = "maiduoMediaCommand";
// The events by which the program's world asks the page's media session handlers.
const char kEventPrefix[] = "maiduo-media-";
// Longer titles are cut: a desktop shows a line or two.
constexpr int kMaxTitle = 300;

// In the program's world of the main frame. Media events do not bubble; listening while they
// go down catches every element, and a same-origin frame's document is watched once found.
const char kWatchScript[] = R"JS(
(function () {
  var log = console.log.bind(console);
  var last = '';
  var chosen = null;
  var stopped = false;
  var watched = [];
  var types = ['playing', 'play', 'pause', 'ended', 'emptied', 'abort', 'loadeddata', 'durationchange',
               'load'];
  function playing(e) { return !e.paused && !e.ended && e.readyState >= 2; }
  function collect(doc, out) {
    var list = doc.querySelectorAll('video, audio');
    for (var i = 0; i < list.length; ++i) out.push(list[i]);
    var frames = doc.querySelectorAll('iframe, frame');
    for (var j = 0; j < frames.length; ++j) {
      var inner = null;
      try { inner = frames[j].contentDocument; } catch (x) {}
      if (inner) { watch(inner); collect(inner, out); }
    }
    return out;
  }
  function element() {
    var list = collect(document, []);
    for (var i = 0; i < list.length; ++i)
      if (playing(list[i])) return (chosen = list[i]);
    if (chosen && chosen.isConnected) return chosen;
    for (var k = 0; k < list.length; ++k)
      if (list[k].currentSrc) return list[k];
    return null;
  }
  function state() {
    var e = element();
    var md = null;
    try { md = navigator.mediaSession && navigator.mediaSession.metadata; } catch (x) {}
    var art = '';
    if (md && md.artwork && md.artwork.length) art = md.artwork[md.artwork.length - 1].src || '';
    var status = !e ? 'stopped' : playing(e) ? 'playing' : (stopped || e.ended) ? 'stopped' : 'paused';
    return JSON.stringify({media: !!e, status: status, live: !!e && e.duration === Infinity,
                           title: (md && md.title) || document.title || '', art: art,
                           key: location.href.split('#')[0]});
  }
  function tell(event) {
    if (event && event.type === 'play') stopped = false;
    var now = state();
    if (now === last) return;
    last = now;
    log('%MARKER%' + now);
  }
  function watch(doc) {
    if (watched.indexOf(doc) >= 0) return;
    watched.push(doc);
    types.forEach(function (type) { doc.addEventListener(type, tell, true); });
  }
  watch(document);
  window['%CONTROL%'] = function (command) {
    var e = element();
    var action = command === 'playpause' ? (e && playing(e) ? 'pause' : 'play') : command;
    var handled = !window.dispatchEvent(new Event('%EVENT%' + action, {cancelable: true}));
    if (action === 'play') stopped = false;
    if (!handled && e) {
      if (action === 'play') {
        var started = e.play();
        if (started && started.catch) started.catch(function () {});
      } else {
        e.pause();
      }
    }
    if (action === 'stop') stopped = true;
    tell();
  };
})();
)JS";

// In the page's own world, where its media session handlers are: records them, and calls the
// one the program's world asks for (the event's default prevented says it was there).
const char kHandlerScript[] = R"JS(
(function () {
  var session = navigator.mediaSession;
  if (!session || !session.setActionHandler) return;
  var handlers = {};
  var set = session.setActionHandler.bind(session);
  session.setActionHandler = function (action, handler) {
    handlers[action] = handler;
    return set(action, handler);
  };
  ['play', 'pause', 'stop'].forEach(function (action) {
    window.addEventListener('%EVENT%' + action, function (event) {
      var handler = handlers[action];
      if (typeof handler !== 'function') return;
      event.preventDefault();
      try { handler({action: action}); } catch (x) {}
    });
  });
})();
)JS";

// Both in the main frame alone (the watch reaches same-origin frames from there).
QWebEngineScript script(const QString& name, const char* source, quint32 world)
{
    const QString text = ScriptReports::filled(source, {{"%MARKER%", PageMedia::marker()},
                                                        {"%CONTROL%", QLatin1String(kControl)},
                                                        {"%EVENT%", QLatin1String(kEventPrefix)}});
    return ScriptReports::script(name, text, world, false);
}

} // namespace

QString PageMedia::marker()
{
    return ScriptReports::marker("media") + QLatin1Char(' ');
}

PageMedia::PageMedia(QWebEnginePage* page) : QObject(page), page_(page)
{
    page->scripts().insert(script(QStringLiteral("maiduo-media"), kWatchScript, QWebEngineScript::ApplicationWorld));
    page->scripts().insert(script(QStringLiteral("maiduo-media-session"), kHandlerScript, QWebEngineScript::MainWorld));
    // A new document (or a renderer that died) has no media until it says so.
    auto clear = [this] { set(MediaState()); };
    connect(page, &QWebEnginePage::loadStarted, this, clear);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, clear);
}

bool PageMedia::parse(const QString& report, MediaState* state)
{
    const std::optional<QString> said = ScriptReports::body(report, marker());
    if (!said)
        return false;
    const QJsonObject o = QJsonDocument::fromJson(said->toUtf8()).object();
    MediaState s;
    s.hasMedia = o.value(QLatin1String("media")).toBool();
    const QString status = o.value(QLatin1String("status")).toString();
    s.status = status == QLatin1String("playing")  ? MediaState::Playing
               : status == QLatin1String("paused") ? MediaState::Paused
                                                   : MediaState::Stopped;
    s.live = o.value(QLatin1String("live")).toBool();
    // Shown by the desktop as the program's own: nothing hidden or reordered, and not a page long.
    s.title = ScriptReports::cleanText(o.value(QLatin1String("title")).toString(), kMaxTitle);
    // Artwork the desktop fetches itself: only from the web, never a file or a scheme of the
    // desktop's that the page names.
    const QUrl art(o.value(QLatin1String("art")).toString());
    if (art.isValid() && (art.scheme() == QLatin1String("https") || art.scheme() == QLatin1String("http")))
        s.artUrl = art.toString(QUrl::FullyEncoded);
    s.trackKey = o.value(QLatin1String("key")).toString();
    *state = s;
    return true;
}

bool PageMedia::report(const QString& message)
{
    MediaState s;
    if (!parse(message, &s))
        return false;
    set(s);
    return true;
}

void PageMedia::command(MediaCommand which)
{
    const char* name = "stop";
    switch (which) {
    case MediaCommand::Play:
        name = "play";
        break;
    case MediaCommand::Pause:
        name = "pause";
        break;
    case MediaCommand::PlayPause:
        name = "playpause";
        break;
    case MediaCommand::Stop:
        break;
    }
    page_->runJavaScript(
        QStringLiteral("window.%1 && window.%1('%2');").arg(QLatin1String(kControl), QLatin1String(name)),
        QWebEngineScript::ApplicationWorld);
}

void PageMedia::set(const MediaState& state)
{
    if (state == state_)
        return;
    state_ = state;
    emit changed(state_);
}

} // namespace platform
