"""What the web page's tests share: the served page in a browser (TOLVANE_ENGINE's: chromium, firefox or
webkit; Chromium unless named), the journey and random presses from web-fixtures, and the game played
through the page."""

import functools
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import browser
from browser import HEIGHT, KEYBOARD, WIDTH, expand_keys

FOLDER = os.environ.get("TOLVANE_WEB", "build/web")

# A phone's window: touch, and a page laid out as a phone's browser does.
PHONE = {"mobile": True, "touch": True}

# The standard gamepad layout's button numbers for the console's buttons, and the left stick's axes.
STANDARD = {"B": 0, "A": 1, "L": 4, "R": 5, "SELECT": 8, "START": 9, "UP": 12, "DOWN": 13, "LEFT": 14, "RIGHT": 15}
STICK = {"LEFT": (-1, 0), "RIGHT": (1, 0), "UP": (0, -1), "DOWN": (0, 1)}

# navigator.getGamepads replaced by one that reports window.pad: connected or not, its mapping, which
# buttons are pressed and its axes; it counts the reads. plugPad(true or false) connects or unplugs it.
SCRIPTED_PAD = """
    window.pad = { connected: false, mapping: 'standard', pressed: new Set(), axes: [0, 0, 0, 0], reads: 0 };
    Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value() {
      pad.reads++;
      const buttons = [...Array(17).keys()].map((n) => ({ pressed: pad.pressed.has(n), touched: pad.pressed.has(n),
                                                          value: pad.pressed.has(n) ? 1 : 0 }));
      const state = { id: 'Scripted pad', index: 0, connected: true, mapping: pad.mapping, timestamp: performance.now(),
                      axes: pad.axes.slice(), buttons };
      return [pad.connected ? state : null, null, null, null];
    } });
    window.plugPad = (connected) => {
      pad.connected = connected;
      window.dispatchEvent(new Event(connected ? 'gamepadconnected' : 'gamepaddisconnected'));
    };"""


def fixtures(*args):
    program = os.environ.get("TOLVANE_FIXTURES")
    if not program:
        raise RuntimeError("TOLVANE_FIXTURES names the web-fixtures program (ctest sets it)")
    return json.loads(subprocess.run([program, *map(str, args)], check=True, capture_output=True).stdout)


@functools.cache
def journey():
    """The journey's steps: what, keys, rows (None: not checked) and, at some, the cartridge's picture."""
    return fixtures()


def random_presses(seed, count, every):
    """`count` seeded random presses of one button each, as the PC board plays them: keys, the rows after
    each, and the board's picture after every `every`-th."""
    return fixtures("--random", seed, count, every)


def first_difference(page, other):
    """Where the page's picture (RGBA) differs from another's at the console's 5 bits a channel, or None."""
    if len(page) != len(other):
        return f"{len(page)} bytes against {len(other)}"
    for i, (mine, theirs) in enumerate(zip(page, other)):
        channel = i % 4
        if (mine != 255) if channel == 3 else (mine >> 3 != theirs >> 3):
            pixel = i >> 2
            return f"pixel ({pixel % WIDTH}, {pixel // WIDTH}) channel {channel}: {mine} against {theirs}"
    return None

# True once a new build's worker has taken the page: installed and active with the page's own store kept
# beside its new one. Until then the browser is asked, at most once a second, to look for the new build
# again (a check that a busy machine let fail is not left at that).
NEW_WORKER = """return (async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const stores = (await caches.keys()).filter((name) => !name.startsWith('tolvane pages '));
    if (registration && registration.active && !registration.installing && !registration.waiting
        && stores.length === 2 && navigator.serviceWorker.controller === registration.active) return true;
    if (registration && !registration.installing && !registration.waiting
        && !(performance.now() - (window.lookedAgain || 0) < 1000)) {
      window.lookedAgain = performance.now();
      registration.update().catch(() => {});
    }
    return false;
  })();"""

# Counts every way of asking for time, and the timers not yet run or cleared.
COUNT_TIME = """
    window.asked = [];
    window.pending = new Set();
    for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback', 'queueMicrotask']) {
      const original = window[name];
      if (original) window[name] = function (...args) { window.asked.push(name); return original.apply(this, args); };
    }
    const setTimer = window.setTimeout, clearTimer = window.clearTimeout;
    window.setTimeout = function (run, ...rest) {
      const id = setTimer((...args) => { window.pending.delete(id); run(...args); }, ...rest);
      window.pending.add(id);
      return id;
    };
    window.clearTimeout = (id) => { window.pending.delete(id); clearTimer(id); };"""


class PageTest(unittest.TestCase):
    """One browser and one server on the page for the class's tests: the page of `served`, at `under`."""

    served, under = FOLDER, ""

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(cls.served, under=cls.under)
        cls.addClassCleanup(cls.server.stop)
        cls.url = cls.server.url
        cls.browser = browser.start()
        cls.addClassCleanup(cls.browser.close)

    def needs(self, what):
        """Skips the test, saying why, where the engine's driver cannot do `what`."""
        reason = self.browser.lacks(what)
        if reason:
            self.skipTest(reason)

    def assert_no_errors(self):
        """The page logged no error, where the engine's driver tells what it logged."""
        try:
            errors = self.browser.errors()
        except browser.Lacks as lack:
            with self.subTest("what the page logged"):
                self.skipTest(str(lack))
            return
        self.assertEqual(errors, [])

    def play(self, keys, how="keyboard"):
        """Presses each button of `keys` ("UP*12,A") with its key, a click or a tap on its on-screen button,
        or its button on the scripted gamepad (the directions by the pad and the stick in turn), then waits
        until the game has taken them all."""
        b = self.browser
        total = b.js("return window.tolvane.presses;")
        names = expand_keys(keys)
        for i, name in enumerate(names):
            if how == "keyboard":
                b.press(KEYBOARD[name])
            elif how == "mouse":
                b.click(f'button[data-key="{name}"]')
            elif how == "touch":
                b.tap(f'button[data-key="{name}"]')
            elif name in STICK and (total + i) % 2:
                self.hold_pad(axes=STICK[name])
            else:
                self.hold_pad([STANDARD[name]])
        b.settled(total + len(names))

    def hold_pad(self, buttons=(), axes=(0, 0), frames=6):
        """The scripted gamepad's `buttons` pressed and its left stick at `axes` while the page reads it
        `frames` times, then all let go until it has read that once."""
        b = self.browser
        reads = b.js("pad.pressed = new Set(arguments[0]); pad.axes = [...arguments[1], 0, 0]; return pad.reads;",
                     list(buttons), list(axes))
        b.wait_for("return pad.reads >= arguments[0];", "the page to read the gamepad", reads + frames)
        reads = b.js("pad.pressed.clear(); pad.axes = [0, 0, 0, 0]; return pad.reads;")
        b.wait_for("return pad.reads >= arguments[0];", "the page to read the gamepad", reads + 1)

    def hold(self, name):
        """Holds the button's key down, repeating, for half a second, then lets it go; waits for the game to take
        a press and returns how many it took."""
        b = self.browser
        before = b.js("return window.tolvane.presses;")
        key = KEYBOARD[name]
        b.key(True, key)
        for _ in range(15):
            time.sleep(0.033)
            b.key(True, key, repeat=True)
        b.key(False, key)
        b.wait_for("return window.tolvane.waiting && window.tolvane.presses > arguments[0];",
                   "the game to take the press", before)
        return b.js("return window.tolvane.presses;") - before

    def own_copy(self):
        """A copy of the page on an origin of its own, below the server's root: its folder and its server."""
        work = tempfile.mkdtemp(prefix="tolvane-page-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        site = shutil.copytree(FOLDER, os.path.join(work, "site"))
        server = browser.Server(site, under="games/tolvane/")
        self.addCleanup(server.stop)
        return site, server

    def assert_rows(self, step):
        rows = self.browser.js("return window.tolvane.rows();")
        want = [rows[r] if row is None else row for r, row in enumerate(step["rows"])]
        shown = "\n".join(f"{r:2}|{row}" for r, row in enumerate(rows))
        self.assertEqual(rows, want, f"{step['what']}: the rows\n{shown}")
