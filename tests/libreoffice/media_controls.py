"""Auralis 2000 as the desktop's media controls see it (MPRIS: org.mpris.MediaPlayer2.Player), on
a session bus of the test's own.

PrivateBus runs a dbus-daemon with the tests' bus configuration ($AURALIS_BUS_CONFIG: no service
folders, so nothing installed on the machine starts on it); a program started with
DBUS_SESSION_BUS_ADDRESS=bus.address registers there and never on a user's bus. MediaControls
reads the player's properties when asked, as a desktop's client does: whatever changes them
arrives later, so a test polls them up to a deadline (wait_for)."""

import os
import subprocess
import time

import dbus

SERVICE = "org.mpris.MediaPlayer2.Auralis2000"
OBJECT_PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"
MICROSECONDS_PER_SECOND = 1_000_000
WAIT_SECONDS = 20


class PrivateBus:
    def __init__(self):
        self.process = subprocess.Popen(
            ["dbus-daemon", "--config-file=" + os.environ["AURALIS_BUS_CONFIG"],
             "--print-address", "--nofork"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()
        self.connection = None
        try:
            if not self.address:
                raise RuntimeError("dbus-daemon ended with %s" % self.process.wait())
            self.connection = dbus.bus.BusConnection(self.address)
        except BaseException:
            self.stop()
            raise

    def stop(self):
        if self.connection is not None:
            self.connection.close()
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()


def wait_for(read, accept, seconds=WAIT_SECONDS):
    """Reads until accept(value) holds or the time is up; returns the last value read, for the
    test to check and show."""
    deadline = time.monotonic() + seconds
    while True:
        value = read()
        if accept(value) or time.monotonic() > deadline:
            return value
        # A property is only read on demand: nothing to wait on but the next reading.
        time.sleep(0.05)


class MediaControls:
    """The program's player object, once the program has taken its name on the bus (raises
    RuntimeError when it does not within the wait)."""

    def __init__(self, bus):
        connection = bus.connection
        if not wait_for(lambda: connection.name_has_owner(SERVICE), bool):
            raise RuntimeError("Auralis 2000 did not take %s on the bus" % SERVICE)
        player = connection.get_object(SERVICE, OBJECT_PATH, introspect=False)
        self._player = dbus.Interface(player, PLAYER)
        self._properties = dbus.Interface(player, PROPERTIES)

    def _get(self, name):
        return self._properties.Get(PLAYER, name)

    def position(self):
        """In seconds."""
        return int(self._get("Position")) / MICROSECONDS_PER_SECOND

    def status(self):
        """One of "Playing", "Paused" and "Stopped"."""
        return str(self._get("PlaybackStatus"))

    def pause(self):
        self._player.Pause()

    def set_position(self, seconds):
        """Goes to seconds in the loaded file."""
        track = dbus.ObjectPath(self._get("Metadata")["mpris:trackid"])
        self._player.SetPosition(track, dbus.Int64(round(seconds * MICROSECONDS_PER_SECOND)))
