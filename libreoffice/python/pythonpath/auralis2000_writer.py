"""What each command reads from a Writer document and writes into it, and what it asks the
program. Runs on LibreOffice's main thread (a dispatch); each command blocks until the program has
answered or the channel has given up. Errors come back as the text for the typist; nothing is
written into the document unless the program handled the request.
"""

import auralis2000_channel as channel

NO_TEXT_CURSOR = "Place the cursor in the text first."
NO_SENTENCE = "The cursor is not in a sentence."
NOT_WRITABLE = "The text cannot be changed here."
# A note says what is unclear: a line of a cue, not a paragraph.
MAX_NOTE_CODE_POINTS = 200

# The transport commands and the program's action ids they run.
TRANSPORT = {
    "PlayPause": "play-pause",
    "Rewind": "rewind",
    "FastForward": "fast-forward",
    "Beginning": "beginning",
    "Faster": "faster",
    "Slower": "slower",
}


class TypistMessage(Exception):
    """Nothing was done; str() tells the typist why."""


def _text_cursor_at_view_cursor(controller):
    try:
        view_cursor = controller.getViewCursor()
        return view_cursor.getText().createTextCursorByRange(view_cursor.getStart())
    except Exception:
        raise TypistMessage(NO_TEXT_CURSOR)


def _asked(word, argument="", timeout=None):
    reply = channel.ask(word, argument, timeout=timeout)
    if not reply.handled:
        raise TypistMessage(reply.text)
    return reply.text


def _asked_for_line(word, argument=""):
    line = _asked(word, argument)
    if not line:
        raise TypistMessage(channel.UNREADABLE_ANSWER)
    return line


def _insert(controller, text):
    """Types text at the view cursor, in place of a selection, and leaves the cursor after it."""
    try:
        view_cursor = controller.getViewCursor()
        view_cursor.getText().insertString(view_cursor, text, True)
        view_cursor.collapseToEnd()
    except Exception:
        raise TypistMessage(NOT_WRITABLE)


def insert_timestamp(controller):
    _insert(controller, _asked_for_line("timestamp"))


def go_to_timestamp(controller):
    cursor = _text_cursor_at_view_cursor(controller)
    cursor.gotoStartOfParagraph(True)
    offset = len(cursor.getString())
    cursor.collapseToStart()
    cursor.gotoEndOfParagraph(True)
    offset, paragraph = channel.paragraph_around(cursor.getString(), offset)
    _asked("goto-mark", "%d\n%s" % (offset, paragraph))


def play_from_cursor(controller):
    cursor = _text_cursor_at_view_cursor(controller)
    cursor.gotoStartOfSentence(False)
    cursor.gotoEndOfSentence(True)
    sentence = cursor.getString().strip()
    if not sentence:
        raise TypistMessage(NO_SENTENCE)
    _asked("play-from", sentence[:channel.MAX_TEXT_CODE_POINTS], channel.FIND_SECONDS)


def _selected_note(controller):
    """The selection's words on one line, as a flag's note; empty when nothing is selected."""
    try:
        words = controller.getViewCursor().getString().split()
    except Exception:
        raise TypistMessage(NO_TEXT_CURSOR)
    return " ".join(words)[:MAX_NOTE_CODE_POINTS]


def flag(controller):
    """A selection (the words typed for what was heard, say) becomes the flag's note and stays;
    the blank goes after it."""
    stamp = _asked_for_line("flag", _selected_note(controller))
    try:
        controller.getViewCursor().collapseToEnd()
    except Exception:
        raise TypistMessage(NOT_WRITABLE)
    _insert(controller, "[?? %s]" % stamp)


def transport(action):
    _asked("command", TRANSPORT[action])


COMMANDS = {
    "InsertTimestamp": insert_timestamp,
    "GoToTimestamp": go_to_timestamp,
    "PlayFromCursor": play_from_cursor,
    "Flag": flag,
}
COMMANDS.update({name: lambda controller, name=name: transport(name) for name in TRANSPORT})


def run(command, controller):
    """Runs a command of the protocol's (a key of COMMANDS) on the Writer view of controller;
    returns None when done, else the text for the typist."""
    try:
        COMMANDS[command](controller)
    except TypistMessage as message:
        return str(message)
    return None
