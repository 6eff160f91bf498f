"""Writer's end of Auralis 2000's instance socket.

One message a connection: a word, a line break, the argument in UTF-8 and a NUL byte. The running
program acts on it, answers "handled" (with at most one line of data) or "refused" and the reason
for the typist, and closes. Plain Python with no UNO, so that it runs outside LibreOffice too.
Blocking: ask() returns within TIMEOUT_SECONDS, or the time given (finding a sentence takes
longer).
"""

import collections
import os
import socket
import stat
import time

TIMEOUT_SECONDS = 5.0
# Finding where a sentence is spoken: the program's aligner reads minutes of the recording.
FIND_SECONDS = 60.0

SOCKET_NAME = "Auralis2000.instance"

# The program drops a message longer than 64 KiB unread; a code point takes at most four bytes in
# UTF-8, and the word and the offset need a few more.
MAX_TEXT_CODE_POINTS = 16 * 1024 - 64
# Of a long paragraph, this much after the cursor goes too: a mark under the cursor runs on past it.
AFTER_CURSOR_CODE_POINTS = 64

# An answer is two short lines; more than this is not an answer of the program.
MAX_ANSWER_BYTES = 64 * 1024

NOT_RUNNING = "Auralis 2000 is not running. Start it, open the dictation and try again."
NO_ANSWER = ("Auralis 2000 did not answer within %d seconds. It may be busy with a dialog "
             "box: close it and try again.")
NO_PRIVATE_FOLDER = ("Auralis 2000 cannot be reached: neither $XDG_RUNTIME_DIR nor its cache "
                     "folder is yours alone.")
DROPPED = "Auralis 2000 did not take the request. It may be closing: start it again."
UNREADABLE_ANSWER = "Auralis 2000 gave an answer that this extension does not understand."
REFUSED = "Auralis 2000 could not do that."

# handled: the program did it, and text is its line of data ("" when it sent none); otherwise
# text tells the typist why nothing was done.
Reply = collections.namedtuple("Reply", "handled text")


def _is_private_folder(path):
    try:
        status = os.lstat(path)
    except OSError:
        return False
    return (stat.S_ISDIR(status.st_mode) and status.st_uid == os.getuid()
            and status.st_mode & 0o077 == 0)


def socket_path(environ=None):
    """The program's socket: in $XDG_RUNTIME_DIR when that is an absolute folder of this user's
    alone, else in the program's cache folder; None when that is not private either (another user
    could then listen in the program's place)."""
    environ = os.environ if environ is None else environ
    runtime = environ.get("XDG_RUNTIME_DIR", "")
    if os.path.isabs(runtime) and _is_private_folder(runtime):
        return os.path.join(runtime, SOCKET_NAME)
    cache = environ.get("XDG_CACHE_HOME", "")
    if not os.path.isabs(cache):
        cache = os.path.join(environ.get("HOME") or os.path.expanduser("~"), ".cache")
    folder = os.path.join(cache, "Corvane Software", "Auralis2000")
    return os.path.join(folder, SOCKET_NAME) if _is_private_folder(folder) else None


def paragraph_around(paragraph, offset):
    """The goto-mark argument's offset and paragraph, cut to what fits in one message: a long
    paragraph keeps the text just before the cursor, where the mark looked for is."""
    start = max(0, offset + AFTER_CURSOR_CODE_POINTS - MAX_TEXT_CODE_POINTS)
    window = paragraph[start:start + MAX_TEXT_CODE_POINTS]
    return offset - start, window


def _encode(word, argument):
    return word.encode("ascii") + b"\n" + argument.encode("utf-8", "replace") + b"\0"


def _read_answer(connection, deadline):
    answer = b""
    while len(answer) <= MAX_ANSWER_BYTES:
        connection.settimeout(max(0.0, deadline - time.monotonic()))
        chunk = connection.recv(4096)
        if not chunk:
            return answer
        answer += chunk
    return None


def _decode(answer):
    if answer == b"":
        return Reply(False, DROPPED)
    if answer is None:
        return Reply(False, UNREADABLE_ANSWER)
    lines = answer.decode("utf-8", "replace").split("\n")
    if lines[0] == "handled":
        return Reply(True, lines[1] if len(lines) > 1 else "")
    if lines[0] == "refused":
        return Reply(False, lines[1].strip() if len(lines) > 1 and lines[1].strip() else REFUSED)
    return Reply(False, UNREADABLE_ANSWER)


def ask(word, argument="", environ=None, timeout=None):
    """Sends one message and returns the program's Reply; a program that is not there, does not
    answer in time or answers garbage gives a Reply that is not handled, with the typist's
    message."""
    path = socket_path(environ)
    if path is None:
        return Reply(False, NO_PRIVATE_FOLDER)
    timeout = TIMEOUT_SECONDS if timeout is None else timeout
    deadline = time.monotonic() + timeout
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.settimeout(timeout)
            connection.connect(path)
            # Not a signal that would end LibreOffice when the program has gone meanwhile.
            connection.sendall(_encode(word, argument), socket.MSG_NOSIGNAL)
            return _decode(_read_answer(connection, deadline))
    except (FileNotFoundError, ConnectionRefusedError):
        return Reply(False, NOT_RUNNING)
    except socket.timeout:
        return Reply(False, NO_ANSWER % timeout)
    except OSError as error:
        return Reply(False, "Auralis 2000 cannot be reached (%s)." % error.strerror)
