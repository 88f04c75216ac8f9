/*
 * Gives the page a working picture in picture API through two injected scripts and a thin relay to
 * the program. A page's request travels as a document event to the script in the program's world,
 * which logs it as a marked console line; report() turns that line into requested(). The program
 * replies with entered() or refuse(), which call the control function of that script, and its
 * answer event settles the page's promise. Later resized() and left() go back the same way. No
 * session state is kept here: the video, its saved style and the pending promises live in the
 * scripts.
 */
#include "PagePictureInPicture.h"

#include "ScriptReports.h"

#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

#include <optional>

namespace platform {

namespace {

// The name of the command function in the program's world; pages cannot see that world.
const char kControl[] = "maiduoPictureInPicture";
// The document's events between the two worlds: the page asks, the page asks to end it, the
// program's world answers ("entered W H", "resized W H", "left", "refused NAME").
const char kRequestEvent[] = "maiduo-pip-request";
// Sent only while the page has a current video. The promise of exitPictureInPicture() stays open
// until a "left" answer comes, so an exit the program does not follow with left() leaves it
// waiting.
const char kExitEvent[] = "maiduo-pip-exit";
// Its detail is one string, split at the spaces: "entered 320 180" gives the word "entered", width
// 320 and height 180, and a part that is no number counts as 0.
const char kAnswerEvent[] = "maiduo-pip-answer";

// In the page's world of every frame: the API, as the page sees it.
const char kPageScript[] = R"JS(
(function () {
  var V = window.HTMLVideoElement && HTMLVideoElement.prototype;
  if (!V || !('requestPictureInPicture' in V)) return;
  var D = Document.prototype;
  var main = window === window.top;
  var current = null, win = null, pending = null, exiting = [];
  Object.defineProperty(D, 'pictureInPictureEnabled', {
    get: function () { return main; }, configurable: true, enumerable: true});
  Object.defineProperty(D, 'pictureInPictureElement', {
    get: function () { return this === document ? current : null; }, configurable: true, enumerable: true});
  function fail(name, text) { return Promise.reject(new DOMException(text, name)); }
  function makeWindow(w, h) {
    var target = new EventTarget();
    if (window.PictureInPictureWindow) Object.setPrototypeOf(target, PictureInPictureWindow.prototype);
    var size = [w, h], handler = null;
    Object.defineProperties(target, {
      width: {get: function () { return size[0]; }, enumerable: true},
      height: {get: function () { return size[1]; }, enumerable: true},
      onresize: {
        get: function () { return handler; },
        set: function (f) {
          if (handler) target.removeEventListener('resize', handler);
          handler = typeof f === 'function' ? f : null;
          if (handler) target.addEventListener('resize', handler);
        },
        enumerable: true
      }
    });
    return {target: target, set: function (w, h) { size = [w, h]; }};
  }
  function event(type, w) {
    var e = new Event(type, {bubbles: true});
    Object.defineProperty(e, 'pictureInPictureWindow', {value: w, enumerable: true});
    return e;
  }
  Object.defineProperty(V, 'requestPictureInPicture', {value: function requestPictureInPicture() {
    var video = this;
    if (!main) return fail('NotSupportedError', 'Picture-in-Picture is not available.');
    if (video.disablePictureInPicture)
      return fail('InvalidStateError', 'The "disablePictureInPicture" attribute is present.');
    if (video.readyState === 0)
      return fail('InvalidStateError', 'Metadata for the video element are not loaded yet.');
    if (video === current && win) return Promise.resolve(win.target);
    if (pending) return fail('NotAllowedError', 'A Picture-in-Picture request is already being answered.');
    return new Promise(function (resolve, reject) {
      pending = {video: video, resolve: resolve, reject: reject};
      video.dispatchEvent(new Event('%REQUEST%', {bubbles: true, composed: true}));
    });
  }, writable: true, configurable: true});
  Object.defineProperty(D, 'exitPictureInPicture', {value: function exitPictureInPicture() {
    if (!current) return fail('InvalidStateError', 'There is no Picture-in-Picture element in this document.');
    return new Promise(function (resolve) {
      exiting.push(resolve);
      document.dispatchEvent(new Event('%EXIT%'));
    });
  }, writable: true, configurable: true});
  if (!main) return;
  document.addEventListener('%ANSWER%', function (e) {
    var words = String(e.detail || '').split(' ');
    var what = words[0], w = Number(words[1]) || 0, h = Number(words[2]) || 0;
    if (what === 'entered' && pending) {
      var asked = pending;
      pending = null;
      current = asked.video;
      win = makeWindow(w, h);
      current.dispatchEvent(event('enterpictureinpicture', win.target));
      asked.resolve(win.target);
    } else if (what === 'refused' && pending) {
      var refused = pending;
      pending = null;
      refused.reject(new DOMException('Picture-in-Picture was refused.', words[1] || 'NotAllowedError'));
    } else if (what === 'resized' && win) {
      win.set(w, h);
      win.target.dispatchEvent(new Event('resize'));
    } else if (what === 'left' && current) {
      var video = current, was = win;
      current = null;
      win = null;
      if (was) was.set(0, 0);
      video.dispatchEvent(event('leavepictureinpicture', was && was.target));
      exiting.splice(0).forEach(function (done) { done(); });
    }
  });
})();
)JS";

// In the program's world of the main frame: the video alone fills the page's window while it
// is in picture in picture (its own style put back after), and the reports and answers.
const char kProgramScript[] = R"JS(
(function () {
  var log = console.log.bind(console);
  var asked = null, shown = null, saved = null;
  var fill = [['position', 'fixed'], ['left', '0'], ['top', '0'], ['right', 'auto'], ['bottom', 'auto'],
              ['width', '100vw'], ['height', '100vh'], ['max-width', 'none'], ['max-height', 'none'],
              ['min-width', '0'], ['min-height', '0'], ['margin', '0'], ['padding', '0'], ['border', '0'],
              ['transform', 'none'], ['object-fit', 'contain'], ['background', '#000'],
              ['z-index', '2147483647'], ['visibility', 'visible'], ['opacity', '1'], ['display', 'block']];
  function gone() { log('%MARKER% exit'); }
  function show(video) {
    saved = video.getAttribute('style');
    fill.forEach(function (p) { video.style.setProperty(p[0], p[1], 'important'); });
    video.addEventListener('emptied', gone);
    shown = video;
  }
  function unshow() {
    if (!shown) return;
    if (saved === null) shown.removeAttribute('style'); else shown.setAttribute('style', saved);
    shown.removeEventListener('emptied', gone);
    shown = null;
  }
  function answer(text) { document.dispatchEvent(new CustomEvent('%ANSWER%', {detail: text})); }
  document.addEventListener('%REQUEST%', function (e) {
    var video = e.composedPath()[0];
    if (!(video instanceof HTMLVideoElement)) return;
    asked = video;
    log('%MARKER% request ' + (video.videoWidth || 0) + ' ' + (video.videoHeight || 0));
  }, true);
  document.addEventListener('%EXIT%', gone, true);
  window['%CONTROL%'] = function (what, a, b) {
    if (what === 'entered') {
      if (!asked) return;
      if (shown && shown !== asked) { unshow(); answer('left'); }
      show(asked);
      asked = null;
      answer('entered ' + a + ' ' + b);
    } else if (what === 'resized') {
      answer('resized ' + a + ' ' + b);
    } else if (what === 'left') {
      unshow();
      answer('left');
    } else if (what === 'refused') {
      asked = null;
      answer('refused ' + a);
    }
  };
})();
)JS";

// Both scripts are filled from the same constants, so the event names of the two worlds agree.
// Only kProgramScript holds %MARKER% and %CONTROL%; keep them out of kPageScript, whose text runs
// in the page's own world.
QString fill(const char* source)
{
    return ScriptReports::filled(source, {{"%MARKER%", PagePictureInPicture::marker()},
                                          {"%CONTROL%", QLatin1String(kControl)},
                                          {"%REQUEST%", QLatin1String(kRequestEvent)},
                                          {"%EXIT%", QLatin1String(kExitEvent)},
                                          {"%ANSWER%", QLatin1String(kAnswerEvent)}});
}

} // namespace

QString PagePictureInPicture::marker()
{
    // No space at the end, unlike PageMedia::marker(): the script writes it itself, before
    // "request" or "exit".
    return ScriptReports::marker("pip");
}

// The page is the parent, so this object goes with it and page_ stays valid until then. Scripts in
// the collection run as documents load, so construct this before the page loads anything that
// needs the API.
PagePictureInPicture::PagePictureInPicture(QWebEnginePage* page) : QObject(page), page_(page)
{
    // Every frame gets this one, since a subframe must also be told no: there
    // pictureInPictureEnabled is false and a request is rejected with NotSupportedError, without
    // an event being sent.
    page->scripts().insert(
        ScriptReports::script(QStringLiteral("maiduo-pip"), fill(kPageScript), QWebEngineScript::MainWorld, true));
    // The main frame is enough here, as only its page script sends requests and listens for
    // answers. The application world shares the document with the page, so events and styles reach
    // across, while the control function on window does not.
    page->scripts().insert(ScriptReports::script(QStringLiteral("maiduo-pip-program"), fill(kProgramScript),
                                                 QWebEngineScript::ApplicationWorld, false));
}

bool PagePictureInPicture::report(const QString& message)
{
    const std::optional<QStringList> words = ScriptReports::words(message, marker());
    if (!words)
        return false;
    // "request 640 360" is three words and emits requested(QSize(640, 360)); a video of unknown
    // size arrives as 0 0, an empty QSize. The size test comes before at(), and value(0) yields an
    // empty string when no word follows the marker.
    if (words->value(0) == QLatin1String("request") && words->size() == 3)
        emit requested(QSize(words->at(1).toInt(), words->at(2).toInt()));
    else if (words->value(0) == QLatin1String("exit"))
        emit exitRequested();
    // True means the line carried the marker, not that it was understood: an unknown word or a
    // request without both numbers emits nothing and still counts as taken.
    return true;
}

// The word goes between quotes unescaped, so pass plain literals only. With "entered" and 320 by
// 180 the script's function gets ('entered', 320, 180); where the script has not run, the && makes
// the call do nothing.
void PagePictureInPicture::call(const QString& what, QSize size)
{
    page_->runJavaScript(QStringLiteral("window.%1 && window.%1('%2', %3, %4);")
                             .arg(QLatin1String(kControl), what)
                             .arg(size.width())
                             .arg(size.height()),
                         QWebEngineScript::ApplicationWorld);
}

// Works only after a request, which it uses up; a second call without a new one changes nothing.
// If another video was shown, that one first gets its style back and the page is told "left", so
// it sees the leave event before the enter event.
void PagePictureInPicture::entered(QSize window)
{
    call(QStringLiteral("entered"), window);
}

// Counts only between entered() and left(): the page's script drops it when it has no window
// object. The new size is stored before the resize event fires, so handlers read the current one.
void PagePictureInPicture::resized(QSize window)
{
    call(QStringLiteral("resized"), window);
}

// The video's own style is back before the page hears of it. The default QSize() sends -1, -1,
// which the script ignores for this word. A request still waiting is not settled by this.
void PagePictureInPicture::left()
{
    call(QStringLiteral("left"));
}

// Each request has to end in entered() or here, because while one is pending the page's script
// rejects further ones. The reason must be a single word, as the answer is split at spaces; an
// empty one becomes NotAllowedError. A video already shown stays as it is.
void PagePictureInPicture::refuse(const QString& reason)
{
    // A name the program chose, never the page's text.
    page_->runJavaScript(
        QStringLiteral("window.%1 && window.%1('refused', '%2');").arg(QLatin1String(kControl), reason),
        QWebEngineScript::ApplicationWorld);
}

} // namespace platform
