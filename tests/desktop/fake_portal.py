#!/usr/bin/python3
"""A stand-in for the desktop portal's GlobalShortcuts interface, for the tests of
GlobalShortcutsPortal on a private session bus.

Usage: fake_portal.py MODE [HANDLE]
  MODE    bind    sessions and bindings succeed
          kde     as KDE's portal on Plasma 5.27: BindShortcuts binds only the shortcuts that
                  CreateSession's options named too, and answers an empty list otherwise
          error   CreateSession answers with a D-Bus error
          refuse  CreateSession's Response carries 2 (ended)
          silent  CreateSession returns its Request path and never answers
  HANDLE  string  the session handle comes back as 's' (as xdg-desktop-portal 1.16 sends it)
          path    it comes back as 'o'

Prints "ready" once it owns org.freedesktop.portal.Desktop. Every call is checked strictly:
a wrong signature, a missing or mistyped option or a foreign session handle is answered with
InvalidArgs and never with a Response. The Response of CreateSession goes out before the method
reply (a client that starts listening after the reply misses it), that of BindShortcuts after.
The control interface com.corvane.Auralis2000.FakePortal at /control has:
  Activate(s id)         emits Activated for the bound session
  ActivateForeign(s id)  emits Activated for another session
  Triggers() -> a{ss}    the preferred triggers of the last BindShortcuts, by id
  SessionToken() -> s    the session_handle_token of the last CreateSession
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = 'org.freedesktop.portal.Desktop'
PATH = '/org/freedesktop/portal/desktop'
SHORTCUTS = 'org.freedesktop.portal.GlobalShortcuts'
REQUEST = 'org.freedesktop.portal.Request'
PROPERTIES = 'org.freedesktop.DBus.Properties'
CONTROL = 'com.corvane.Auralis2000.FakePortal'
INVALID = 'org.freedesktop.DBus.Error.InvalidArgs'


def invalid(text):
    return dbus.exceptions.DBusException(text, name=INVALID)


def require_signature(message, signature):
    if message.get_signature() != signature:
        raise invalid('signature %s, expected %s' % (message.get_signature(), signature))


def require_string(options, key):
    value = options.get(key)
    if not isinstance(value, dbus.String) or not value:
        raise invalid('option %s missing or not a string' % key)
    return str(value)


def escaped(sender):
    return sender[1:].replace('.', '_')


class Request(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)

    @dbus.service.signal(REQUEST, signature='ua{sv}')
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST, in_signature='', out_signature='')
    def Close(self):
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, mode, handle):
        super().__init__(bus, PATH)
        self.bus = bus
        self.mode = mode
        self.handle = handle
        self.session = None
        self.session_token = ''
        self.session_shortcuts = set()
        self.triggers = {}

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v',
                         message_keyword='message')
    def Get(self, interface, name, message):
        require_signature(message, 'ss')
        if interface != SHORTCUTS or name != 'version':
            raise invalid('no property %s.%s' % (interface, name))
        return dbus.UInt32(1, variant_level=1)

    def request(self, sender, options):
        token = require_string(options, 'handle_token')
        return Request(self.bus, '%s/request/%s/%s' % (PATH, escaped(sender), token))

    @dbus.service.method(SHORTCUTS, in_signature='a{sv}', out_signature='o',
                         sender_keyword='sender', message_keyword='message')
    def CreateSession(self, options, sender, message):
        require_signature(message, 'a{sv}')
        session_token = require_string(options, 'session_handle_token')
        self.session_token = session_token
        self.session_shortcuts = set()
        if 'shortcuts' in options:
            shortcuts = options['shortcuts']
            if not isinstance(shortcuts, dbus.Array) or shortcuts.signature != '(sa{sv})':
                raise invalid('option shortcuts is not a(sa{sv})')
            self.session_shortcuts = {str(shortcut_id) for shortcut_id, _ in shortcuts}
        request = self.request(sender, options)
        if self.mode == 'error':
            raise dbus.exceptions.DBusException('sessions are switched off here',
                                                name='org.freedesktop.portal.Error.Failed')
        if self.mode == 'refuse':
            request.Response(dbus.UInt32(2), dbus.Dictionary({}, signature='sv'))
        elif self.mode != 'silent':
            self.session = '%s/session/%s/%s' % (PATH, escaped(sender), session_token)
            handle = (dbus.ObjectPath(self.session) if self.handle == 'path'
                      else dbus.String(self.session))
            request.Response(dbus.UInt32(0),
                             dbus.Dictionary({'session_handle': handle}, signature='sv'))
        return dbus.ObjectPath(request.__dbus_object_path__)

    @dbus.service.method(SHORTCUTS, in_signature='oa(sa{sv})sa{sv}', out_signature='o',
                         sender_keyword='sender', message_keyword='message')
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender, message):
        require_signature(message, 'oa(sa{sv})sa{sv}')
        if self.session is None or str(session) != self.session:
            raise invalid('unknown session %s' % session)
        triggers = {}
        bound = []
        for shortcut_id, properties in shortcuts:
            require_string(properties, 'description')
            trigger = ''
            if 'preferred_trigger' in properties:
                trigger = require_string(properties, 'preferred_trigger')
            triggers[str(shortcut_id)] = trigger
            if self.mode == 'kde' and str(shortcut_id) not in self.session_shortcuts:
                continue
            bound.append(dbus.Struct(
                (shortcut_id, dbus.Dictionary({'trigger_description': dbus.String(
                    'Press ' + trigger if trigger else '')}, signature='sv')),
                signature='sa{sv}'))
        self.triggers = triggers
        request = self.request(sender, options)

        def answer():
            request.Response(dbus.UInt32(0), dbus.Dictionary(
                {'shortcuts': dbus.Array(bound, signature='(sa{sv})')}, signature='sv'))
            return False

        GLib.idle_add(answer)
        return dbus.ObjectPath(request.__dbus_object_path__)

    @dbus.service.signal(SHORTCUTS, signature='osta{sv}')
    def Activated(self, session, shortcut_id, timestamp, options):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, portal):
        super().__init__(bus, '/control')
        self.portal = portal

    def emit(self, session, shortcut_id):
        self.portal.Activated(dbus.ObjectPath(session), shortcut_id, dbus.UInt64(1),
                              dbus.Dictionary({}, signature='sv'))

    @dbus.service.method(CONTROL, in_signature='s', out_signature='')
    def Activate(self, shortcut_id):
        self.emit(self.portal.session, shortcut_id)

    @dbus.service.method(CONTROL, in_signature='s', out_signature='')
    def ActivateForeign(self, shortcut_id):
        self.emit(PATH + '/session/someone_else/other', shortcut_id)

    @dbus.service.method(CONTROL, in_signature='', out_signature='a{ss}')
    def Triggers(self):
        return dbus.Dictionary(self.portal.triggers, signature='ss')

    @dbus.service.method(CONTROL, in_signature='', out_signature='s')
    def SessionToken(self):
        return self.portal.session_token


def main():
    mode = sys.argv[1]
    handle = sys.argv[2] if len(sys.argv) > 2 else 'string'
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, mode, handle)
    control = Control(bus, portal)
    name = dbus.service.BusName(SERVICE, bus, do_not_queue=True)
    print('ready', flush=True)
    GLib.MainLoop().run()
    del name, control


if __name__ == '__main__':
    main()
