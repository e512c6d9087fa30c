"""The page keeps the game: one window plays, a window opened later takes the game over and one left behind
offers it back, with Web Locks or without; two tabs opened together; two folders keep two games; a game past
100,000 presses; storage that throws, and a kept journal that is damaged, of another format, cleared or that
stops the board, start a new game with a line that says so. (resume_test.py interrupts a game in every way.)"""

import os
import shutil
import tempfile
import time
import unittest

import journal
from browser import KEYBOARD, WAIT_LIMIT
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
CLEARED = "The kept game was cleared from this browser's storage, so a new game has started."
# Storage that throws: (what, the script before the page's own).
THROWING = [
    ("blocked", "Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('no', 'SecurityError'); } });"),
    ("full", "IDBObjectStore.prototype.put = function () { throw new DOMException('full', 'QuotaExceededError'); };"),
    ("full after ten writes", """
        const put = IDBObjectStore.prototype.put;
        let writes = 0;
        IDBObjectStore.prototype.put = function (...args) {
          if (++writes > 10) throw new DOMException('full', 'QuotaExceededError');
          return put.apply(this, args);
        };"""),
]
# With the browser's Web Locks, and with them taken away: (what, the scripts before the page's own).
LOCKS = [("Web Locks", []), ("no Web Locks", ["delete Navigator.prototype.locks;"])]
# What a window shows: 'plays' (waiting for a press), 'away' (the game in another window) or null (neither yet).
SHOWN = """(() => {
    const message = document.getElementById('message'), here = document.getElementById('here');
    if (here && !here.hidden && !message.hidden) return 'away';
    return window.tolvane && window.tolvane.waiting && message.hidden ? 'plays' : null;
  })()"""
HERE = "The window that played the game has closed."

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

# A kept journal that is not one to resume: (what, its bytes, the line).
DAMAGED = [
    ("garbage", b"\x07garba", "The kept game was damaged, so a new game has started."),
    ("another format", b"TVJ\x09\x00\x01", "The kept game is of another version of Tolvane, so a new game has started."),
]


def origin(url):
    return "/".join(url.split("/")[:3])


class KeptGame(PageTest):
    """The journey played, interrupted and resumed."""

    def play_steps(self, steps):
        for step in steps:
            self.play(step["keys"])
            self.assert_rows(step)

    def played(self, url, scripts=(), steps=BEFORE):
        """A tab on `url` that has played the journey's first `steps` steps."""
        b = self.browser
        b.open(url, scripts=[WATCH_MESSAGE, *scripts])
        self.play_steps(journey()[:steps])

    def before_pages(self, scripts):
        """The current tab runs `scripts` before each page's own."""
        for source in scripts:
            self.browser.cdp("Page.addScriptToEvaluateOnNewDocument", source=source)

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
    def shows(self, handle):
        self.browser.driver.switch_to.window(handle)
        return self.browser.js(f"return {SHOWN};")

    def test_a_window_opened_later_takes_the_game_over_and_one_left_behind_offers_it(self):
        b = self.browser
        steps = journey()
        for what, scripts in LOCKS:
            with self.subTest(what):
                site, server = self.own_copy()
                self.played(server.url, scripts, steps=4)
                first = b.driver.current_window_handle
                b.driver.switch_to.new_window("window")
                second = b.driver.current_window_handle
                self.before_pages(scripts)
                b.go(server.url)
                self.assertEqual(b.ready(), "drawn")
                self.assert_rows(steps[3])
                self.play_steps(steps[4:7])

                b.driver.switch_to.window(first)
                shown = b.wait_for(f"return {SHOWN} === 'away' && document.getElementById('message').textContent;",
                                   "the first window to say so")
                self.assertIn("The game goes on in another window.", shown)
                self.assertEqual(b.js("return document.querySelectorAll('button[data-key]:not([aria-disabled=\"true\"])').length;"), 0)
                presses = b.js("return window.tolvane.presses;")
                b.press(KEYBOARD["A"])
                self.assertEqual(b.js("return window.tolvane.presses;"), presses, "a press played in the window without the game")

                # The window that plays closes: the one left behind offers the game, its button focused.
                b.driver.switch_to.window(second)
                b.driver.close()
                b.driver.switch_to.window(first)
                b.wait_for("return document.getElementById('message-text').textContent === arguments[0] "
                           "&& document.activeElement === document.getElementById('here');", "the game offered", HERE)
                b.press(" ")
                b.wait_for("return window.tolvane && window.tolvane.presses === 0 && window.tolvane.waiting;", "the game here")
                self.assert_rows(steps[6])
                self.play_steps(steps[7:])
                self.assertEqual(b.errors(), [])

    def test_tabs_opened_together_one_plays(self):
        b = self.browser
        steps = journey()
        for what, scripts in LOCKS:
            with self.subTest(what):
                site, server = self.own_copy()
                self.played(server.url, steps=3)
                # Three tabs open the page at the same moment: the server holds its address (asked for past
                # the service worker and the cache) until all three have asked, then answers them at once.
                b.cdp("Storage.clearDataForOrigin", origin=origin(server.url), storageTypes="service_workers,cache_storage")
                b.go("about:blank")
                page = "/" + server.url.split("/", 3)[3]
                with open(os.path.join(site, "index.html"), "rb") as f:
                    html = f.read()
                for source in scripts:
                    server.reply(page + "first.js", (200, "text/javascript", source.encode()))
                    html = html.replace(b'<script src="keep.js"', b'<script src="first.js"></script><script src="keep.js"')
                server.reply(page, browser.HOLD)
                before, asked = set(b.driver.window_handles), server.requests.count(page)
                b.js("for (let i = 0; i < 3; i++) window.open(arguments[0], '_blank', 'noopener');", server.url + "?together")
                deadline = time.monotonic() + WAIT_LIMIT
                while server.requests.count(page) < asked + 3 and time.monotonic() < deadline:
                    time.sleep(0.01)
                server.reply(page, (200, "text/html", html))
                handles = [handle for handle in b.driver.window_handles if handle not in before]
                shows = {}
                # A tab still loading shows nothing yet (None).
                while sorted(shows.values(), key=str) != ["away", "away", "plays"] and time.monotonic() < deadline:
                    shows = {handle: self.shows(handle) for handle in handles}
                self.assertEqual(sorted(shows.values(), key=str), ["away", "away", "plays"])
                playing = next(handle for handle, shown in shows.items() if shown == "plays")
                b.driver.switch_to.window(playing)
                self.assert_rows(steps[2])
                self.play_steps(steps[3:5])
                for handle in handles:
                    self.assertEqual(self.shows(handle), "plays" if handle == playing else "away")
                    b.driver.close()
                b.driver.switch_to.window(next(iter(before)))

    def test_a_game_of_100000_hints_plays_live_and_after_a_reload(self):
        b = self.browser
        site, server = self.own_copy()
        b.open(server.url)
        b.js(journal.PRESS, "Enter", "Enter", 2)
        b.settled(2)
        hints = 100_000
        # In parts, each well within the driver's time for one script; the game takes them at its pace.
        for _ in range(10):
            b.js(journal.PRESS, KEYBOARD["B"], "KeyZ", hints // 10)
        b.wait_for("return window.tolvane.waiting && window.tolvane.presses === arguments[0];",
                   "the game to take every hint", 2 + hints, limit=10 * WAIT_LIMIT)
        rows = b.js("return window.tolvane.rows();")
        self.assertEqual(bytes(b.js(journal.BYTES)), journal.hints(hints), "every press kept")
        b.driver.refresh()
        self.assertEqual(b.ready(), "drawn")
        self.assertEqual(b.js("return window.tolvane.rows();"), rows)
        score = int(rows[17].split(":")[1])
        self.play("B")
        self.assertEqual(b.js("return window.tolvane.rows();")[17], f"Score : {score - 1}")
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

    def assert_new_game_kept(self, line):
        """A new game, with `line` under it, and the game kept from then on."""
        b = self.browser
        self.assertEqual(b.ready(), "drawn")
        self.assert_rows(journey()[0])
        self.assertEqual(b.js(KEPT_LINE), line)
        self.play_steps(journey()[1:3])
        b.driver.refresh()
        self.assertEqual(b.ready(), "drawn")
        self.assert_rows(journey()[2])
        self.assertEqual(b.errors(), [])

    def test_a_journal_that_cannot_be_resumed_starts_a_new_game_and_says_so(self):
        b = self.browser
        for what, data, line in DAMAGED:
            with self.subTest(what):
                site, server = self.own_copy()
                b.open(server.url)
                b.js(journal.PUT, list(data))
                b.driver.refresh()
                self.assert_new_game_kept(line)
                self.assertEqual(b.js(journal.ASIDE), list(data), "the journal set aside")
        with self.subTest("the site's data cleared mid-game"):
            site, server = self.own_copy()
            self.played(server.url)
            b.cdp("Storage.clearDataForOrigin", origin=origin(server.url), storageTypes="all")
            self.play_steps(journey()[BEFORE:BEFORE + 2])
            b.driver.refresh()
            self.assert_new_game_kept(CLEARED)
        with self.subTest("a piece missing from an earlier build's store"):
            site, server = self.own_copy()
            b.open(server.url)
            b.cdp("Storage.clearDataForOrigin", origin=origin(server.url), storageTypes="indexeddb")
            b.js(journal.PUT_OLD, {"size": "5000", "0": "TVJ\x01" + "\x00\x01" * 2046})
            b.driver.refresh()
            self.assert_new_game_kept(CLEARED)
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
