#!/usr/bin/python3
"""The desktop's keys on a real KDE Plasma 5.27 Wayland session. Runs as the session program of
kwin_wayland --virtual --xwayland on a private session bus (see kde_global_keys.sh), so it has
WAYLAND_DISPLAY, DISPLAY (XWayland) and the bus. Starts KDE's portal backend and
xdg-desktop-portal, a native Wayland window and Auralis 2000 through XWayland, then checks that:
  - KWin's kglobalaccel lists Auralis 2000's nine shortcuts under the component named after the
    fixed session token, with F10 for Rewind;
  - F10 typed into the compositor (KWin's fake input) while the native window is in front runs
    exactly one rewind, and so does F10 while Auralis 2000's window is in front;
  - after Auralis 2000 is ended and started again, F10 still rewinds.
Rewinds are seen as the player's position over MPRIS (4 s back each, from 30 s).

Usage: kde_global_keys.py WORKDIR PROGRAM FAKE_KEY NATIVE_WINDOW
Writes WORKDIR/result: "ok" or what went wrong. Every process it starts is ended by its PID.
"""

import os
import subprocess
import sys
import time
import wave

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

STEP_SECONDS = 40
# The whole check ends well before kde_global_keys.sh gives up on the session (200 s), so that
# this program always ends what it started.
TOTAL_SECONDS = 150
PORTAL = 'org.freedesktop.portal.Desktop'
KDE_BACKEND = 'org.freedesktop.impl.portal.desktop.kde'
MPRIS = 'org.mpris.MediaPlayer2.Auralis2000'
MPRIS_PATH = '/org/mpris/MediaPlayer2'
PLAYER = 'org.mpris.MediaPlayer2.Player'
COMPONENT = '/component/auralis2000'
# Every slot of the key table, also those without a key, which the typist may bind in KDE's
# settings.
IDS = {'play-pause', 'beginning', 'rewind', 'fast-forward', 'end', 'copy-timestamp',
       'goto-timestamp', 'faster', 'slower', 'goto-time', 'loop-last', 'mark-a', 'mark-b',
       'loop-off', 'next-phrase', 'previous-phrase', 'speech-band', 'noise-reduction',
       'level-voices', 'volume-boost', 'channel-both', 'channel-left', 'channel-right',
       'channel-mono', 'skip-pauses', 'show-list', 'mark-done', 'mark-done-next',
       'next-dictation', 'flag', 'next-flag', 'previous-flag', 'flag-note'}
QT_KEY_F10 = 0x01000039
EVDEV_F10 = 68
START_SECONDS = 30
REWIND_SECONDS = 4
NATIVE_TITLE = 'native-wayland-window'
KDE_BACKEND_PROGRAM = '/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde'
PORTAL_PROGRAM = '/usr/libexec/xdg-desktop-portal'
PYTHON = '/usr/bin/python3'


class Failure(Exception):
    pass


END = time.monotonic() + TOTAL_SECONDS


def wait_for(what, condition, seconds=STEP_SECONDS):
    """Runs the main loop until condition() gives something true, looking again at least every
    50 ms; fails after seconds, or at the end of the whole check."""
    deadline = min(time.monotonic() + seconds, END)
    context = GLib.MainContext.default()
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure('no %s within %d s' % (what, seconds))
        fired = []
        source = GLib.timeout_add(50, lambda: fired.append(True) and False)
        context.iteration(True)
        if not fired:
            GLib.source_remove(source)


class Child:
    """A process of the test with its output lines (stdout and stderr together)."""

    def __init__(self, name, arguments, environment, log_folder):
        self.name = name
        self.lines = []
        self.log = open(os.path.join(log_folder, name + '.log'), 'w', encoding='utf-8')
        self.process = subprocess.Popen(arguments, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        os.set_blocking(self.process.stdout.fileno(), False)
        self.watch = GLib.io_add_watch(self.process.stdout.fileno(),
                                       GLib.IO_IN | GLib.IO_HUP, self.read)
        self.partial = b''

    def read(self, fd, condition):
        data = os.read(fd, 65536) if condition & GLib.IO_IN else b''
        if not data:
            self.watch = None
            return False
        *complete, self.partial = (self.partial + data).split(b'\n')
        for line in complete:
            text = line.decode('utf-8', 'replace')
            self.lines.append(text)
            self.log.write(text + '\n')
        self.log.flush()
        return True

    def said(self, text):
        return text in self.lines

    def running(self):
        return self.process.poll() is None

    def end(self):
        if self.watch is not None:
            GLib.source_remove(self.watch)
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.log.close()


class Session:
    def __init__(self, workdir, program, fake_key, native_window):
        self.workdir = workdir
        self.program = program
        self.fake_key = fake_key
        self.native_window = native_window
        self.children = []
        self.bus = dbus.SessionBus()
        self.seeks = []
        self.bus.add_signal_receiver(lambda position: self.seeks.append(int(position)),
                                     'Seeked', PLAYER, path=MPRIS_PATH)

    def start(self, name, arguments, **environment):
        child = Child(name, arguments, dict(os.environ, **environment), self.workdir)
        self.children.append(child)
        return child

    def end(self):
        for child in reversed(self.children):
            child.end()

    def has_name(self, name):
        return self.bus.name_has_owner(name)

    def started(self, child, what, condition):
        def up():
            if not child.running():
                raise Failure('%s ended early (see %s.log)' % (child.name, child.name))
            return condition()
        return wait_for(what, up)

    def start_portal(self):
        backend = self.start('portal-kde', [KDE_BACKEND_PROGRAM], QT_QPA_PLATFORM='wayland')
        self.started(backend, 'KDE portal backend', lambda: self.has_name(KDE_BACKEND))
        portal = self.start('xdg-desktop-portal', [PORTAL_PROGRAM, '-r'])
        self.started(portal, 'xdg-desktop-portal', lambda: self.has_name(PORTAL))

    def start_native_window(self):
        self.native = self.start('native-window', [PYTHON, self.native_window],
                                 GDK_BACKEND='wayland')
        self.started(self.native, 'native Wayland window', lambda: self.native.said('shown'))

    def start_program(self):
        config = os.path.join(self.workdir, 'auralis-config')
        os.makedirs(config, exist_ok=True)
        # No sound device in the test: the null audio output.
        with open(os.path.join(config, 'Corvane Software.conf'), 'w', encoding='utf-8') as f:
            f.write('[Auralis2000]\nAudio%20Output=null\n')
        recording = os.path.join(self.workdir, 'silence.wav')
        with wave.open(recording, 'wb') as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(8000)
            w.writeframes(b'\0\0' * 8000 * 60)
        self.auralis = self.start(
            'auralis', [self.program, recording], QT_QPA_PLATFORM='xcb',
            XDG_CONFIG_HOME=config, XDG_STATE_HOME=os.path.join(self.workdir, 'auralis-state'),
            XDG_CACHE_HOME=os.path.join(self.workdir, 'auralis-cache'))
        self.started(self.auralis, 'recording loaded in Auralis 2000',
                     lambda: self.has_name(MPRIS) and self.length() > 0)

    def player(self):
        return self.bus.get_object(MPRIS, MPRIS_PATH)

    def length(self):
        metadata = self.player().Get(PLAYER, 'Metadata',
                                     dbus_interface='org.freedesktop.DBus.Properties')
        return int(metadata.get('mpris:length', 0))

    def position(self):
        return int(self.player().Get(PLAYER, 'Position',
                                     dbus_interface='org.freedesktop.DBus.Properties'))

    def shortcuts(self):
        """Auralis 2000's shortcuts in kglobalaccel: id -> active Qt keys; {} while none."""
        accel = self.bus.get_object('org.kde.kglobalaccel', '/kglobalaccel')
        if COMPONENT not in [str(c) for c in accel.allComponents(
                dbus_interface='org.kde.KGlobalAccel')]:
            return {}
        component = self.bus.get_object('org.kde.kglobalaccel', COMPONENT)
        infos = component.allShortcutInfos(dbus_interface='org.kde.kglobalaccel.Component')
        return {str(info[0]): [int(k) for k in info[6]] for info in infos}

    def check_shortcuts(self):
        shortcuts = wait_for('shortcuts of Auralis 2000 in kglobalaccel',
                             lambda: self.shortcuts().get('rewind') == [QT_KEY_F10] and
                             self.shortcuts())
        if set(shortcuts) != IDS:
            raise Failure('kglobalaccel lists %s, not %s' % (sorted(shortcuts), sorted(IDS)))

    def activate(self, caption):
        """Gives the keyboard to the window whose caption starts with caption (KWin script)."""
        script = os.path.join(self.workdir, 'activate.js')
        with open(script, 'w', encoding='utf-8') as f:
            f.write('const clients = workspace.clientList();\n'
                    'for (let i = 0; i < clients.length; ++i)\n'
                    '    if (clients[i].caption.startsWith(%s))\n'
                    '        workspace.activeClient = clients[i];\n' % repr(caption))
        # loadScript is overloaded: the signature picks the one that names the script.
        def call(method, signature='', *arguments):
            return self.bus.call_blocking('org.kde.KWin', '/Scripting', 'org.kde.kwin.Scripting',
                                          method, signature, arguments)
        call('unloadScript', 's', 'auralis-test-activate')
        call('loadScript', 'ss', script, 'auralis-test-activate')
        call('start')

    def x11_active_window(self):
        result = subprocess.run(['xdotool', 'getactivewindow', 'getwindowname'],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        return result.stdout.decode('utf-8', 'replace').strip()

    def rewind_once(self, where):
        """F10 into the compositor: exactly one rewind of REWIND_SECONDS."""
        before = self.position()
        seeks = len(self.seeks)
        result = subprocess.run([self.fake_key, str(EVDEV_F10)], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, check=False)
        if result.returncode != 0:
            raise Failure('fake input refused: %s' % result.stdout.decode().strip())
        wait_for('rewind with %s in front' % where, lambda: len(self.seeks) > seeks)
        expected = before - REWIND_SECONDS * 1000000
        # The position is read again after the Seeked signals that came with the key: a second
        # rewind would have sent its own.
        if self.seeks[seeks:] != [expected] or self.position() != expected:
            raise Failure('F10 with %s in front: seeks %s from %d, expected one to %d' %
                          (where, self.seeks[seeks:], before, expected))

    def end_program(self):
        self.children.remove(self.auralis)
        self.auralis.end()
        wait_for('Auralis 2000 gone from the bus', lambda: not self.has_name(MPRIS))

    def start_at(self, seconds):
        """Starts Auralis 2000 and puts the player at seconds."""
        self.seeks = []
        self.start_program()
        self.check_shortcuts()
        track = self.player().Get(PLAYER, 'Metadata',
                                  dbus_interface='org.freedesktop.DBus.Properties')
        self.player().SetPosition(track['mpris:trackid'], dbus.Int64(seconds * 1000000),
                                  dbus_interface=PLAYER)
        wait_for('position set over MPRIS', lambda: seconds * 1000000 in self.seeks)

    def native_in_front(self):
        focus = self.native.lines.count('focus in')
        self.activate(NATIVE_TITLE)
        wait_for('native window in front',
                 lambda: self.native.lines.count('focus in') > focus and
                 self.native.lines[-1] == 'focus in')

    def run(self):
        self.start_portal()
        self.start_native_window()

        self.start_at(START_SECONDS)
        self.native_in_front()
        self.rewind_once('a native Wayland window')
        self.activate('Auralis 2000')
        wait_for('Auralis 2000 in front',
                 lambda: self.x11_active_window().startswith('Auralis 2000') and
                 self.native.lines[-1] == 'focus out')
        self.rewind_once('Auralis 2000')
        # A straggling second rewind of either key would show here.
        expected = (START_SECONDS - 2 * REWIND_SECONDS) * 1000000
        if self.position() != expected:
            raise Failure('position %d after both keys, expected %d' % (self.position(),
                                                                        expected))
        self.end_program()

        # The next start gets the keys again: the desktop still knows them from the first.
        self.start_at(START_SECONDS)
        self.native_in_front()
        self.rewind_once('a native Wayland window, at the second start,')


def main():
    workdir, program, fake_key, native_window = sys.argv[1:5]
    DBusGMainLoop(set_as_default=True)
    session = Session(workdir, program, fake_key, native_window)
    try:
        session.run()
        result = 'ok'
    except Failure as error:
        result = str(error)
    except Exception as error:  # pylint: disable=broad-except
        result = '%s: %s' % (type(error).__name__, error)
    finally:
        session.end()
    with open(os.path.join(workdir, 'result'), 'w', encoding='utf-8') as f:
        f.write(result + '\n')
    print(result, flush=True)
    return 0 if result == 'ok' else 1


if __name__ == '__main__':
    sys.exit(main())
