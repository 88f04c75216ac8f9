#include "PlaybackWatch.h"

#include "ScriptReports.h"

#include <QWebEnginePage>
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

PlaybackWatch::PlaybackWatch(QWebEnginePage* page) : QObject(page), frames_(page, marker())
{
    page->scripts().insert(ScriptReports::script(QStringLiteral("maiduo-playback"),
                                                 ScriptReports::filled(kScript, {{"%MARKER%", marker()}}),
                                                 QWebEngineScript::ApplicationWorld, true));
    connect(&frames_, &FrameHolds::anyChanged, this, &PlaybackWatch::playingChanged);
}

} // namespace platform
