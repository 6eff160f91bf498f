"""The extension in headless LibreOffice Writer, against a fake Auralis 2000 and then the program
itself: each command is dispatched as the menu, toolbar and keys dispatch it, with the view
cursor placed in a document, and the test checks what reached the program and what the document
holds afterwards.

In a row's document, "\n" separates paragraphs, and "|" marks the view cursor (two marks: a
selection); the marks are not part of the text."""

import os
import subprocess
import sys
import tempfile
import time
import unittest
import wave
from xml.etree import ElementTree

import uno
from com.sun.star.text.ControlCharacter import PARAGRAPH_BREAK

from fake_program import FakeProgram
from media_controls import MediaControls, PrivateBus, wait_for
from office import Office, limit_time

OXT = os.environ["AURALIS_OXT"]
BUNDLED_FOLDER = os.environ["AURALIS_BUNDLED_FOLDER"]
PROGRAM = os.environ["AURALIS_PROGRAM"]

sys.path.insert(0, os.path.join(BUNDLED_FOLDER, "auralis2000", "python", "pythonpath"))
import auralis2000_channel as channel  # noqa: E402
PROTOCOL = "vnd.auralis2000:"

TIMESTAMP = {"timestamp": b"handled\n[00:03:12]\n"}
FLAG = {"flag": b"handled\n00:03:12\n"}
REFUSED = b"refused\nNo dictation is open.\n"

# name: (command, document, the program's answers or None for no program, what the program
# receives, the document afterwards or None for unchanged)
ROWS = {
    "timestamp at the cursor": (
        "InsertTimestamp", "Hello |world.", TIMESTAMP, [("timestamp", "")],
        "Hello [00:03:12]world."),
    "timestamp over a selection": (
        "InsertTimestamp", "Hello |big| world.", TIMESTAMP, [("timestamp", "")],
        "Hello [00:03:12] world."),
    "flag at the cursor": (
        "Flag", "Say |again.", FLAG, [("flag", "")], "Say [?? 00:03:12]again."),
    "timestamp refused": (
        "InsertTimestamp", "Hello |world.", {"timestamp": REFUSED}, [("timestamp", "")], None),
    "flag with the selection as its note": (
        "Flag", "Met Mr |Kowal\nsky| today.", FLAG, [("flag", "Kowal sky")],
        "Met Mr Kowal\nsky[?? 00:03:12] today."),
    "flag refused": ("Flag", "Say |again.", {"flag": REFUSED}, [("flag", "")], None),
    "timestamp without the program": ("InsertTimestamp", "Hello |world.", None, [], None),
    "flag without the program": ("Flag", "Say |again.", None, [], None),
    "go to: cursor inside a mark": (
        "GoToTimestamp", "[00:0|1:02] Hello there.", {},
        [("goto-mark", "5\n[00:01:02] Hello there.")], None),
    "go to: after the second of two marks": (
        "GoToTimestamp", "[00:01:02] One. [00:02:03] Two |words.", {},
        [("goto-mark", "31\n[00:01:02] One. [00:02:03] Two words.")], None),
    "go to: three kinds of mark arrive intact": (
        "GoToTimestamp", "[00:01:02] a 00:01:02 b #00:01:02-5# |c", {},
        [("goto-mark", "37\n[00:01:02] a 00:01:02 b #00:01:02-5# c")], None),
    "go to: only the cursor's paragraph": (
        "GoToTimestamp", "First [00:00:01] one.\n[00:01:02] Second |one.\nThird.", {},
        [("goto-mark", "18\n[00:01:02] Second one.")], None),
    "go to: offset in code points": (
        "GoToTimestamp", "\U0001F600 [00:01:02] x|y", {},
        [("goto-mark", "14\n\U0001F600 [00:01:02] xy")], None),
    "go to refused": (
        "GoToTimestamp", "No |mark.", {"goto-mark": b"refused\nThere is no time mark here.\n"},
        [("goto-mark", "3\nNo mark.")], None),
    "play from the sentence under the cursor": (
        "PlayFromCursor", "First sentence here. Second one |is this. Third.", {},
        [("play-from", "Second one is this.")], None),
    "play from a sentence's start": (
        "PlayFromCursor", "[00:01:02] Hello there. |More text here.", {},
        [("play-from", "More text here.")], None),
    "play from: not in a sentence": ("PlayFromCursor", "One.\n|\nTwo.", {}, [], None),
}
ROWS.update({
    "transport " + command: (command, "Text.|", {}, [("command", action)], None)
    for command, action in [("PlayPause", "play-pause"), ("Rewind", "rewind"),
                            ("FastForward", "fast-forward"), ("Beginning", "beginning"),
                            ("Faster", "faster"), ("Slower", "slower")]
})

# The default keys: (key code, modifiers) as css.awt.KeyEvent gives them, Ctrl+Alt+Shift each.
SHIFT_MOD1_MOD2 = 1 | 2 | 4


def key(code_name):
    return uno.getConstantByName("com.sun.star.awt.Key." + code_name)


KEYS = {"InsertTimestamp": "T", "GoToTimestamp": "G", "PlayFromCursor": "S", "Flag": "F",
        "PlayPause": "K", "Rewind": "J", "FastForward": "L", "Beginning": "H",
        "Faster": "POINT", "Slower": "COMMA"}


# LibreOffice's own configuration, where Writer's default keys are.
LIBREOFFICE_DEFAULTS = "/usr/lib/libreoffice/share/registry/main.xcd"
OOR = "http://openoffice.org/2001/registry"
OOR_NAME = "{%s}name" % OOR
WRITER_MODULES = ("com.sun.star.text.TextDocument",)


def key_names(configuration):
    """The names of the keys (like "T_SHIFT_MOD1_MOD2") that a configuration file gives Writer
    (com.sun.star.text.TextDocument) or every module (Global)."""
    names = []
    tree = ElementTree.parse(configuration)
    for data in tree.iter("{%s}component-data" % OOR):
        if data.get(OOR_NAME) != "Accelerators":
            continue
        for keys in data.findall("node[@oor:name='PrimaryKeys']", {"oor": OOR}):
            for node in keys:
                holders = [node] if node.get(OOR_NAME) == "Global" else [
                    module for module in node if module.get(OOR_NAME) in WRITER_MODULES]
                names += [key.get(OOR_NAME) for holder in holders for key in holder]
    return names


def write(document, marked):
    """Fills document with marked's paragraphs and places the view cursor at its marks."""
    text = document.getText()
    text.setString("")
    cursor = text.createTextCursor()
    paragraphs = marked.split("\n")
    for index, paragraph in enumerate(paragraphs):
        if index:
            text.insertControlCharacter(cursor, PARAGRAPH_BREAK, False)
        text.insertString(cursor, paragraph, False)
    search = document.createSearchDescriptor()
    search.setSearchString("|")
    marks = document.findAll(search)
    ranges = [marks.getByIndex(i) for i in range(marks.getCount())]
    view_cursor = document.getCurrentController().getViewCursor()
    view_cursor.gotoRange(ranges[0].getStart(), False)
    if len(ranges) > 1:
        view_cursor.gotoRange(ranges[1].getEnd(), True)
    for found in reversed(ranges):
        found.setString("")


class WithExtension(unittest.TestCase):
    office = None

    @classmethod
    def setUpClass(cls):
        cls.office = Office(oxt=OXT)

    @classmethod
    def tearDownClass(cls):
        cls.office.stop()

    def setUp(self):
        self.document = self.office.desktop.loadComponentFromURL(
            "private:factory/swriter", "_blank", 0, ())
        self.addCleanup(self.document.close, True)
        self.frame = self.document.getCurrentController().getFrame()
        self.dispatcher = self.office.create("com.sun.star.frame.DispatchHelper")

    def run_command(self, command):
        self.dispatcher.executeDispatch(self.frame, PROTOCOL + command, "", 0, ())

    def test_commands(self):
        for name, (command, marked, answers, received, after) in ROWS.items():
            with self.subTest(name):
                program = None
                if answers is not None:
                    program = FakeProgram(self.office.runtime)
                    program.answers.update(answers)
                try:
                    write(self.document, marked)
                    self.run_command(command)
                finally:
                    if program:
                        program.stop()
                self.assertEqual(program.received if program else [], received)
                unchanged = marked.replace("|", "")
                self.assertEqual(self.document.getText().getString(),
                                 unchanged if after is None else after)

    def test_menu_toolbar_and_keys_reach_the_handler(self):
        """Every URL the menu, the toolbar and the keys of Writer dispatch is one the extension
        takes, and every command has its key."""
        provider = self.office.create("com.sun.star.configuration.ConfigurationProvider")
        path = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
        path.Name = "nodepath"
        path.Value = "/org.openoffice.Office.Addons/AddonUI"
        addons = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationAccess", (path,))
        menu = addons.getByName("OfficeMenuBar").getByName("com.corvane.auralis2000.menu")
        self.assertEqual(menu.getPropertyValue("Title"), "~Auralis 2000")
        items = menu.getByName("Submenu")
        toolbar = addons.getByName("OfficeToolBar").getByName("com.corvane.auralis2000.toolbar")
        commands = set(KEYS)
        for container in (items, toolbar):
            urls = [container.getByName(name).getPropertyValue("URL")
                    for name in sorted(container.getElementNames())]
            urls = [url for url in urls if url != "private:separator"]
            self.assertEqual({url[len(PROTOCOL):] for url in urls}, commands)

        transformer = self.office.create("com.sun.star.util.URLTransformer")
        supplier = self.office.create("com.sun.star.ui.ModuleUIConfigurationManagerSupplier")
        shortcuts = supplier.getUIConfigurationManager(
            "com.sun.star.text.TextDocument").getShortCutManager()
        keys = {}
        for event in shortcuts.getAllKeyEvents():
            keys.setdefault(shortcuts.getCommandByKeyEvent(event), []).append(
                (event.KeyCode, event.Modifiers))
        for command, letter in KEYS.items():
            with self.subTest(command):
                url = uno.createUnoStruct("com.sun.star.util.URL")
                url.Complete = PROTOCOL + command
                _, url = transformer.parseStrict(url)
                self.assertIsNotNone(self.frame.queryDispatch(url, "", 0))
                self.assertEqual(keys.get(PROTOCOL + command), [(key(letter), SHIFT_MOD1_MOD2)])


    def start_program(self, home, recording, settings=None):
        """Runs Auralis 2000 on recording until the test ends, with home as its home folder, the
        settings given (lines of its settings file) and a session bus of its own; returns the
        bus once the program answers for the loaded file."""
        config = os.path.join(home, "config")
        if settings is not None:
            os.makedirs(config)
            with open(os.path.join(config, "Corvane Software.conf"), "w") as file:
                file.write("[Auralis2000]\n" + settings)
        bus = PrivateBus()
        self.addCleanup(bus.stop)
        environ = dict(self.office.environ, HOME=home, QT_QPA_PLATFORM="offscreen",
                       XDG_CONFIG_HOME=config, XDG_STATE_HOME=os.path.join(home, "state"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"),
                       DBUS_SESSION_BUS_ADDRESS=bus.address)
        program = subprocess.Popen([PROGRAM, recording], env=environ,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end, program)
        self.assertTrue(wait_until_loaded(environ), "Auralis 2000 did not open the recording")
        return bus

    def test_with_the_program(self):
        """The same commands against Auralis 2000 itself, with a silent recording open."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        recording = os.path.join(folder.name, "memo.wav")
        with wave.open(recording, "wb") as memo:
            memo.setnchannels(1)
            memo.setsampwidth(2)
            memo.setframerate(8000)
            memo.writeframes(bytes(2 * 8000 * 20))
        self.start_program(folder.name, recording)
        rows = [
            ("InsertTimestamp", "Start |here.", "Start [00:00:00]here."),
            ("GoToTimestamp", "No |mark.", "No mark."),
            ("Flag", "Then |flag.", "Then [?? 00:00:00]flag."),
        ]
        for command, marked, after in rows:
            with self.subTest(command=command, text=marked):
                write(self.document, marked)
                self.run_command(command)
                self.assertEqual(self.document.getText().getString(), after)

    def test_play_from_cursor_with_the_program(self):
        """Writer, the program and its aligner together: the sentence under the cursor is found in
        a recording of three read sentences, and the player plays from its start; a sentence not
        spoken there leaves the player where it was. The player is seen as the desktop's media
        controls see it."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        recording = os.path.join(folder.name, "reading.wav")
        starts = join_clips(recording, READINGS)
        controls = MediaControls(self.start_program(
            folder.name, recording, "Audio%20Output=null\nResume=0\n"))
        # Within the second reading, away from every start: a player that does not move, or moves
        # to the wrong sentence, is told apart from one that found the right one.
        parked = (starts[1] + starts[2]) / 2
        for name, (marked, reading) in PLAY_FROM_ROWS.items():
            with self.subTest(name):
                controls.pause()
                controls.set_position(parked)
                self.assertEqual(wait_for(controls.status, "Paused".__eq__), "Paused")
                write(self.document, marked)
                self.run_command("PlayFromCursor")
                if reading is None:
                    self.assertEqual(controls.status(), "Paused")
                    self.assertAlmostEqual(controls.position(), parked, delta=0.1)
                    continue
                self.assertEqual(wait_for(controls.status, "Playing".__eq__), "Playing")
                position = controls.position()
                # Playing on from the start while the answer comes back.
                self.assertGreaterEqual(position, starts[reading] - 0.5)
                self.assertLess(position, starts[reading] + 1.5)


# Read sentences of Debian's pocketsphinx-testdata, and what a typist types for them.
READINGS = [
    ("sense_and_sensibility_01_austen_64kb-0880.wav", "He was not an ill-disposed young man."),
    ("sense_and_sensibility_01_austen_64kb-0890.wav",
     "Unless to be rather cold-hearted and rather selfish, is to be ill-disposed."),
    ("sense_and_sensibility_01_austen_64kb-0930.wav", "He might even have been made amiable himself."),
]
READINGS_FOLDER = "/usr/share/pocketsphinx/test/data/librivox"

# name: (the document, the reading that Play from Cursor plays from, or None when it refuses)
PLAY_FROM_ROWS = {
    "the second of two typed sentences": (
        READINGS[0][1] + " " + READINGS[1][1].replace("rather s", "rather |s", 1), 1),
    "the first sentence": (READINGS[0][1].replace("ill-", "|ill-", 1), 0),
    "the last sentence": (READINGS[2][1].replace("made", "|made", 1), 2),
    "a sentence never spoken": ("The weather in Paris is |fine today.", None),
}


def join_clips(path, clips):
    """Writes the clips one after another with a second of silence after each; returns where each
    starts, in seconds."""
    starts = []
    with wave.open(path, "wb") as joined:
        position = 0.0
        for index, (name, _) in enumerate(clips):
            with wave.open(os.path.join(READINGS_FOLDER, name), "rb") as clip:
                if index == 0:
                    joined.setparams(clip.getparams())
                rate = clip.getframerate()
                frames = clip.readframes(clip.getnframes())
                starts.append(position)
                joined.writeframes(frames + bytes(clip.getsampwidth() * clip.getnchannels() * rate))
                position += clip.getnframes() / rate + 1
    return starts


def end(program):
    program.terminate()
    try:
        program.wait(20)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()


def wait_until_loaded(environ):
    """Whether the program answers for a loaded file within the start-up time."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if channel.ask("timestamp", "", environ).handled:
            return True
        # Nothing to wait on from here but the program's answer.
        time.sleep(0.2)
    return False


class DefaultKeys(unittest.TestCase):
    def test_writer_leaves_our_keys_free(self):
        """No key of ours is one of Writer's own or a global one: the extension's keys would
        silently take their place."""
        ours = set(key_names(os.path.join(BUNDLED_FOLDER, "auralis2000", "Accelerators.xcu")))
        self.assertEqual(len(ours), len(KEYS))
        self.assertTrue(os.path.exists(LIBREOFFICE_DEFAULTS))
        self.assertEqual(ours & set(key_names(LIBREOFFICE_DEFAULTS)), set())


class Bundled(unittest.TestCase):
    """The unpacked folder that the package installs among LibreOffice's bundled extensions."""

    def test_taken_up_from_the_bundled_folder(self):
        office = Office(bundled_folder=BUNDLED_FOLDER)
        self.addCleanup(office.stop)
        document = office.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, ())
        self.addCleanup(document.close, True)
        program = FakeProgram(office.runtime)
        self.addCleanup(program.stop)
        program.answers.update(TIMESTAMP)
        write(document, "Hello |world.")
        office.create("com.sun.star.frame.DispatchHelper").executeDispatch(
            document.getCurrentController().getFrame(), PROTOCOL + "InsertTimestamp", "", 0, ())
        self.assertEqual(document.getText().getString(), "Hello [00:03:12]world.")


if __name__ == "__main__":
    limit_time()
    unittest.main()
