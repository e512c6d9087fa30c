"""The terminal player on a pseudo-terminal whose other side is this test, in the terminal's place:
it reads what the player draws, answers the player's queries as a terminal that knows the
progressive keyboard protocol would (or as one that does not), types keys, pauses and pastes. A
small job-control shell of its own starts the player, as a user's shell would.

usage: pty_test.py PLAYER [unittest arguments]"""

import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import pyte

PLAYER = None
# Generous: the machine is shared; nothing here is a speed check.
WAIT_SECONDS = float(os.environ.get("WAIT_SECONDS", 60))
ROWS, COLUMNS = 30, 80
ENVIRONMENT = {"TERM": "xterm", "LC_ALL": "C", "NO_COLOR": "1"}
SHELL_IGNORES = (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP, signal.SIGINT, signal.SIGQUIT)

# Replies of a terminal, and keys as the keyboard protocol reports them.
KEYBOARD_FLAGS = b"\x1b[?0u"
ATTRIBUTES = b"\x1b[?62;22c"


def protocol_key(code, modifiers=1, event=1):
    return b"\x1b[%d;%d:%du" % (code, modifiers, event)


def pressed(code, modifiers=1):
    """A press and a release of the key."""
    return protocol_key(code, modifiers) + protocol_key(code, modifiers, 3)


ENTER, X, UP, Q = pressed(13), ord("x"), b"\x1b[1;1:1A\x1b[1;1:3A", pressed(ord("q"))
CTRL_Z = pressed(ord("z"), 5)

# The numbers of poll and ppoll, to see when the player waits for keys without a time-out.
POLLS = {"x86_64": (7, 271), "aarch64": (None, 73)}


class Screen:
    """What the terminal shows of the player's output: the characters, the alternate screen and
    the cursor, the keyboard protocol's modes and the queries, in the order they came."""

    def __init__(self):
        self.cells = [[" "] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0
        self.alternate, self.cursor = False, True
        self.flags = []  # the keyboard protocol's stack of modes
        self.log = []  # mode changes and queries
        self.rest = b""

    def feed(self, data):
        data, self.rest = self.rest + data, b""
        at = 0
        while at < len(data):
            byte = data[at]
            if byte == 0x1B:
                if at + 1 == len(data):
                    break
                if data[at + 1] != ord("["):
                    # Esc, intermediates, a final byte (a character set, say), or Esc and one byte
                    end = at + 1
                    while end < len(data) and 0x20 <= data[end] <= 0x2F:
                        end += 1
                    if end == len(data):
                        break
                    at = end + 1
                    continue
                end = at + 2
                while end < len(data) and not 0x40 <= data[end] <= 0x7E:
                    end += 1
                if end == len(data):
                    break
                self.control(data[at + 2:end].decode("latin-1"), chr(data[end]))
                at = end + 1
                continue
            if byte == 0x0D:
                self.column = 0
            elif byte == 0x0A:
                self.row = min(self.row + 1, ROWS - 1)
            elif byte >= 0x20:
                self.cells[self.row][min(self.column, COLUMNS - 1)] = chr(byte)
                self.column += 1
            at += 1
        self.rest = data[at:]

    def control(self, parameters, final):
        numbers = [int(n) if n.isdigit() else 0 for n in parameters.lstrip("?<>=").split(";")]
        if final == "H":
            self.row = min(max(numbers[0], 1), ROWS) - 1
            self.column = max(numbers[1] if len(numbers) > 1 else 1, 1) - 1
        elif final == "J" and numbers[0] == 2:
            self.cells = [[" "] * COLUMNS for _ in range(ROWS)]
        elif final in "hl" and parameters.startswith("?"):
            for n in numbers:
                if n == 1049:
                    self.alternate = final == "h"
                    self.log.append("alternate screen " + ("on" if self.alternate else "off"))
                elif n == 25:
                    self.cursor = final == "h"
        elif final == "u":
            if parameters == "?":
                self.log.append("keyboard query")
            elif parameters.startswith(">"):
                self.flags.append(numbers[0])
                self.log.append("key reports on")
            elif parameters.startswith("<"):
                del self.flags[-max(numbers[0], 1):]
                self.log.append("key reports off")
        elif final == "c" and parameters in ("", "0"):
            self.log.append("attributes query")

    def rows(self):
        """The console's 20 rows inside the frame, trailing spaces dropped."""
        for top, cells in enumerate(self.cells):
            line = "".join(cells)
            left = line.find("+" + "-" * 30 + "+")
            if left >= 0:
                return ["".join(r[left + 1:left + 31]).rstrip() for r in self.cells[top + 1:top + 21]]
        return []


class Player:
    """The player in a pseudo-terminal, started by a shell with job control."""

    def __init__(self, test, knows_protocol, environment=None, answer_delay=0.0, arguments=(), output=None):
        """output: a file descriptor for the player's standard output in place of the terminal."""
        self.arguments = list(arguments)
        self.output_fd = output
        self.test = test
        self.knows_protocol = knows_protocol
        self.environment = dict(ENVIRONMENT, **(environment or {}))
        if "XDG_STATE_HOME" not in self.environment:  # a new game, kept apart from the user's own
            self.state = tempfile.mkdtemp(prefix="tolvane-state.")
            test.addCleanup(shutil.rmtree, self.state, True)
            self.environment["XDG_STATE_HOME"] = self.state
        self.answer_delay = answer_delay
        self.due = []  # answers to type, each at its time
        self.output = b""  # all the player has written
        self.answering = False
        self.answered = 0  # of the queries in the screen's log
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.set_blocking(self.master, False)
        self.screen = Screen()
        self.typing = b""
        self.pid = self.status = self.writer = None
        self.stopped = self.closed = False
        reports, self.reports_in = os.pipe()
        commands, self.commands_out = os.pipe()
        self.shell = os.fork()
        if self.shell == 0:
            try:
                os.close(self.master)
                self.run_shell(self.reports_in, commands)
            finally:
                os._exit(1)
        os.close(self.reports_in)
        os.close(commands)
        self.reports = reports
        self.pending_reports = b""
        self.wait(lambda: self.pid is not None, "the shell did not start the player")

    def run_shell(self, reports, commands):
        os.setsid()
        fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
        for sig in SHELL_IGNORES:
            signal.signal(sig, signal.SIG_IGN)
        pid = os.fork()
        if pid == 0:
            os.setpgid(0, 0)
            os.tcsetpgrp(self.slave, os.getpgrp())
            for sig in SHELL_IGNORES:
                signal.signal(sig, signal.SIG_DFL)
            for fd in (0, 1, 2):
                os.dup2(self.slave, fd)
            if self.output_fd is not None:
                os.dup2(self.output_fd, 1)
                signal.signal(signal.SIGPIPE, signal.SIG_IGN)  # a closed pipe is then a write error
            os.execve(PLAYER, [PLAYER] + self.arguments, dict(os.environ, **self.environment))
        try:
            os.setpgid(pid, pid)
        except OSError:
            pass  # the player has done it already
        os.tcsetpgrp(self.slave, pid)
        os.write(reports, b"started %d\n" % pid)
        while True:
            _, status = os.waitpid(pid, os.WUNTRACED)
            if os.WIFSTOPPED(status):
                os.tcsetpgrp(self.slave, os.getpgrp())
                os.write(reports, b"stopped\n")
                os.read(commands, 1)
                os.tcsetpgrp(self.slave, pid)
                os.killpg(pid, signal.SIGCONT)
            else:
                os.write(reports, b"exit %d\n" % os.waitstatus_to_exitcode(status))
                os._exit(0)

    def close(self):
        if self.closed:
            return
        self.closed = True
        if self.status is None and self.pid is not None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except OSError:
                pass
        os.waitpid(self.shell, 0)
        if self.writer is not None:
            os.kill(self.writer, signal.SIGKILL)  # blocked for good once nobody reads the terminal
            os.waitpid(self.writer, 0)
        for fd in (self.master, self.slave, self.reports, self.commands_out):
            os.close(fd)

    def step(self, timeout):
        writing = [self.master] if self.typing else []
        readable, writable, _ = select.select([self.master, self.reports], writing, [], timeout)
        if self.master in readable:
            try:
                data = os.read(self.master, 65536)
                self.output += data
                self.screen.feed(data)
            except BlockingIOError:
                pass
            self.answer_queries()
        while self.due and self.due[0][0] <= time.monotonic():
            self.type(self.due.pop(0)[1])
        if self.reports in readable:
            self.pending_reports += os.read(self.reports, 4096)
            *lines, self.pending_reports = self.pending_reports.split(b"\n")
            for line in lines:
                what, _, number = line.decode().partition(" ")
                if what == "started":
                    self.pid = int(number)
                elif what == "stopped":
                    self.stopped = True
                elif what == "exit":
                    self.status = int(number)
                    self.typing = b""  # nobody reads it any more
        if writable and self.typing:
            try:
                self.typing = self.typing[os.write(self.master, self.typing[:4096]):]
            except BlockingIOError:
                pass

    def wait(self, condition, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while not condition():
            if time.monotonic() > deadline:
                self.test.fail(f"{what}\nrows: {self.screen.rows()}\nlog: {self.screen.log}")
            self.step(0.02)

    def type(self, data):
        self.typing += data

    def answer(self):
        """From now on answers the player's queries as the terminal would."""
        self.answering = True
        self.answer_queries()

    def answer_queries(self):
        for entry in self.screen.log[self.answered:] if self.answering else []:
            answer = None
            if entry == "attributes query":
                answer = ATTRIBUTES
            elif entry == "keyboard query" and self.knows_protocol:
                answer = KEYBOARD_FLAGS
            if answer:
                self.due.append((time.monotonic() + self.answer_delay, answer))
            self.answered += 1
        while self.due and self.due[0][0] <= time.monotonic():
            self.type(self.due.pop(0)[1])

    def paste(self, data):
        """Writes data from a process of its own that the terminal wakes as soon as there is room."""
        writer = os.fork()
        if writer == 0:
            try:
                os.set_blocking(self.master, True)  # the test reads only what select has found
                for at in range(0, len(data), 65536):
                    os.write(self.master, data[at:at + 65536])
            finally:
                os._exit(0)
        self.writer = writer

    def expect_rows(self, **rows):
        """Waits until each row_N=TEXT holds."""
        want = {int(name[4:]): text for name, text in rows.items()}
        self.wait(lambda: all(len(self.screen.rows()) == 20 and self.screen.rows()[n] == t for n, t in want.items()),
                  f"rows never showed {want}")

    def expect_title(self):
        self.expect_rows(row_0="     Tolvane", row_3="    by: Brannoch", row_18="      Press Start")

    def resume(self):
        self.stopped = False
        os.write(self.commands_out, b"c")

    def expect_exit(self, status):
        self.wait(lambda: self.status is not None, "the player did not exit")
        self.test.assertEqual(self.status, status)
        # What tmux or any terminal would still show once the player has written its last byte.
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline and (self.screen.alternate or not self.screen.cursor):
            self.step(0.02)
        self.test.assertFalse(self.screen.alternate, "left on the alternate screen")
        self.test.assertTrue(self.screen.cursor, "the cursor left hidden")
        self.test.assertEqual(self.screen.flags, [], "key reports left on")

    def left_for_the_shell(self):
        """What the shell would read from the terminal now that the player has ended."""
        os.set_blocking(self.slave, False)
        try:
            return os.read(self.slave, 4096)
        except BlockingIOError:
            return b""

    def read_so_far(self):
        with open(f"/proc/{self.pid}/io") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("rchar:"))

    def waiting_without_time_out(self):
        """True while the player sleeps in poll with no time-out: no sequence is begun."""
        poll, ppoll = POLLS[os.uname().machine]
        with open(f"/proc/{self.pid}/syscall") as f:
            fields = f.read().split()
        if fields[0] == "running" or len(fields) < 4:
            return False
        number, timeout = int(fields[0]), int(fields[3], 16)
        return (number == poll and timeout & 0xFFFFFFFF == 0xFFFFFFFF) or (number == ppoll and timeout == 0)

    def pause_after(self, data):
        """Types data, then waits until the player has read it and stopped waiting for more."""
        before = self.read_so_far()
        self.type(data)
        self.wait(lambda: self.read_so_far() - before >= len(data) and self.waiting_without_time_out(),
                  f"the player still waits for more after {data!r}")


class TerminalTest(unittest.TestCase):
    def start(self, knows_protocol=False, **options):
        player = Player(self, knows_protocol, **options)
        self.addCleanup(player.close)
        # The title comes before any answer: the player waits for none.
        player.expect_title()
        self.assertEqual(player.screen.log, ["alternate screen on", "keyboard query", "attributes query"])
        player.answer()
        return player

    def to_main_screen(self, player, enter):
        player.type(enter)
        player.expect_rows(row_3="A Btn - Check ans")
        player.type(enter)
        player.expect_rows(row_3="Enter Book #: 1", row_5="Acts", row_15="Guess count:1")


class KeyboardProtocol(TerminalTest):
    def start_with_key_reports(self):
        player = self.start(knows_protocol=True)
        player.wait(lambda: player.screen.flags, "no key reports asked for")
        self.assertTrue(player.screen.flags[0] & 2, "no repeats and releases asked for")
        self.assertTrue(player.screen.flags[0] & 8, "not every key asked for as a report")
        return player

    def test_held_key_acts_once_and_reports_end_on_every_way_out(self):
        player = self.start_with_key_reports()
        self.to_main_screen(player, ENTER)
        # x held: a press, repeats, a release; then Up, which shows that all of it was read.
        player.type(protocol_key(X) + protocol_key(X, event=2) * 5 + protocol_key(X, event=3) + UP)
        player.expect_rows(row_5="Amos", row_9="Sorry, try again...", row_15="Guess count:2")

        player.type(CTRL_Z)
        player.wait(lambda: player.stopped, "Ctrl-Z did not stop the player")
        self.assertEqual(player.screen.flags, [])
        self.assertFalse(player.screen.alternate)
        player.resume()
        player.wait(lambda: player.screen.flags and player.screen.alternate, "no key reports after fg")
        player.expect_rows(row_5="Amos", row_15="Guess count:2")
        player.type(Q)
        player.expect_exit(0)
        # Off before the alternate screen is left; then a request whose answer shows that the
        # terminal has read all that.
        on, off = ["alternate screen on", "key reports on"], ["key reports off", "alternate screen off", "attributes query"]
        self.assertEqual(player.screen.log[3:], on[1:] + off + on + off)

    def test_signal(self):
        player = self.start_with_key_reports()
        os.kill(player.pid, signal.SIGTERM)
        player.expect_exit(-signal.SIGTERM)
        self.assertEqual(player.screen.log[-3:], ["key reports off", "alternate screen off", "attributes query"])

    def test_terminal_without_the_protocol(self):
        player = self.start()
        self.to_main_screen(player, b"\r")
        player.type(b"x")
        player.expect_rows(row_9="Sorry, try again...", row_15="Guess count:2")
        player.type(b"q")
        player.expect_exit(0)
        self.assertNotIn("key reports on", player.screen.log)


class Pauses(TerminalTest):
    def test_keys_after_a_lone_escape_or_a_sequence_cut_short(self):
        player = self.start()
        self.to_main_screen(player, b"\r")
        # Each x is a wrong answer: the third at a position shows the answer and moves on.
        for typed, prefix in enumerate([b"\x1b", b"\x1b]", b"\x1bP", b"\x1b^", b"\x1b_", b"\x1b[1;", b"\x1b[M"], 1):
            player.pause_after(prefix)
            player.type(b"]x")
            player.expect_rows(row_3=f"Enter Book #: {1 + typed // 3}", row_15=f"Guess count:{1 + typed % 3}")
        player.pause_after(b"\x1b]0;")
        player.type(b"q")
        player.expect_exit(0)


class Paste(TerminalTest):
    def test_quit_early_in_a_pasted_megabyte(self):
        line = b"In the beginning God created the heaven and the earth.\n"
        block = line + b"\x1c" + line + b"\x03"
        paste = b"q" + block * (2**20 // len(block))
        for run in range(20):
            with self.subTest(run=run):
                player = self.start()
                player.paste(paste)
                player.expect_exit(0)
                # The player has read all of it: nothing is left for the shell.
                player.wait(lambda: os.waitpid(player.writer, os.WNOHANG)[0] != 0, "the rest of the paste left for the shell")
                player.writer = None
                self.assertEqual(player.left_for_the_shell(), b"")
                player.close()


class SignalRace(TerminalTest):
    """A stop from outside, and a millisecond later a signal that ends the player, against a
    terminal that answers slowly: the terminal is given back once, and every answer to the
    player's requests is read by the player, none left for the shell."""

    def test_stop_then_an_ending_signal(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            for run in range(20):
                with self.subTest(signal=sig.name, run=run):
                    player = self.start(knows_protocol=True, answer_delay=0.3)
                    player.wait(lambda: player.screen.flags, "no key reports asked for")
                    os.kill(player.pid, signal.SIGTSTP)
                    time.sleep(0.001)
                    os.kill(player.pid, sig)
                    player.expect_exit(-sig)
                    self.assertFalse(player.stopped, "stopped with an ending signal on its way")
                    log = player.screen.log
                    self.assertEqual(log.count("key reports on"), 1, log)
                    self.assertEqual(log.count("key reports off"), 1, log)
                    # The answers still due are typed; then the shell would find nothing to read.
                    player.wait(lambda: not player.due and not player.typing, "answers not typed")
                    self.assertEqual(player.left_for_the_shell(), b"")
                    player.close()


class EscapeAndResizes(TerminalTest):
    def test_resizes_do_not_hold_back_the_pause_after_esc(self):
        player = self.start()
        self.to_main_screen(player, b"\r")
        player.pause_after(b"x")  # a wrong answer, so that the hint's rows come after it
        player.expect_rows(row_9="Sorry, try again...")
        player.type(b"\x1b")
        player.wait(lambda: not player.typing, "Esc not typed")
        for n in range(20):
            size = struct.pack("HHHH", ROWS, COLUMNS + n % 2, 0, 0)
            fcntl.ioctl(player.slave, termios.TIOCSWINSZ, size)  # SIGWINCH to the player
            time.sleep(0.01)
            player.step(0)
        player.type(b"z")
        player.expect_rows(row_11="Hint:")


TERMINFO_SEQUENCES = r"""
import curses, os, re, sys
name, rows, columns = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
curses.setupterm(name, os.open(os.devnull, os.O_WRONLY))
allowed = set()
for capability in ("smcup", "rmcup", "civis", "cnorm", "clear", "sgr0", "home", "ed"):
    if curses.tigetstr(capability):
        allowed.add(curses.tigetstr(capability))
if curses.tigetnum("colors") >= 8 and curses.tigetstr("setaf") and curses.tigetstr("setab"):
    for capability, colour in (("setaf", 7), ("setaf", 15), ("setab", 0)):
        allowed.add(curses.tparm(curses.tigetstr(capability), colour))
for row in range(rows):
    for column in range(columns):
        allowed.add(curses.tparm(curses.tigetstr("cup"), row, column))
print(int(curses.tigetstr("cup").startswith(b"\x1b[")))
for value in allowed:
    print(re.sub(rb"\$<[0-9.*/]+>", b"", value).hex())
"""


def terminfo_sequences(name):
    """The sequences the player may write to terminal `name`: the capabilities it draws with, as
    the entry spells them (padding aside), and, where they are ANSI sequences, the queries every
    ANSI terminal answers or ignores. Asked in a process of its own: the curses module reads one
    entry a process."""
    out = subprocess.run(["/usr/bin/python3", "-c", TERMINFO_SEQUENCES, name, str(ROWS), str(COLUMNS)],
                         check=True, capture_output=True).stdout
    ansi, *lines = out.split()
    queries = {b"\x1b[?u", b"\x1b[c", b"\x1b[>11u", b"\x1b[<u"} if ansi == b"1" else set()
    return {bytes.fromhex(line.decode()) for line in lines} | queries


class VT52:
    """The VT52's screen: Esc Y row column, Esc H, Esc J, Esc K, carriage return and line feed."""

    def __init__(self):
        self.cells = [[" "] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0

    def feed(self, data):
        at = 0
        while at < len(data):
            byte = data[at]
            if byte == 0x1B and data[at + 1:at + 2] == b"Y":
                self.row, self.column = data[at + 2] - 32, data[at + 3] - 32
                at += 4
                continue
            if byte == 0x1B:
                command = data[at + 1:at + 2]
                if command == b"H":
                    self.row = self.column = 0
                elif command == b"J":
                    for r in range(self.row, ROWS):
                        self.cells[r][self.column if r == self.row else 0:] = [" "] * (
                            COLUMNS - (self.column if r == self.row else 0))
                at += 2
                continue
            if byte == 0x0D:
                self.column = 0
            elif byte == 0x0A:
                self.row = min(self.row + 1, ROWS - 1)
            elif byte >= 0x20 and byte != 0x7F:
                self.cells[self.row][min(self.column, COLUMNS - 1)] = chr(byte)
                self.column += 1
            at += 1

    def display(self):
        return ["".join(r) for r in self.cells]


class Terminals(TerminalTest):
    """The same game in every terminal, each shown by an emulator that knows it; nothing written
    that the terminal's entry does not have."""

    def rows_in(self, name):
        player = Player(self, False, {"TERM": name, "NO_COLOR": ""})
        self.addCleanup(player.close)
        player.answer()

        def shown():
            output = player.output.replace(b"\0", b"")  # padding
            if name == "vt52":
                emulator = VT52()
                emulator.feed(output)
                lines = emulator.display()
            else:
                screen = pyte.Screen(COLUMNS, ROWS)
                pyte.ByteStream(screen).feed(output)
                lines = screen.display
            for top, line in enumerate(lines):
                left = line.find("+" + "-" * 30 + "+")
                if left >= 0:
                    return [text[left + 1:left + 31].rstrip() for text in lines[top + 1:top + 21]]
            return []

        for key, row, text in ((b"", 18, "      Press Start"), (b"\r", 3, "A Btn - Check ans"), (b"\r", 5, "Acts"), (b"\x1b[A", 5, "Amos"),
                               (b"x", 9, "Sorry, try again...")):
            player.type(key)
            player.wait(lambda: len(shown()) == 20 and shown()[row] == text, f"{name}: row {row} never showed {text}")
        rows = shown()
        player.type(b"q")
        player.expect_exit(0)
        output = player.output.replace(b"\0", b"")
        for sequence in sorted(terminfo_sequences(name), key=len, reverse=True):
            output = output.replace(sequence, b"")
        stray = output[output.find(b"\x1b"):][:20]
        self.assertNotIn(b"\x1b", output, f"{name}: a sequence that is not the entry's: {stray!r}")
        return rows

    def test_every_terminal_shows_the_same_rows(self):
        reference = self.rows_in("xterm-256color")
        for name in ("screen", "tmux-256color", "linux", "vt100", "vt52"):
            with self.subTest(terminal=name):
                self.assertEqual(self.rows_in(name), reference)


class PlainOutput(unittest.TestCase):
    """Keys from the terminal, standard output elsewhere: plain mode, and its write errors."""

    def player(self, output):
        player = Player(self, False, output=output)
        self.addCleanup(player.close)
        player.answer()
        return player

    def test_an_output_that_is_not_a_terminal(self):
        lines, out = os.pipe()
        self.addCleanup(os.close, lines)
        player = self.player(out)
        os.close(out)
        os.set_blocking(lines, False)
        told = b""

        def read():
            nonlocal told
            try:
                told += os.read(lines, 65536)
            except BlockingIOError:
                pass
            return told

        player.wait(lambda: read().endswith(b"      Press Start\n\n"), f"no title told: {told!r}")
        player.type(b"\r")
        player.wait(lambda: read().endswith(b"Select- Options\nPress Start\n\n"), f"no help told: {told!r}")
        player.type(b"q")
        player.expect_exit(0)
        self.assertNotIn(b"\x1b", told)
        self.assertEqual(player.screen.log, [], "the terminal drawn on or asked")

    def test_write_errors_are_named(self):
        lines, out = os.pipe()
        os.close(lines)
        for name, output, error in (("a full disk", os.open("/dev/full", os.O_WRONLY), b"No space left on device"),
                                    ("a closed pipe", out, b"Broken pipe")):
            with self.subTest(name):
                player = self.player(output)
                os.close(output)
                player.expect_exit(1)
                player.wait(lambda: b"tolvane-play: cannot write to standard output: " + error in player.output,
                            f"no message: {player.output!r}")
                player.close()


class Edges(TerminalTest):
    def test_a_sequence_past_the_bound_is_dropped_in_every_state(self):
        player = self.start()
        self.to_main_screen(player, b"\r")
        # Each x is a wrong answer: the third at a position shows the answer and moves on.
        for typed, introducer in enumerate([b"\x1b[", b"\x1bO", b"\x1b ", b"\x1b]"], 1):
            player.type(introducer + (b" " if introducer == b"\x1b " else b"1") * 300 + b"x")
            player.expect_rows(row_3=f"Enter Book #: {1 + typed // 3}", row_15=f"Guess count:{1 + typed % 3}")
        player.type(b"q")
        player.expect_exit(0)


class KeptGames(TerminalTest):
    """Games kept in a state folder of the test's own."""

    # Enter twice to the main screen, names, a wrong answer, a hint, the reset dialog and its
    # cancel, the menu, the picker, and back.
    KEYS = [b"\r", b"\r", b"\x1b[A", b"\x1b[A", b"x", b"z", b"\x1b[A", b"\r", b"z", b"\x7f", b"\x1b[B",
            b"\x1b[B", b"x", b"s", b"x", b"\x1b[A"]
    INSIDE_THE_DIALOG = 8  # after the Enter that opens it

    def settle(self, player):
        """Reads what the player has written until it writes no more for a moment."""
        while select.select([player.master], [], [], 0.1)[0]:
            player.step(0)

    def play(self, player, keys):
        rows = []
        for key in keys:
            player.pause_after(key)
            self.settle(player)
            rows.append(player.screen.rows())
        return rows

    def state(self):
        folder = tempfile.mkdtemp(prefix="tolvane-state.")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def player(self, state, *arguments, title=True):
        if title:
            return self.start(environment={"XDG_STATE_HOME": state}, arguments=arguments)
        player = Player(self, False, {"XDG_STATE_HOME": state}, arguments=arguments)
        self.addCleanup(player.close)
        player.answer()
        player.wait(lambda: len(player.screen.rows()) == 20, "nothing drawn")
        return player


class Kept(KeptGames):
    """The kept game: each start continues where the last one ended, however it ended."""

    def test_every_way_out_and_back(self):
        whole = self.play(self.player(self.state()), self.KEYS)
        ways = {"q": None, "SIGHUP": signal.SIGHUP, "SIGTERM": signal.SIGTERM, "SIGKILL": signal.SIGKILL}
        for name, sig in ways.items():
            for cut in (3, self.INSIDE_THE_DIALOG, 11):
                with self.subTest(way=name, after=cut):
                    state = self.state()
                    first = self.player(state)
                    self.assertEqual(self.play(first, self.KEYS[:cut]), whole[:cut])
                    if sig is None:
                        first.type(b"q")
                    else:
                        os.kill(first.pid, sig)
                    first.wait(lambda: first.status is not None, "the player did not end")
                    first.close()
                    again = self.player(state, title=False)
                    self.settle(again)
                    self.assertEqual(again.screen.rows(), whole[cut - 1], "not the screen it ended on")
                    self.assertEqual(self.play(again, self.KEYS[cut:]), whole[cut:])
                    again.type(b"q")
                    again.expect_exit(0)
                    again.close()
        with open(os.path.join(state, "tolvane", "journal"), "rb") as journal:
            self.assertEqual(journal.read(4), b"TVJ\x01")
        self.assertEqual(os.stat(os.path.join(state, "tolvane")).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(os.path.join(state, "tolvane", "journal")).st_mode & 0o777, 0o600)

    def test_new_game(self):
        state = self.state()
        first = self.player(state)
        self.play(first, self.KEYS[:3])
        first.type(b"q")
        first.expect_exit(0)
        first.close()
        fresh = self.player(state, "--new")  # start() waits for the title
        fresh.type(b"q")
        fresh.expect_exit(0)
        fresh.close()
        again = self.player(state)  # and the title is what is kept
        again.type(b"q")
        again.expect_exit(0)

    def test_a_second_player(self):
        state = self.state()
        first = self.player(state)
        self.play(first, self.KEYS[:3])
        second = Player(self, False, {"XDG_STATE_HOME": state})
        self.addCleanup(second.close)
        second.wait(lambda: second.status is not None, "the second player did not end")
        self.assertEqual(second.status, 2)
        second.wait(lambda: b"process %d" % first.pid in second.output, "the other's process not named")
        self.assertEqual(self.play(first, [b"\x1b[A"])[0][5], "Colossians")

    def test_a_state_folder_that_cannot_be_written(self):
        state = self.state()
        os.chmod(state, 0o500)
        # Its owner may be the administrator, whom modes do not stop: a file is in the way too.
        os.chmod(state, 0o700)
        with open(os.path.join(state, "tolvane"), "w"):
            pass
        os.chmod(state, 0o500)
        self.addCleanup(os.chmod, state, 0o700)
        player = self.player(state)
        self.play(player, self.KEYS[:3])
        player.type(b"q")
        player.expect_exit(0)
        self.settle(player)
        self.assertEqual(player.output.count(b"the game was not kept"), 1, player.output[-300:])

    def test_a_damaged_journal(self):
        state = self.state()
        os.makedirs(os.path.join(state, "tolvane"), mode=0o700)
        journal = os.path.join(state, "tolvane", "journal")
        with open(journal, "wb") as f:
            f.write(b"no journal at all")
        player = self.player(state)  # the title
        self.play(player, self.KEYS[:1])
        player.type(b"q")
        player.expect_exit(0)
        self.settle(player)
        self.assertIn(b"moved aside", player.output)
        with open(journal + ".bad", "rb") as f:
            self.assertEqual(f.read(), b"no journal at all")
        with open(journal, "rb") as f:
            self.assertEqual(f.read(4), b"TVJ\x01")


if __name__ == "__main__":
    PLAYER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
