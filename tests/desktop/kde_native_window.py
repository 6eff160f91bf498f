#!/usr/bin/python3
"""A native Wayland window (GTK on the Wayland backend) for the real-KDE test of the desktop's
keys. Prints "shown" once mapped, then "focus in" and "focus out" as KWin gives and takes the
keyboard focus; quits on SIGTERM. Run with GDK_BACKEND=wayland."""

import signal
import sys

import gi

gi.require_version('Gtk', '3.0')
from gi.repository import GLib, Gtk  # noqa: E402

TITLE = 'native-wayland-window'


def say(text):
    print(text, flush=True)
    return False


def main():
    window = Gtk.Window(title=TITLE)
    window.set_default_size(320, 200)
    window.connect('map-event', lambda *_: say('shown'))
    window.connect('focus-in-event', lambda *_: say('focus in'))
    window.connect('focus-out-event', lambda *_: say('focus out'))
    window.connect('destroy', Gtk.main_quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == '__main__':
    sys.exit(main())
