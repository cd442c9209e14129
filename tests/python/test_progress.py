"""The progress line of progress=True: only on a terminal, from the first second on, at
most four times a second, erased at the end."""

import io

from vesculan import _progress


class Terminal(io.StringIO):
    def __init__(self, is_terminal):
        super().__init__()
        self._is_terminal = is_terminal

    def isatty(self):
        return self._is_terminal


def test_progress_line_on_a_terminal(monkeypatch):
    now = [100.0]
    monkeypatch.setattr(_progress.time, "monotonic", lambda: now[0])
    terminal = Terminal(True)
    display = _progress.TerminalProgress(terminal)
    for elapsed, share in [(0.5, 0.1), (1.2, 0.25), (1.3, 0.3), (1.5, 0.5), (2.0, 1.0)]:
        now[0] = 100.0 + elapsed
        display(share)
    display.finish()
    shown = ("\rvesculan:  25% counted" "\rvesculan:  50% counted" "\rvesculan: 100% counted")
    assert terminal.getvalue() == shown + "\r" + " " * 22 + "\r"


def test_nothing_is_written_elsewhere(monkeypatch):
    monkeypatch.setattr(_progress.time, "monotonic", iter([0.0, 5.0]).__next__)
    stream = Terminal(False)
    display = _progress.TerminalProgress(stream)
    display(0.5)
    display.finish()
    assert stream.getvalue() == ""
