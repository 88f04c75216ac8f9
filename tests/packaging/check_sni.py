#!/usr/bin/env python3
"""A StatusNotifierItem desktop (KDE Plasma, XFCE's status tray, GNOME's AppIndicator
extension): the tray is a D-Bus service, not an X window. A minimal host on the session's own
bus plays the panel's part: it owns org.kde.StatusNotifierWatcher, takes the program's item
registration and then clicks as Plasma does (ContextMenu on a right click, Activate on a left
one). The program must register its icon there, open its own menu at the pointer when asked,
hide to that tray on close and come back on Activate.

Then, beside an XEmbed tray as on XFCE's panel, a watcher that keeps the program's own question
(is a host there?) unanswered until the item has registered: the item must carry its menu from
its registration on, for a host reads the menu then and hears of no later change.

Last, watchers that fail the program, beside the XEmbed tray: one that never answers, one that
answers every call late, and one that says a host is there when nobody draws the icon. The
window must not wait for any of them, and closing it must not hide it to nowhere: until a tray
has drawn the icon, it is minimised."""

import os
import signal
import threading
import time

import traycheck

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


class Watcher:
    """org.kde.StatusNotifierWatcher on a bus, served from a thread of its own."""

    def __init__(self, address, hold_first_question=False, answer_after=0.0):
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        self.items = []  # (sender, service) of each registration
        # With hold_first_question, the first Get of IsStatusNotifierHostRegistered is answered
        # only on answer_held().
        self.hold_first_question = hold_first_question
        self.held = None
        # Seconds every call waits for its answer; None: no call is ever answered.
        self.answer_after = answer_after
        # Monotonic time at which each call came, with its sender and member.
        self.calls = []
        self.answers_sent = 0
        self.context = GLib.MainContext.new()
        self.loop = GLib.MainLoop.new(self.context, False)
        self.ready = threading.Event()
        self.error = None
        self.address = address
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()
        if not self.ready.wait(20) or self.error:
            raise AssertionError(f"the tray host did not come up: {self.error}")

    def _serve(self):
        Gio, GLib = self.Gio, self.GLib
        self.context.push_thread_default()
        try:
            flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                     | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
            self.bus = Gio.DBusConnection.new_for_address_sync(self.address, flags, None, None)
            info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
            self.bus.register_object(WATCHER_PATH, info, self._call, self._get, None)
            if self.hold_first_question:
                self.bus.add_filter(self._hold)
            if self.answer_after != 0.0:
                self.bus.add_filter(self._slow)
            reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "RequestName",
                                       GLib.Variant("(su)", (WATCHER, 4)), None,
                                       Gio.DBusCallFlags.NONE, -1, None)
            if reply.unpack()[0] != 1:
                raise RuntimeError(f"could not own {WATCHER}")
        except Exception as e:  # reported to the starting thread
            self.error = e
            self.ready.set()
            return
        self.ready.set()
        self.loop.run()

    def _call(self, conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            self.items.append((sender, service))
            conn.emit_signal(None, path, iface, "StatusNotifierItemRegistered",
                             self.GLib.Variant("(s)", (service,)))
        invocation.return_value(None)

    def _get(self, conn, sender, path, iface, prop):
        GLib = self.GLib
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [s for _, s in self.items])
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def _hold(self, conn, message, incoming):
        # On the bus's worker thread; a message returned goes on to the object, None is kept.
        Gio = self.Gio
        if (incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL
                and message.get_interface() == "org.freedesktop.DBus.Properties"
                and message.get_member() == "Get" and message.get_body() is not None
                and message.get_body().unpack()[1] == "IsStatusNotifierHostRegistered"):
            if self.held is None:
                self.held = message
                return None
        return message

    def _slow(self, conn, message, incoming):
        # Every call is taken here and answered by _answer() after answer_after seconds, or
        # never: the bus's own worker thread must not sleep, as the watcher's own calls (to
        # the item) go through it too.
        Gio, GLib = self.Gio, self.GLib
        if not incoming or message.get_message_type() != Gio.DBusMessageType.METHOD_CALL:
            return message
        self.calls.append((time.monotonic(), message.get_sender(), message.get_member()))
        if self.answer_after is not None:
            source = GLib.timeout_source_new(int(self.answer_after * 1000))
            source.set_callback(lambda *_: self._answer(message))
            source.attach(self.context)
        return None

    def _answer(self, message):
        Gio, GLib = self.Gio, self.GLib
        iface, member = message.get_interface(), message.get_member()
        body = message.get_body().unpack() if message.get_body() is not None else ()
        reply = Gio.DBusMessage.new_method_reply(message)
        if iface == "org.freedesktop.DBus.Introspectable" and member == "Introspect":
            reply.set_body(GLib.Variant("(s)", (WATCHER_XML,)))
        elif iface == "org.freedesktop.DBus.Properties" and member == "Get":
            reply.set_body(GLib.Variant("(v)", (self._get(None, None, None, body[0], body[1]),)))
        elif member == "RegisterStatusNotifierItem":
            self.items.append((message.get_sender(), body[0]))
            self.bus.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered",
                                 GLib.Variant("(s)", (body[0],)))
        elif member != "RegisterStatusNotifierHost":
            reply = Gio.DBusMessage.new_method_error_literal(
                message, "org.freedesktop.DBus.Error.UnknownMethod", member)
        self.bus.send_message(reply, Gio.DBusSendMessageFlags.NONE)
        self.answers_sent += 1
        return False

    def answer_held(self):
        GLib, Gio = self.GLib, self.Gio
        reply = Gio.DBusMessage.new_method_reply(self.held)
        reply.set_body(GLib.Variant("(v)", (GLib.Variant("b", True),)))
        self.bus.send_message(reply, Gio.DBusSendMessageFlags.NONE)

    def item_call(self, method, *args):
        sender, service = self.items[-1]
        GLib, Gio = self.GLib, self.Gio
        # Hosts address the item by the name it registered, or by its sender for a path.
        name = service if not service.startswith("/") else sender
        path = "/StatusNotifierItem" if not service.startswith("/") else service
        params = GLib.Variant("(ii)", args) if args else None
        # GDBus connections may be used from any thread.
        return self.bus.call_sync(name, path, ITEM_IFACE, method, params, None,
                                  Gio.DBusCallFlags.NONE, 10000, None)

    def item_property(self, prop):
        sender, service = self.items[-1]
        GLib, Gio = self.GLib, self.Gio
        name = service if not service.startswith("/") else sender
        path = "/StatusNotifierItem" if not service.startswith("/") else service
        reply = self.bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                                   GLib.Variant("(ss)", (ITEM_IFACE, prop)), None,
                                   Gio.DBusCallFlags.NONE, 10000, None)
        return reply.unpack()[0]

    def stop(self):
        self.loop.quit()
        self.thread.join(5)


def clicks_on_the_item(args):
    from harness import Portal, Program, Session

    class NoXEmbedSession(Session):
        """A desktop whose only tray is the StatusNotifierItem host."""

        def _start_tray(self):
            pass

    with Portal(log_path=os.path.join(args.log_dir, "portal.log")) as portal, \
            NoXEmbedSession(log_dir=args.log_dir) as session:
        if not session.bus_address:
            raise AssertionError("the session has no bus (dbus-daemon missing)")
        watcher = Watcher(session.bus_address)
        try:
            desk = session.desktop
            program = Program(session, args.program_dir, portal).start()
            window = program.wait_main_window()
            desk.wait(lambda: watcher.items, 30, "the program registered no StatusNotifierItem")
            if watcher.item_property("Status") != "Active":
                raise AssertionError(f"item status {watcher.item_property('Status')!r}")
            if not watcher.item_property("IconPixmap") and not watcher.item_property("IconName"):
                raise AssertionError("the item carries no icon")

            # A right click on the panel's icon: Plasma calls ContextMenu; the menu opens at
            # the pointer, drawn by the program.
            desk.move(700, 500)
            watcher.item_call("ContextMenu", 700, 500)
            menu = desk.wait(program.menu, 30, "ContextMenu opened no menu")
            if not (abs(menu.x - 700) < 40 or abs(menu.x + menu.width - 700) < 40):
                raise AssertionError(f"the menu opened at {menu.geometry} away from the pointer")
            desk.screenshot(os.path.join(args.log_dir, "sni-menu.png"))
            desk.key("Escape")
            program.wait_menu_closed(30)

            # Close hides to this tray; Activate (a left click on the icon) brings it back.
            desk.request_close(window)
            program.wait_main_window(shown=False, timeout=30)
            watcher.item_call("Activate", 0, 0)
            program.wait_main_window(shown=True, timeout=30)
            menu_path = watcher.item_property("Menu")
            print(f"ok: item registered, ContextMenu opened the menu at the pointer, "
                  f"close hid and Activate showed the window; exported menu: {menu_path}")
        finally:
            watcher.stop()


def menu_from_the_registration_on(args):
    from harness import Portal, Program, Session
    from harness.program import MENU
    from harness.sni import StatusNotifier, entries

    log_dir = os.path.join(args.log_dir, "held")
    os.makedirs(log_dir, exist_ok=True)
    with Portal(log_path=os.path.join(log_dir, "portal.log")) as portal, \
            Session(log_dir=log_dir) as session:
        watcher = Watcher(session.bus_address, hold_first_question=True)
        sni = StatusNotifier(session.bus_address)
        try:
            program = Program(session, args.program_dir, portal).start()
            session.desktop.wait(lambda: watcher.items, 60,
                                 "the program registered no StatusNotifierItem")
            # Held is the program's own question, asked before it makes an icon; the toolkit
            # asks again (Qt 6.4) or not (Qt 6.8) as it makes one. Had the toolkit's been held,
            # it would have waited, and no item registered.
            if watcher.held is None:
                raise AssertionError("the program never asked the watcher for a host")
            # What a host reads as the item registers, the program's question still open.
            menu_path = watcher.item_property("Menu")
            if menu_path in ("", "/", "/NO_DBUSMENU"):
                raise AssertionError(f"the item registered without its menu ({menu_path!r})")
            watcher.answer_held()
            item = watcher.items[-1][1]
            labels = [label for label, _, _ in entries(sni.layout(item))]
            if labels != MENU:
                raise AssertionError(f"the exported menu reads {labels}")
            program.wait_main_window()
            if program.tray_icon() is not None:
                raise AssertionError("an XEmbed icon besides the item")
            print(f"ok: the item carried its menu ({menu_path}) from its registration on")
        finally:
            sni.close()
            watcher.stop()


# The bus's reply timeout (libdbus's default, which Qt's calls keep): a call that the program
# waited for ended no sooner.
BUS_TIMEOUT = 25.0


def closing_minimises(session, program, window, what):
    """Closing minimises the window (still in the taskbar); activated, it is back."""
    desk = session.desktop
    desk.request_close(window)
    desk.wait(lambda: "_NET_WM_STATE_HIDDEN" in desk.wm_state(window), 30,
              f"closing {what} did not minimise the main window")
    if not program.in_taskbar():
        raise AssertionError(f"closing {what} hid the main window to nowhere")
    desk.activate(window)
    desk.wait(lambda: "_NET_WM_STATE_HIDDEN" not in desk.wm_state(window)
              and program.main_shown(), 30, f"the window minimised {what} did not come back")


def hides(session, program, window, where):
    """Closing hides the window (withdrawn: the taskbar drops it), as a tray shows the icon."""
    session.desktop.request_close(window)
    program.wait_main_window(shown=False, timeout=30)
    session.desktop.wait(lambda: not program.in_taskbar(), 30,
                         f"closing did not hide the window {where}: it stays in the taskbar")


def watchers_that_fail(args):
    from harness import Portal, Program, Session

    def registered(watcher):
        return any(member == "RegisterStatusNotifierItem" for _, _, member in watcher.calls)

    cases = [("never-answers", None), ("answers-late", 4.0), ("lies", 0.0)]
    for name, answer_after in cases:
        log_dir = os.path.join(args.log_dir, name)
        os.makedirs(log_dir, exist_ok=True)
        with Portal(log_path=os.path.join(log_dir, "portal.log")) as portal, \
                Session(log_dir=log_dir) as session:
            desk = session.desktop
            watcher = Watcher(session.bus_address, answer_after=answer_after)
            try:
                program = Program(session, args.program_dir, portal).start()
                window = program.wait_main_window()
                shown = time.monotonic()
                what = f"with a watcher that {name.replace('-', ' ')}"
                if answer_after != 0.0:
                    # The program asks as it starts, before its window is shown.
                    desk.wait(lambda: watcher.calls, 30, "the program never asked the watcher")
                    if watcher.answers_sent:
                        raise AssertionError(f"the window waited for an answer {what}")
                    waited = shown - watcher.calls[0][0]
                    if waited >= BUS_TIMEOUT:
                        raise AssertionError(f"the window came {waited:.1f} s after the program "
                                             f"asked the watcher, once the bus gave up {what}")
                    print(f"ok: window {waited:.1f} s after the first question, {what}")

                if answer_after is None:
                    if program.tray_icon() is None:
                        closing_minimises(session, program, window, what)
                    # The toolkit gives the watcher up after the bus's timeout and docks the icon
                    # in the XEmbed tray (Qt 6.4), or speaks to it as it is (later Qt), where
                    # nobody draws the icon and closing goes on minimising.
                    kind = desk.wait(lambda: "XEmbed" if program.tray_icon()
                                     else "item" if registered(watcher) else None,
                                     BUS_TIMEOUT + 35, "the toolkit never made the icon")
                    if kind == "XEmbed":
                        hides(session, program, window, "to the docked icon")
                        program.click_icon(button=1)
                        program.wait_main_window(shown=True, timeout=30)
                    else:
                        closing_minimises(session, program, window, what)
                    print(f"ok: {what}, the icon is {kind}, and close hides only to a tray")
                elif answer_after:
                    closing_minimises(session, program, window, what)
                    # Once the watcher has answered the program and the toolkit's two questions,
                    # an icon that speaks StatusNotifierItem would ask it again as it is made,
                    # from a connection of its own, with the GUI thread waiting (Qt 6.4): none
                    # is made while the watcher is late.
                    desk.wait(lambda: watcher.answers_sent >= 3, 60,
                              "the watcher's answers never came")
                    program_bus = watcher.calls[0][1]
                    quiet_until = time.monotonic() + 3 * answer_after
                    while time.monotonic() < quiet_until:
                        asked = [member for _, sender, member in watcher.calls
                                 if sender != program_bus and member in ("Introspect", "Get")]
                        if asked:
                            raise AssertionError(f"an icon asked the late watcher {asked} as it "
                                                 "was made, the program waiting on it")
                        time.sleep(0.2)
                    # Ended while the program may still have a question open.
                    program.child.signal(signal.SIGTERM)
                    if program.wait_exit(30) != 0:
                        raise AssertionError(f"the program did not end cleanly {what}")
                    print(f"ok: {what}, close minimised and the program ended cleanly")
                else:
                    desk.wait(lambda: watcher.items, 30, "the program registered no item")
                    closing_minimises(session, program, window, what)
                    # A host comes and reads the item, as it does to draw it: now close hides.
                    if not watcher.item_property("IconPixmap"):
                        raise AssertionError("the item carries no icon")
                    hides(session, program, window, "to the item a host read")
                    watcher.item_call("Activate", 0, 0)
                    program.wait_main_window(shown=True, timeout=30)
                    print(f"ok: {what}, close minimised; once a host read the item it hid")
            finally:
                watcher.stop()


def main(args):
    clicks_on_the_item(args)
    menu_from_the_registration_on(args)
    watchers_that_fail(args)
    return 0


if __name__ == "__main__":
    traycheck.run(main)
