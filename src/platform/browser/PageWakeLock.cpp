#include "PageWakeLock.h"

#include "ScriptReports.h"

#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

namespace platform {

namespace {

// The events by which the page's world says whether it holds a lock.
const char kHeldEvent[] = "maiduo-wake-lock-held";
const char kFreeEvent[] = "maiduo-wake-lock-free";

// In the page's world, where navigator.wakeLock is. Only where the engine offers the API (a
// secure page): the sentinels are WakeLockSentinels to the page (their prototype), with their
// own released, type, release() and onrelease.
const char kPageScript[] = R"JS(
(function () {
  var lock = navigator.wakeLock;
  if (!lock || !window.WakeLockSentinel || !window.isSecureContext) return;
  var held = [];  // the release of each lock held
  function say() {
    document.dispatchEvent(new Event(held.length ? '%HELD%' : '%FREE%'));
  }
  function sentinel() {
    var s = new EventTarget();
    Object.setPrototypeOf(s, WakeLockSentinel.prototype);
    var released = false;
    var handler = null;
    function end() {
      var i = held.indexOf(end);
      if (i < 0) return;
      held.splice(i, 1);
      released = true;
      say();
      s.dispatchEvent(new Event('release'));
    }
    held.push(end);
    Object.defineProperties(s, {
      released: {get: function () { return released; }, enumerable: true},
      type: {value: 'screen', enumerable: true},
      release: {value: function release() { end(); return Promise.resolve(); }},
      onrelease: {
        get: function () { return handler; },
        set: function (f) {
          if (handler) s.removeEventListener('release', handler);
          handler = typeof f === 'function' ? f : null;
          if (handler) s.addEventListener('release', handler);
        },
        enumerable: true
      }
    });
    return s;
  }
  function request(type) {
    if (arguments.length && type !== 'screen')
      return Promise.reject(new TypeError("Failed to execute 'request' on 'WakeLock': The provided value '" +
                                          String(type) + "' is not a valid enum value of type WakeLockType."));
    if (document.visibilityState !== 'visible')
      return Promise.reject(new DOMException('The requesting page is not visible', 'NotAllowedError'));
    var s = sentinel();
    say();
    return Promise.resolve(s);
  }
  Object.defineProperty(lock, 'request', {value: request, writable: true, configurable: true});
  function endAll() { held.slice().forEach(function (end) { end(); }); }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState !== 'visible') endAll();
  });
  window.addEventListener('pagehide', endAll);
})();
)JS";

// In the program's world: the reports, under this frame's own id.
const char kReportScript[] = R"JS(
(function () {
  var id = Math.random().toString(36).slice(2) + Date.now().toString(36);
  var log = console.log.bind(console);
  function tell(held) { log('%MARKER% ' + id + ' ' + (held ? 1 : 0)); }
  document.addEventListener('%HELD%', function () { tell(true); });
  document.addEventListener('%FREE%', function () { tell(false); });
  window.addEventListener('pagehide', function () { tell(false); });
})();
)JS";

// In every frame: a sub-frame's page may ask for a lock as much as the main frame's.
QWebEngineScript script(const QString& name, const char* source, quint32 world)
{
    const QString text = ScriptReports::filled(source, {{"%HELD%", QLatin1String(kHeldEvent)},
                                                        {"%FREE%", QLatin1String(kFreeEvent)},
                                                        {"%MARKER%", PageWakeLock::marker()}});
    return ScriptReports::script(name, text, world, true);
}

} // namespace

QString PageWakeLock::marker()
{
    return ScriptReports::marker("wake-lock");
}

PageWakeLock::PageWakeLock(QWebEnginePage* page) : QObject(page), page_(page), holding_(page, marker())
{
    page->scripts().insert(script(QStringLiteral("maiduo-wake-lock"), kPageScript, QWebEngineScript::MainWorld));
    page->scripts().insert(
        script(QStringLiteral("maiduo-wake-lock-report"), kReportScript, QWebEngineScript::ApplicationWorld));
    connect(&holding_, &FrameHolds::anyChanged, this, &PageWakeLock::heldChanged);
    // Hidden, a page holds no lock (its own script lets them go and tells the page).
    connect(page, &QWebEnginePage::visibleChanged, this, [this](bool visible) {
        if (!visible)
            holding_.clear();
    });
}

bool PageWakeLock::report(const QString& message)
{
    // A hidden page asks in vain, as in browsers.
    return holding_.report(message, page_->isVisible());
}

} // namespace platform
