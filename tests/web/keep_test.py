"""The page keeps the game: one window plays and a window opened later takes the game over; two folders keep
two games; storage that throws, and a kept journal that is damaged, of another format or that stops the
board, start a new game with a line that says so. (resume_test.py interrupts a game in every way.)"""

import os
import shutil
import tempfile
import unittest

from browser import KEYBOARD
from support import FOLDER, PageTest, browser, journey

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The journey's steps up to and inside the reset dialog, before the interruption.
BEFORE = 9

# What the screen's place has said since the page started.
WATCH_MESSAGE = """
    window.saidThere = [];
    new MutationObserver(() => {
      const text = document.getElementById('message-text');
      if (text && !window.saidThere.includes(text.textContent)) window.saidThere.push(text.textContent);
    }).observe(document, { subtree: true, childList: true, characterData: true });
"""
KEPT_LINE = "const line = document.getElementById('kept'); return line ? line.textContent : null;"
CONTROLLED = "return navigator.serviceWorker.controller !== null;"
OFFLINE = {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}
RESUMING = "Resuming the game\u2026"

UNKEPT = "This browser does not let the page keep the game: it is lost when the page is closed."
# Storage that throws: (what, the script before the page's own).
THROWING = [
    ("blocked", "Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('no', 'SecurityError'); } });"),
    ("full", "Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };"),
    ("full after ten writes", """
        const setItem = Storage.prototype.setItem;
        let writes = 0;
        Storage.prototype.setItem = function (...args) {
          if (++writes > 10) throw new DOMException('full', 'QuotaExceededError');
          return setItem.apply(this, args);
        };"""),
]

# Takes DISPCNT out of the board's table of registers as soon as the game has found a kept journal to
# replay: the replay's first write to it stops the board.
STOP_THE_REPLAY = """
    Object.defineProperty(window, 'Module', { configurable: true, set(value) {
      Object.defineProperty(window, 'Module', { value, writable: true, configurable: true });
      const found = value.keep.found;
      value.keep.found = (reading) => {
        if (reading === 'resumed') {
          const heap = window.Module.HEAPU8, words = new Uint32Array(heap.buffer, 0, heap.length >> 2);
          const name = [...'DISPCNT\\0'].map((c) => c.charCodeAt(0));
          for (let at = 0; at < heap.length; at++) {
            if (!name.every((c, i) => heap[at + i] === c)) continue;
            for (let i = 0; i + 1 < words.length; i++) if (words[i] === at && words[i + 1] === 0x04000000) words[i + 1] = 0x04000F00;
          }
        }
        found(reading);
      };
    } });"""

# A stored journal that is not one to resume: (what, its pieces as the page keeps them, the line).
DAMAGED = [
    ("garbage", {"size": "6", "0": "\x07garbage"[:6]}, "The kept game was damaged, so a new game has started."),
    ("another format", {"size": "6", "0": "TVJ\x09\x00\x01"},
     "The kept game is of another version of Tolvane, so a new game has started."),
    ("a piece missing", {"size": "5000", "0": "TVJ\x01" + "\x00\x01" * 2048},
     "The kept game was damaged, so a new game has started."),
]


class KeptGame(PageTest):
    """The journey played, interrupted and resumed."""

    def play_steps(self, steps):
        for step in steps:
            self.play(step["keys"])
            self.assert_rows(step)

    def played(self, url, scripts=()):
        """A tab on `url` that has played the journey's first steps."""
        b = self.browser
        b.open(url, scripts=[WATCH_MESSAGE, *scripts])
        self.play_steps(journey()[:BEFORE])

    def assert_resumed(self, rest=True):
        """The page shows the screen of the journey's steps before the interruption, said it was resuming, and
        plays the rest of the journey as the uninterrupted game does."""
        b = self.browser
        self.assertEqual(b.ready(), "drawn")
        self.assertEqual(b.js("return window.tolvane.presses;"), 0, "the kept presses were handed to the page again")
        self.assert_rows(journey()[BEFORE - 1])
        self.assertIn(RESUMING, b.js("return window.saidThere;"))
        if rest:
            self.play_steps(journey()[BEFORE:])
        self.assertEqual(b.js(KEPT_LINE), None)

    def own_copy(self):
        """A copy of the page on an origin of its own, and its address."""
        work = tempfile.mkdtemp(prefix="tolvane-keep-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        site = shutil.copytree(FOLDER, os.path.join(work, "site"))
        server = browser.Server(site, under="games/tolvane/")
        self.addCleanup(server.stop)
        return site, server

    def crash_and_reopen(self, url):
        """The tab's renderer crashed, and the page opened in a new tab."""
        b = self.browser
        driver = b.driver
        crashed = driver.current_window_handle
        target = b.cdp("Target.getTargetInfo")["targetInfo"]["targetId"]
        driver.switch_to.new_window("tab")
        fresh = driver.current_window_handle
        driver.switch_to.window(crashed)
        try:
            b.cdp("Page.crash")
        except Exception:
            pass  # the tab is gone before it answers
        driver.switch_to.window(fresh)
        b.cdp("Target.closeTarget", targetId=target)
        b.tab(scripts=[WATCH_MESSAGE])
        b.go(url)


class Keep(KeptGame):
    def test_a_window_opened_later_takes_the_game_over_and_the_first_takes_it_back(self):
        b = self.browser
        site, server = self.own_copy()
        steps = journey()
        b.open(server.url)
        self.play_steps(steps[:4])
        first = b.driver.current_window_handle
        b.driver.switch_to.new_window("window")
        second = b.driver.current_window_handle
        b.go(server.url)
        self.assertEqual(b.ready(), "drawn")
        self.assert_rows(steps[3])
        self.play_steps(steps[4:7])

        b.driver.switch_to.window(first)
        shown = b.wait_for("""const message = document.getElementById('message'), here = document.getElementById('here');
            return !message.hidden && here && !here.hidden && message.textContent;""", "the first window to say so")
        self.assertIn("The game goes on in another window.", shown)
        self.assertEqual(b.js("return document.querySelectorAll('button[data-key]:not([aria-disabled=\"true\"])').length;"), 0)
        presses = b.js("return window.tolvane.presses;")
        b.press(KEYBOARD["A"])
        self.assertEqual(b.js("return window.tolvane.presses;"), presses, "a press played in the window without the game")

        b.click("#here")
        b.wait_for("return window.tolvane && window.tolvane.presses === 0 && window.tolvane.waiting;", "the game here")
        self.assert_rows(steps[6])
        self.play_steps(steps[7:])
        b.driver.switch_to.window(second)
        b.wait_for("return !document.getElementById('message').hidden;", "the second window to say so")
        b.driver.close()
        b.driver.switch_to.window(first)
        self.assertEqual(b.errors(), [])

    def test_two_folders_keep_two_games(self):
        b = self.browser
        work = tempfile.mkdtemp(prefix="tolvane-keep-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        for name in ("one", "two"):
            shutil.copytree(FOLDER, os.path.join(work, name))
        shutil.copy(os.path.join(FOLDER, "index.html"), work)
        with browser.Server(work) as server:
            # One origin of its own: each folder's page starts a new game.
            for name, steps in (("one", 3), ("two", 6)):
                b.tab()
                b.go(server.url + name + "/")
                self.assertEqual(b.ready(), "drawn")
                self.play_steps(journey()[:steps])
            for name, steps in (("one", 3), ("two", 6)):
                with self.subTest(name):
                    b.tab()
                    b.go(server.url + name + "/")
                    self.assertEqual(b.ready(), "drawn")
                    self.assert_rows(journey()[steps - 1])

    def test_storage_that_throws_plays_unkept_and_says_so_once(self):
        b = self.browser
        for what, script in THROWING:
            with self.subTest(what):
                site, server = self.own_copy()
                self.played(server.url, scripts=[script])
                self.assertEqual(b.js(KEPT_LINE), UNKEPT)
                self.assertEqual(b.js("return document.querySelectorAll('#kept').length;"), 1)
                b.driver.refresh()
                self.assertEqual(b.ready(), "drawn")
                self.assert_rows(journey()[0])
                self.play_steps(journey()[1:3])
                self.assertEqual(b.errors(), [])

    def test_a_journal_that_cannot_be_resumed_starts_a_new_game_and_says_so(self):
        b = self.browser
        for what, pieces, line in DAMAGED:
            with self.subTest(what):
                site, server = self.own_copy()
                b.open(server.url)
                b.js("""const key = `tolvane journal ${new URL('./', location.href).href}`;
                        for (const [piece, text] of Object.entries(arguments[0])) localStorage.setItem(`${key} ${piece}`, text);""",
                     pieces)
                b.driver.refresh()
                self.assertEqual(b.ready(), "drawn")
                self.assert_rows(journey()[0])
                self.assertEqual(b.js(KEPT_LINE), line)
                self.play_steps(journey()[1:3])
                # The new game is the one kept from now on.
                b.driver.refresh()
                self.assertEqual(b.ready(), "drawn")
                self.assert_rows(journey()[2])
                self.assertEqual(b.errors(), [])
        with self.subTest("a replay that stops the board"):
            site, server = self.own_copy()
            self.played(server.url, scripts=[STOP_THE_REPLAY])
            b.driver.refresh()
            b.wait_for("return window.tolvane && window.tolvane.waiting && window.tolvane.presses === 0;",
                       "a new game")
            self.assertEqual(b.js(KEPT_LINE), "The kept game stopped the game when it was resumed, so a new game has started.")
            self.assert_rows(journey()[0])
            self.play_steps(journey()[1:3])
            self.assertEqual(b.errors(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
