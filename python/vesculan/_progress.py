"""A one-line progress display on standard error, for long counts at a terminal."""

import sys
import time


class TerminalProgress:
    """Shows the share done as ``vesculan: 42% counted`` on standard error.

    Nothing is written unless standard error is a terminal; the line appears once the
    count has run for a second, is refreshed at most four times a second, and is erased by
    ``finish``.
    """

    def __init__(self, stream=None):
        self._stream = stream if stream is not None else sys.stderr
        self._enabled = bool(getattr(self._stream, "isatty", lambda: False)())
        self._start = time.monotonic()
        self._last_shown = None
        self._shown_length = 0

    def __call__(self, share):
        if not self._enabled:
            return
        now = time.monotonic()
        if now - self._start < 1.0:
            return
        if self._last_shown is not None and now - self._last_shown < 0.25:
            return
        self._last_shown = now
        text = "vesculan: %3d%% counted" % int(100 * min(max(share, 0.0), 1.0))
        self._stream.write("\r" + text.ljust(self._shown_length))
        self._stream.flush()
        self._shown_length = len(text)

    def finish(self):
        if self._enabled and self._shown_length:
            self._stream.write("\r" + " " * self._shown_length + "\r")
            self._stream.flush()
            self._shown_length = 0
