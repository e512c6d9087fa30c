"""The kept game's store, against what a hostile folder, a full disk and a power cut leave.

usage: store_test.py PLAYER [unittest arguments]"""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

import pty_test

HEADER = b"TVJ\x01"
DAMAGED = b"no journal at all"
START, B = b"\x08\x00", b"\x02\x00"
# To the main screen, then hints: each costs a point, so no two waits are alike.
def hints(count):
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


class Store(pty_test.KeptGames):
    def quit(self, player):
        player.type(b"q")
        player.expect_exit(0)
        self.settle(player)
        return player.output[player.output.rfind(b"\x1b[?1049l"):].decode("latin-1")

    def test_what_the_store_will_not_touch(self):
        # The files in the state folder, a line the player must say at the end, and the files it
        # must leave there; OUTSIDE is a file outside the folder that nothing may change.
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

    def test_a_folder_others_may_change(self):
        for mode in (0o777, 0o720, 0o702):
            with self.subTest(mode=oct(mode)):
                state = self.state()
                make(os.path.join(state, "tolvane"), {"journal": HEADER + START})
                os.chmod(os.path.join(state, "tolvane"), mode)
                player = self.player(state)
                self.play(player, self.KEYS[:2])
                self.assertIn("is not the user's alone", self.quit(player))
                self.assertEqual(found(os.path.join(state, "tolvane")), {"journal": HEADER + START})

    def test_journals_set_aside_keep_the_last_few(self):
        state = self.state()
        folder = os.path.join(state, "tolvane")
        make(folder, {"journal.bad": b"first"})
        for n, damaged in enumerate([b"second", b"third", b"fourth", b"fifth"]):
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


class FullDisk(pty_test.KeptGames):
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
        player.type(b"q")
        player.expect_exit(0)
        self.settle(player)
        told = player.output.decode("latin-1")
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
        first.type(b"q")
        first.expect_exit(0)
        self.settle(first)
        self.assertIn(b"the game was not kept (cannot write", first.output)


if __name__ == "__main__":
    pty_test.PLAYER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
