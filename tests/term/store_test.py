"""The kept game's store, against what a hostile folder, a full disk and a power cut leave.

usage: store_test.py PLAYER [unittest arguments]"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

import pty_test

HEADER = b"TVJ\x01"
DAMAGED = b"no journal at all"
START, B, UP_AND_DOWN = b"\x08\x00", b"\x02\x00", b"\x40\x00\x80\x00"


def hints(count):
    """A journal to the main screen, then hints: each costs a point, so no two waits are alike."""
    return HEADER + START * 2 + B * count


def make(folder, files):
    """Makes each name of `files` in folder: bytes a file, a tuple a symbolic link, None a folder."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    for name, what in files.items():
        path = os.path.join(folder, name)
        if what is None:
            os.mkdir(path)
        elif isinstance(what, tuple):
            os.symlink(what[0], path)
        else:
            with open(path, "wb") as f:
                f.write(what)


def found(folder):
    """What make() would be given to make folder as it is now; the lock file left out."""
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.islink(path):
            files[name] = (os.readlink(path),)
        elif os.path.isdir(path):
            files[name] = None
        elif name != "lock":
            with open(path, "rb") as f:
                files[name] = f.read()
    return files


class StoreTest(pty_test.KeptGames):
    def quit(self, player):
        """Ends the player with q; what it said on the way out."""
        player.type(b"q")
        player.expect_exit(0)
        self.settle(player)
        return player.output[player.output.rfind(b"\x1b[?1049l"):].decode("latin-1")


class Store(StoreTest):
    def test_what_the_store_will_not_touch(self):
        # The files in the state folder, a line the player must say at the end, and the files it
        # must leave there; `outside`, beside the folder, nothing may change.
        cases = {
            "journal a link": ({"journal": ("../outside",)}, "journal: it is a symbolic link",
                               {"journal": ("../outside",)}),
            "journal.bad a link": ({"journal": DAMAGED, "journal.bad": ("../outside",)},
                                   "journal.bad is not a file; the journal is left as it is",
                                   {"journal": DAMAGED, "journal.bad": ("../outside",)}),
            "journal.bad a folder": ({"journal": DAMAGED, "journal.bad": None},
                                     "journal.bad is not a file; the journal is left as it is",
                                     {"journal": DAMAGED, "journal.bad": None}),
            "a journal of a newer player": ({"journal": b"TVJ\x02\x08\x00"}, "of another version of the player",
                                            {"journal": b"TVJ\x02\x08\x00"}),
        }
        for name, (files, said, left) in cases.items():
            with self.subTest(name):
                state = self.state()
                make(state, {"outside": b"the user's own"})
                make(os.path.join(state, "tolvane"), files)
                player = self.player(state)
                self.play(player, self.KEYS[:2])
                told = self.quit(player)
                self.assertIn(said, told)
                self.assertIn("the game was not kept", told)
                self.assertNotIn("moved aside", told)
                self.assertEqual(found(os.path.join(state, "tolvane")), left)
                self.assertEqual(found(state)["outside"], b"the user's own")

    def test_a_state_folder_not_the_users_alone(self):
        def linked(folder):
            os.rename(folder, folder + ".real")
            os.symlink("tolvane.real", folder)

        # How the state folder is made unfit, and what the player says of it.
        cases = {"mode 0777": (lambda folder: os.chmod(folder, 0o777), "is not the user's alone"),
                 "mode 0720": (lambda folder: os.chmod(folder, 0o720), "is not the user's alone"),
                 "mode 0702": (lambda folder: os.chmod(folder, 0o702), "is not the user's alone"),
                 "a link": (linked, "it is a symbolic link")}
        for name, (unfit, said) in cases.items():
            with self.subTest(name):
                state = self.state()
                folder = os.path.join(state, "tolvane")
                make(folder, {"journal": HEADER + START})
                unfit(folder)
                player = self.player(state)
                self.play(player, self.KEYS[:2])
                self.assertIn(said, self.quit(player))
                self.assertEqual(found(os.path.realpath(folder)), {"journal": HEADER + START})

    def test_journals_set_aside_keep_the_last_few(self):
        state = self.state()
        folder = os.path.join(state, "tolvane")
        make(folder, {"journal.bad": b"first"})
        for damaged in (b"second", b"third", b"fourth", b"fifth"):
            make(folder, {"journal": damaged})
            player = self.player(state)
            self.assertIn("moved aside to %s/journal.bad," % folder, self.quit(player))
        self.assertEqual(found(folder), {"journal": HEADER, "journal.bad": b"fifth", "journal.bad.1": b"fourth",
                                         "journal.bad.2": b"third", "journal.bad.3": b"second"})

    def test_a_header_cut_short(self):
        for stub in (HEADER[:1], HEADER[:3]):
            with self.subTest(stub=stub):
                state = self.state()
                make(os.path.join(state, "tolvane"), {"journal": stub})
                first = self.player(state)
                rows = self.play(first, self.KEYS[:3])
                self.quit(first)
                again = self.player(state, title=False)
                self.settle(again)
                self.assertEqual(again.screen.rows(), rows[-1])
                self.assertNotIn("damaged", self.quit(again))

    def test_a_hundred_thousand_hints(self):
        state = self.state()
        make(os.path.join(state, "tolvane"), {"journal": hints(100000)})
        player = self.player(state, title=False)
        player.expect_rows(row_3="Enter Book #: 1", row_17="Score : -99999")
        self.assertNotIn("damaged", self.quit(player))
        self.assertEqual(found(os.path.join(state, "tolvane"))["journal"], hints(100000))

    def test_a_long_replay_says_so_and_ends_at_q(self):
        # A million hints take seconds to replay on any machine.
        journal = hints(1000000)
        for arguments, key, said in (((), b"q", b"Resuming the game..."),
                                     (("--plain",), b"\x03", b"Resuming the game")):
            with self.subTest(arguments=arguments, key=key):
                state = self.state()
                make(os.path.join(state, "tolvane"), {"journal": journal})
                player = pty_test.Player(self, False, {"XDG_STATE_HOME": state}, arguments=arguments)
                self.addCleanup(player.close)
                player.answer()
                player.wait(lambda: said in player.output, "no progress shown")
                player.type(key)
                player.expect_exit(0)
                self.assertNotIn(b"Enter Book #", player.output, "ended only once replayed")
                self.assertEqual(found(os.path.join(state, "tolvane"))["journal"], journal)


class FullDisk(StoreTest):
    """A state folder on a small file system of its own, filled up."""

    def setUp(self):
        self.disk = tempfile.mkdtemp(prefix="tolvane-disk.")
        self.addCleanup(os.rmdir, self.disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0700", "tmpfs", self.disk],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest("a small file system cannot be mounted here: " + mounted.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", self.disk], check=True)

    def fill(self):
        with open(os.path.join(self.disk, "filler"), "ab", buffering=0) as f:
            try:
                while True:
                    f.write(b"\0" * 4096)
            except OSError:
                pass

    def test_a_damaged_journal_is_kept(self):
        folder = os.path.join(self.disk, "tolvane")
        make(folder, {"journal": DAMAGED})
        self.fill()
        player = self.player(self.disk)
        self.play(player, self.KEYS[:2])
        told = self.quit(player)
        kept = found(folder)
        self.assertIn(DAMAGED, (kept.get("journal"), kept.get("journal.bad")))
        if "moved aside" in told:
            self.assertEqual(kept["journal.bad"], DAMAGED)
        self.assertIn("the game was not kept", told)

    def test_a_second_player_after_a_write_error(self):
        # A journal that fills its first page: the next press needs another.
        folder = os.path.join(self.disk, "tolvane")
        make(folder, {"journal": hints(4096 // 2 - 4)})
        first = self.player(self.disk, title=False)
        first.expect_rows(row_17="Score : -2043")
        self.fill()
        self.play(first, [b"z"])
        second = pty_test.Player(self, False, {"XDG_STATE_HOME": self.disk})
        self.addCleanup(second.close)
        second.wait(lambda: second.status is not None, "the second player did not end")
        self.assertEqual(second.status, 2)
        self.assertEqual(self.play(first, [b"z"])[0][17], "Score : -2045")
        self.assertIn("the game was not kept (cannot write", self.quit(first))


class Disk:
    """The state tree as a power cut may leave it: each folder's names and each file's bytes as the
    program last left them, and as last synced. A new file's bytes and a new folder's names are
    synced empty; the rest of what the program does is replayed from its calls."""

    def __init__(self, root):
        self.root = root
        self.names = {"now": {}, "synced": {}}  # folder -> {name: folder path or file number}
        self.data = {"now": {}, "synced": {}}  # file number -> bytes
        self.fds = {}  # descriptor -> ("folder", path) or ("file", number, offset)
        self.files = 0
        self.scan(root)

    def scan(self, folder):
        for view in self.names.values():
            view[folder] = {}
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.isdir(path):
                self.names["now"][folder][name] = self.names["synced"][folder][name] = path
                self.scan(path)
            else:
                with open(path, "rb") as f:
                    number = self.new_file(f.read())
                self.names["now"][folder][name] = self.names["synced"][folder][name] = number

    def new_file(self, data):
        self.files += 1
        self.data["now"][self.files], self.data["synced"][self.files] = data, data
        return self.files

    def inside(self, folder):
        return folder in self.names["now"]

    def folder_of(self, fd):
        what = ("folder", "/") if fd == "AT_FDCWD" else self.fds.get(int(fd), ("file",))
        return what[1] if what[0] == "folder" else None

    def call(self, name, args, result):
        """Replays one call that succeeded; True where it may change what a power cut leaves."""
        args = [os.fsdecode(a) if isinstance(a, bytes) and name != "write" else a for a in args]
        if name == "openat":
            folder = self.folder_of(args[0])
            if folder is None:
                return False
            path = os.path.normpath(os.path.join(folder, args[1]))
            if "O_DIRECTORY" in args[2]:
                self.fds[result] = ("folder", path)
                return False
            parent, base = os.path.split(path)
            if not self.inside(parent):
                return False
            number = self.names["now"][parent].get(base)
            if number is None:
                number = self.names["now"][parent][base] = self.new_file(b"")
                self.data["synced"][number] = b""
            if "O_TRUNC" in args[2]:
                self.data["now"][number] = b""
            self.fds[result] = ("file", number, 0)
            return True
        if name == "mkdirat":
            parent = self.folder_of(args[0])
            path = os.path.join(parent, args[1])
            if not self.inside(parent):
                return False
            self.names["now"][parent][args[1]] = path
            self.names["now"][path], self.names["synced"][path] = {}, {}
            return True
        if name in ("renameat", "renameat2"):
            source, target = self.folder_of(args[0]), self.folder_of(args[2])
            if not self.inside(source):
                return False
            self.names["now"][target][args[3]] = self.names["now"][source].pop(args[1])
            return True
        if name == "unlinkat":
            folder = self.folder_of(args[0])
            if not self.inside(folder):
                return False
            self.names["now"][folder].pop(args[1])
            return True
        if name == "close":
            self.fds.pop(int(args[0]), None)
            return False
        what = self.fds.get(int(args[0]))
        if what is None:
            return False
        if what[0] == "folder":
            if name == "fsync" and self.inside(what[1]):
                self.names["synced"][what[1]] = dict(self.names["now"][what[1]])
                return True
            return False
        number, offset = what[1], what[2]
        data = self.data["now"][number]
        if name == "write":
            self.data["now"][number] = self.written(data, offset, args[1][:result])
            self.fds[int(args[0])] = ("file", number, offset + result)
        elif name == "lseek":
            self.fds[int(args[0])] = ("file", number, result)
            return False
        elif name == "ftruncate":
            self.data["now"][number] = data[:int(args[1])] + b"\0" * max(0, int(args[1]) - len(data))
        elif name in ("fsync", "fdatasync"):
            self.data["synced"][number] = data
        else:
            return False
        return True

    @staticmethod
    def written(data, offset, chunk):
        data = data + b"\0" * max(0, offset - len(data))
        return data[:offset] + chunk + data[offset + len(chunk):]

    def states(self, tearing=None):
        """Each tree a power cut now may leave, as {path: bytes or None for a folder}: names and
        bytes each as synced or as they are now; `tearing` (descriptor, bytes) a write cut short."""
        for names in ("synced", "now"):
            for data in ("synced", "now"):
                views = [dict(self.data[data])]
                if tearing:
                    number, offset = self.fds[tearing[0]][1:]
                    cuts = range(1, len(tearing[1])) if len(tearing[1]) <= 8 else [len(tearing[1]) // 2]
                    views = [{**self.data[data], number: self.written(self.data[data][number], offset, tearing[1][:n])}
                             for n in cuts]
                for view in views:
                    yield self.tree(self.root, self.names[names], view)

    def tree(self, folder, names, data):
        tree = {}
        for name, what in names.get(folder, {}).items():
            path = os.path.relpath(os.path.join(folder, name), self.root)
            if isinstance(what, str):
                tree[path] = None
                tree.update(self.tree(what, names, data))
            else:
                tree[path] = data[what]
        return tree


def strace_calls(log):
    """The calls of a trace (strace -xx) that succeeded: (name, arguments, result), strings as bytes."""
    token = re.compile(r'"((?:\\x[0-9a-f]{2})*)"|([^,{}\[\]\s][^,]*)|[{\[][^}\]]*[}\]]')
    for line in log.splitlines():
        match = re.match(r"\d+\s+(\w+)\((.*)\)\s+=\s+(\d+)", line)
        if not match:
            continue
        args = []
        for t in token.finditer(match.group(2)):
            if t.group(1) is not None:
                args.append(bytes.fromhex(t.group(1).replace("\\x", "")))
            else:
                args.append(t.group(0).strip())
        yield match.group(1), args, int(match.group(3))


class PowerCut(StoreTest):
    """A short kept game traced, then each state a power cut at any of its calls may leave under
    POSIX's rules, resumed."""

    CALLS = "openat,mkdirat,renameat,renameat2,unlinkat,close,write,lseek,ftruncate,fsync,fdatasync,read"
    # The state folder's files at the start, the keys played, bytes never to be lost, and whether
    # the store renames a file on the way.
    CASES = {
        "a new game in folders not yet made": ({}, pty_test.KeptGames.KEYS[:3], [], False),
        # Up and down again, which the start cuts out: at the end, and before a hint.
        "a journal the start cuts back": ({"journal": HEADER + START * 2 + UP_AND_DOWN}, [b"z", b"z"], [], False),
        "a journal the start writes anew": ({"journal": HEADER + START * 2 + UP_AND_DOWN + B}, [b"z", b"z"], [],
                                            True),
        "a damaged journal": ({"journal": DAMAGED, "journal.bad": b"older"}, pty_test.KeptGames.KEYS[:2],
                              [DAMAGED, b"older"], True),
    }

    def traced(self, state, keys):
        """The screens after each key, and the player's calls."""
        folder = self.state()
        log, wrapper = os.path.join(folder, "trace"), os.path.join(folder, "traced-player")
        with open(wrapper, "w") as f:
            # The leak check, which cannot run under a tracer, is left to the untraced runs.
            f.write('#!/bin/sh\nASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" '
                    'exec strace -D -f -qq -xx -s 1000000 -e trace=%s -o %s %s "$@"\n' % (self.CALLS, log, self.real))
        os.chmod(wrapper, 0o700)
        pty_test.PLAYER = wrapper
        try:
            player = self.player(state, title=False)
        finally:
            pty_test.PLAYER = self.real
        self.settle(player)
        screens = [player.screen.rows()] + self.play(player, keys)
        self.quit(player)
        with open(log, "rb") as f:
            return screens, list(strace_calls(f.read().decode("latin-1")))

    def resume(self, tree):
        state = self.state()
        for path, data in sorted(tree.items()):
            if data is None:
                os.makedirs(os.path.join(state, path), mode=0o700, exist_ok=True)
            else:
                with open(os.path.join(state, path), "wb") as f:
                    f.write(data)
        for folder, _, _ in os.walk(state):
            os.chmod(folder, 0o700)
        player = self.player(os.path.join(state, "state"), title=False)
        self.settle(player)
        rows = player.screen.rows()
        told = self.quit(player)
        return rows, told, found(os.path.join(state, "state", "tolvane")) if os.path.isdir(
            os.path.join(state, "state", "tolvane")) else {}

    def test_a_power_cut_at_every_call(self):
        with open("/proc/self/status") as f:
            if next(line for line in f if line.startswith("TracerPid:")).split()[1] != "0":
                self.skipTest("this run is traced already, and a traced program cannot be traced again")
        self.real = pty_test.PLAYER
        for name, (files, keys, lasting, moves) in self.CASES.items():
            with self.subTest(name):
                root = self.state()
                if files:
                    make(os.path.join(root, "state", "tolvane"), files)
                disk = Disk(root)
                screens, calls = self.traced(os.path.join(root, "state"), keys)
                states, drawn, pressed, renames = {}, 0, 0, 0

                def keep(tree):
                    """Each tree with the most presses drawn before a cut that leaves it."""
                    key = tuple(sorted(tree.items()))
                    states[key] = max(states.get(key, 0), drawn)

                for call, args, result in calls:
                    # A key, perhaps after the terminal's answers to the player's queries.
                    if call == "read" and args[0] == "0" and any(args[1].endswith(key) for key in keys):
                        pressed += 1
                        continue
                    if call == "write" and args[0] == "1":
                        drawn = pressed
                        continue
                    into = disk.fds.get(int(args[0])) if call == "write" else None
                    tearing = (int(args[0]), args[1][:result]) if into and into[0] == "file" else None
                    for tree in disk.states(tearing):
                        keep(tree)
                    renames += call.startswith("rename")
                    disk.call(call, args, result)
                for tree in disk.states():
                    keep(tree)
                self.assertEqual(bool(renames), moves, "the fixture's renames")
                print(f"{name}: {len(calls)} calls, {len(states)} states", file=sys.stderr)
                for tree, drawn in states.items():
                    rows, told, left = self.resume(dict(tree))
                    where = f"after {drawn} presses drawn, the tree {dict(tree)}"
                    self.assertIn(rows, screens[drawn:], "a press drawn is lost " + where)
                    if "damaged" in told:
                        self.assertEqual(dict(tree).get("state/tolvane/journal"), DAMAGED, where)
                    for data in lasting:
                        self.assertIn(data, left.values(), "damaged bytes lost " + where)


if __name__ == "__main__":
    pty_test.PLAYER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
