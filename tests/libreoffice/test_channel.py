"""The extension's socket module against a fake program, with plain Python (no LibreOffice)."""

import os
import socket
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ["AURALIS_EXTENSION_PYTHONPATH"])
import auralis2000_channel as channel  # noqa: E402
from fake_program import FakeProgram  # noqa: E402


def private_folder(parent, *names, mode=0o700):
    path = os.path.join(parent, *names)
    os.makedirs(path)
    os.chmod(path, mode)
    return path


class SocketPath(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.TemporaryDirectory()
        self.home = os.path.join(self.top.name, "home")
        self.program_cache = os.path.join(self.home, ".cache", "Corvane Software", "Auralis2000")
        self.addCleanup(self.top.cleanup)

    def test_runtime_folder_only_when_private(self):
        runtime = private_folder(self.top.name, "runtime")
        private_folder(self.program_cache)
        shared = private_folder(self.top.name, "shared", mode=0o750)
        link = os.path.join(self.top.name, "link")
        os.symlink(runtime, link)
        rows = {
            "private": (runtime, os.path.join(runtime, "Auralis2000.instance")),
            "group may read": (shared, os.path.join(self.program_cache, "Auralis2000.instance")),
            "a link to a private folder": (link, os.path.join(self.program_cache,
                                                               "Auralis2000.instance")),
            "relative": ("runtime", os.path.join(self.program_cache, "Auralis2000.instance")),
            "missing": (os.path.join(self.top.name, "none"),
                        os.path.join(self.program_cache, "Auralis2000.instance")),
            "unset": (None, os.path.join(self.program_cache, "Auralis2000.instance")),
        }
        for name, (value, expected) in rows.items():
            with self.subTest(name):
                environ = {"HOME": self.home, "XDG_CACHE_HOME": "relative/cache"}
                if value is not None:
                    environ["XDG_RUNTIME_DIR"] = value
                self.assertEqual(channel.socket_path(environ), expected)

    def test_cache_folder_only_when_private(self):
        cache = os.path.join(self.top.name, "cache")
        folder = private_folder(cache, "Corvane Software", "Auralis2000")
        environ = {"HOME": self.home, "XDG_CACHE_HOME": cache}
        self.assertEqual(channel.socket_path(environ), os.path.join(folder, "Auralis2000.instance"))
        os.chmod(folder, 0o755)
        self.assertIsNone(channel.socket_path(environ))
        self.assertEqual(channel.ask("timestamp", "", environ),
                         channel.Reply(False, channel.NO_PRIVATE_FOLDER))


class Ask(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.TemporaryDirectory()
        self.addCleanup(self.top.cleanup)
        self.runtime = private_folder(self.top.name, "runtime")
        self.environ = {"XDG_RUNTIME_DIR": self.runtime, "HOME": self.top.name}

    def test_answers(self):
        program = FakeProgram(self.runtime)
        self.addCleanup(program.stop)
        rows = {
            "handled with a line": (b"handled\n[00:03:12]\n", (True, "[00:03:12]")),
            "handled alone": (b"handled\n", (True, "")),
            "refused": (b"refused\nNo dictation is open.\n", (False, "No dictation is open.")),
            "refused without a reason": (b"refused\n\n", (False, channel.REFUSED)),
            "closed unanswered": (b"", (False, channel.DROPPED)),
            "garbage": (b"what?\n", (False, channel.UNREADABLE_ANSWER)),
            "endless": (b"handled\n" + b"x" * (channel.MAX_ANSWER_BYTES + 10),
                        (False, channel.UNREADABLE_ANSWER)),
        }
        for name, (answer, expected) in rows.items():
            with self.subTest(name):
                program.answers["timestamp"] = answer
                self.assertEqual(channel.ask("timestamp", "", self.environ), expected)

    def test_message_arrives_whole(self):
        program = FakeProgram(self.runtime)
        self.addCleanup(program.stop)
        argument = "12\nGrüße [00:01:02] 😀 #00:01:02-5#"
        self.assertTrue(channel.ask("goto-mark", argument, self.environ).handled)
        self.assertEqual(program.received, [("goto-mark", argument)])

    def test_no_program(self):
        self.assertEqual(channel.ask("flag", "", self.environ),
                         channel.Reply(False, channel.NOT_RUNNING))
        # A socket left behind by a program that ended.
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as left:
            left.bind(os.path.join(self.runtime, "Auralis2000.instance"))
        self.assertEqual(channel.ask("flag", "", self.environ),
                         channel.Reply(False, channel.NOT_RUNNING))

    def test_busy_program(self):
        program = FakeProgram(self.runtime)
        self.addCleanup(program.stop)
        program.silent = True
        saved = channel.TIMEOUT_SECONDS
        channel.TIMEOUT_SECONDS = 0.2
        self.addCleanup(setattr, channel, "TIMEOUT_SECONDS", saved)
        self.assertEqual(channel.ask("command", "play-pause", self.environ),
                         channel.Reply(False, channel.NO_ANSWER % 0.2))


class ParagraphAround(unittest.TestCase):
    def test_long_paragraph_keeps_the_text_at_the_cursor(self):
        paragraph = "".join("[%08d] " % n for n in range(20000))
        for offset in (0, 5, len(paragraph) // 2, len(paragraph) - 3, len(paragraph)):
            with self.subTest(offset=offset):
                at, window = channel.paragraph_around(paragraph, offset)
                self.assertLessEqual(len(window), channel.MAX_TEXT_CODE_POINTS)
                self.assertEqual(window[max(0, at - 30):at + 10],
                                 paragraph[max(0, offset - 30):offset + 10])

    def test_short_paragraph_unchanged(self):
        self.assertEqual(channel.paragraph_around("[00:01:02] Hello", 4), (4, "[00:01:02] Hello"))


if __name__ == "__main__":
    unittest.main()
