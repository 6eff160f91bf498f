"""Headless LibreOffice in a private profile, reached over UNO through a named pipe (no port).

Office(...) starts it with the extension added (unopkg, from the .oxt) or bundled (a folder of
unpacked extensions, as the package installs them), with $HOME, $XDG_RUNTIME_DIR and
$XDG_CACHE_HOME of its own; stop() ends it, and whatever happens it is killed, with its whole
process group, by the time the test ends (including a SIGTERM or the time limit)."""

import os
import signal
import subprocess
import tempfile
import time

import uno

START_SECONDS = 120
# What a test run may take at most; CTest's own limit is a little longer, so this one fires
# first and LibreOffice is ended.
TIME_LIMIT_SECONDS = 270


def _time_limit(signal_number, frame):
    raise TimeoutError("the test took longer than %d seconds" % TIME_LIMIT_SECONDS)


def _terminated(signal_number, frame):
    raise SystemExit("terminated")


def limit_time():
    signal.signal(signal.SIGALRM, _time_limit)
    signal.signal(signal.SIGTERM, _terminated)
    signal.alarm(TIME_LIMIT_SECONDS)


class Office:
    def __init__(self, oxt=None, bundled_folder=None):
        self.folder = tempfile.TemporaryDirectory(prefix="auralis-office-")
        self.process = None
        try:
            self._start(oxt, bundled_folder)
        except BaseException:
            self.stop()
            raise

    def _start(self, oxt, bundled_folder):
        top = self.folder.name
        self.runtime = os.path.join(top, "runtime")
        os.mkdir(self.runtime, 0o700)
        profile = uno.systemPathToFileUrl(os.path.join(top, "profile"))
        self.environ = dict(os.environ, HOME=os.path.join(top, "home"),
                            XDG_RUNTIME_DIR=self.runtime,
                            XDG_CACHE_HOME=os.path.join(top, "cache"),
                            SAL_USE_VCLPLUGIN="svp")
        self.environ.pop("DISPLAY", None)
        self.environ.pop("WAYLAND_DISPLAY", None)
        # The machine's layer of extensions shared by every user is stood in for by a folder of
        # the test's own: LibreOffice run by root would write there.
        options = ["-env:UserInstallation=" + profile,
                   "-env:UNO_SHARED_PACKAGES_CACHE=" +
                   uno.systemPathToFileUrl(os.path.join(top, "shared"))]
        if oxt:
            # unopkg refuses a user's profile to root: the shared layer serves root and anybody
            # else alike.
            subprocess.run(["unopkg", "add", "--shared", *options, oxt], env=self.environ,
                           check=True, timeout=START_SECONDS, stdout=subprocess.DEVNULL)
        if bundled_folder:
            options.append("-env:BUNDLED_EXTENSIONS=" + uno.systemPathToFileUrl(bundled_folder))
        connection = "pipe,name=auralis-test-%d;urp;StarOffice.ComponentContext" % os.getpid()
        self.process = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--nologo", "--norestore", "--nolockcheck",
             "--nodefault", *options, "--accept=" + connection],
            env=self.environ, start_new_session=True, stdout=subprocess.DEVNULL)
        self.context = self._connect("uno:" + connection)
        self.desktop = self.create("com.sun.star.frame.Desktop")

    def _connect(self, url):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + START_SECONDS
        while True:
            try:
                return resolver.resolve(url)
            except Exception:
                if self.process.poll() is not None:
                    raise RuntimeError("soffice ended with %d" % self.process.returncode)
                if time.monotonic() > deadline:
                    raise
                # Nothing to wait on but the pipe appearing.
                time.sleep(0.2)

    def create(self, service):
        return self.context.ServiceManager.createInstanceWithContext(service, self.context)

    def stop(self):
        if self.process is not None:
            if self.process.poll() is None:
                try:
                    self.desktop.terminate()
                    self.process.wait(20)
                except Exception:
                    pass
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
        self.folder.cleanup()
