#include "PlaybackWatch.h"

#include "ScriptReports.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace platform {

namespace {

// Each frame reports "<marker> <frame id> 1" when one of its videos plays and "… 0" when
// none does any more (paused, ended, emptied, removed, or the frame went away). Media events
// do not bubble; listening while they go down to the element catches every video.
const char kScript[] = R"JS(
(function () {
  var id = Math.random().toString(36).slice(2) + Date.now().toString(36);
  var last = false;
  var told = 0;
  var log = console.log.bind(console);
  function playing() {
    var videos = document.getElementsByTagName('video');
    for (var i = 0; i < videos.length; ++i) {
      var v = videos[i];
      if (!v.paused && !v.ended && v.readyState >= 2)
        return true;
    }
    return false;
  }
  function tell(now) {
    // said again now and then while playing: the program forgets reports at a navigation
    // that keeps the document (history.pushState)
    if (now === last && !(now && Date.now() - told > 10000)) return;
    last = now;
    told = Date.now();
    log('%MARKER% ' + id + ' ' + (now ? 1 : 0));
  }
  function check() { tell(playing()); }
  ['playing', 'play', 'pause', 'ended', 'emptied', 'abort', 'loadeddata', 'canplay',
   'timeupdate'].forEach(function (type) { document.addEventListener(type, check, true); });
  window.addEventListener('pagehide', function () { tell(false); });
})();
)JS";

} // namespace

QString PlaybackWatch::marker()
{
    return ScriptReports::marker("playback");
}

PlaybackWatch::PlaybackWatch(QWebEnginePage* page) : QObject(page)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("maiduo-playback"));
    script.setSourceCode(QString::fromLatin1(kScript).replace(QStringLiteral("%MARKER%"), marker()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
    // A new document in the main frame (or a renderer that died) ends every report so far.
    connect(page, &QWebEnginePage::loadStarted, this, &PlaybackWatch::clear);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &PlaybackWatch::clear);
}

bool PlaybackWatch::report(const QString& message)
{
    if (!message.startsWith(marker()))
        return false;
    const QStringList parts = message.mid(marker().size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return true;
    const bool was = playing();
    if (parts[1] == QLatin1String("1"))
        playingFrames_.insert(parts[0]);
    else
        playingFrames_.remove(parts[0]);
    if (playing() != was)
        emit playingChanged(playing());
    return true;
}

void PlaybackWatch::clear()
{
    if (playingFrames_.isEmpty())
        return;
    playingFrames_.clear();
    emit playingChanged(false);
}

} // namespace platform
