"""A stand-in for the running Auralis 2000 on its instance socket: it records each message (word,
argument) and gives the answer set for that word, or none at all. Serves on a thread of its own
until stop()."""

import os
import socket
import threading


class FakeProgram:
    def __init__(self, folder, name="Auralis2000.instance"):
        self.path = os.path.join(folder, name)
        self.received = []
        self.answers = {}
        self.silent = False
        self._server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._server.bind(self.path)
        self._server.listen(8)
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def stop(self):
        self._server.shutdown(socket.SHUT_RDWR)
        self._server.close()
        self._thread.join()
        os.unlink(self.path)

    def _serve(self):
        while True:
            try:
                connection, _ = self._server.accept()
            except OSError:
                return
            with connection:
                message = b""
                while not message.endswith(b"\0"):
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    message += chunk
                word, _, argument = message.rstrip(b"\0").decode("utf-8").partition("\n")
                self.received.append((word, argument))
                if self.silent:
                    connection.recv(1)
                    continue
                try:
                    connection.sendall(self.answers.get(word, b"handled\n"))
                except OSError:
                    pass  # the extension stopped reading an answer too long for it
