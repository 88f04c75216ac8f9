#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace platform::x11 {

// What the program asks of an X11 window manager and server directly, through the xcb platform.
// Every function answers false (or does nothing) on any other platform, and in a build without
// X11's libraries (NoX11.cpp). All of the program's X11 and Qt-native code is in this folder.

// Whether the program runs on the xcb platform with a connection to talk through.
bool available();

// The extensions an X server offers, asked over a connection of its own (usable before the
// application object exists); nullopt when the display cannot be reached.
std::optional<QList<QByteArray>> serverExtensions(const QByteArray& display);

// Sends the requests queued so far to the X server, without waiting for an answer: what has
// been painted reaches the screen even if this thread is busy for a while after.
void flush();

// Whether a window manager runs (its check window names itself).
bool wmRunning();

// Whether the running window manager announces the state in _NET_SUPPORTED (e.g.
// "_NET_WM_STATE_ABOVE"). False without a window manager that says so.
bool wmSupports(const char* stateAtom);

// Asks the window manager to add or remove a _NET_WM_STATE on a mapped window.
bool requestState(QWidget* window, const char* stateAtom, bool on);

// Adds a _NET_WM_STATE to a window that is not mapped yet; the toolkit keeps what it finds
// there when it maps the window.
bool addStateBeforeMap(QWidget* window, const char* stateAtom);

// Makes a window that is not mapped ask to be mapped as a normal window, not minimised (WM_HINTS'
// initial state). Qt's xcb (seen with 6.8, under openbox 3.6) leaves a window hidden while
// minimised asking to be mapped minimised, even once the window manager has withdrawn it and its
// state reads normal, and when the state is cleared it maps the window before changing that.
bool clearIconicBeforeMap(QWidget* window);

// Asks the window manager to move a shown window by the keyboard (or to size it, from its
// lower right corner), as its own window menu's move and size do: the arrow keys and the
// pointer move or size it, Return or Escape end it. False when the window manager does not
// offer it (_NET_WM_MOVERESIZE).
bool startKeyboardMoveResize(QWidget* window, bool size);

// Makes the program's next requests to raise or activate a window carry the X server's present
// time. Qt's xcb (6.4 and 6.8) sends the time of the last X event the program received, which
// for a request that came another way (the session bus, a later start) is long past: a window
// manager that guards the focus by timestamps (mutter 43 and 48) refuses it, as the viewer has
// since done something more recent, and only marks the window as wanting attention.
bool refreshUserTime();

// The startup id the toolkit ends as the program next shows a window: the one it was started
// with (DESKTOP_STARTUP_ID, which the toolkit takes from the environment at start) until a
// window is shown, or one set since. Empty when there is none.
QByteArray nextStartupId();
void setNextStartupId(const QByteArray& id);

// Tells the window manager which launch a window answers (_NET_STARTUP_ID), so that it applies
// what it knows of that launch, such as when the viewer asked for it. False when the window has
// no native window yet.
bool setStartupId(QWidget* window, const QByteArray& id);

// Ends the launcher's feedback (a busy pointer, a "starting" entry) for a launch: the
// startup-notification "remove" message. The id must need no quoting (no space, quote or
// backslash).
bool endStartup(const QByteArray& id);

// After a change of the screen's scale (the X server told a new one, as XSETTINGS' Xft/DPI): gives
// a window the size in device pixels that its size in the program's pixels takes at the new
// scale. Qt 6.6 and later (seen with 6.8) draw it at the new scale, but leave the window's native
// size as it was: its picture in a corner of a window too large, or clipped in one too small.
bool fitToScale(QWidget* window);

// Whether an XEmbed system tray holds the first screen's tray selection.
bool systemTrayPresent();

// The widgets Qt shows its docked XEmbed tray icons in, one per shown icon. They are found by
// the class name of Qt's own widget (QSystemTrayIconSys in Qt 6.4 and 6.8), which Qt does not
// promise to keep: empty when there are none, or when this Qt names them otherwise.
QList<QWidget*> dockedTrayIconWidgets();

// A click on a docked tray icon as the program counts it: the button's release over the icon,
// or a left double click.
enum class DockedIconClick { Left, Right, Middle, LeftDouble };

// Qt's docked icon widget (6.4) reports a click when the button goes down. From now on, for as long
// as the context lives, its presses are swallowed and its clicks (as above) reported instead.
void watchDockedIconClicks(QWidget* docked, QObject* context, std::function<void(DockedIconClick)> report);

// Whether the X input focus is in a window other than the program's own; false when unknown.
bool focusIsElsewhere();

// Suspends (or resumes) the X server's own screen saver and DPMS for this client; false when
// the server lacks the screen saver extension.
bool suspendScreenSaver(bool suspended);

// Calls back (queued) each time a new XEmbed system tray announces itself on the first screen,
// for as long as the context lives.
void onSystemTrayAnnounced(QObject* context, std::function<void()> callback);

// Calls back (queued) on Qt's own report of a changed tray manager window (a signal of the xcb
// platform's native interface, which only docked icons' owners hear), for as long as the context
// lives. False when this Qt has no such signal.
bool onSystemTrayWindowChanged(QObject* context, std::function<void()> callback);

} // namespace platform::x11
