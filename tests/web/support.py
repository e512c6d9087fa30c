"""What the web page's tests share: the served page in a browser, the journey from web-fixtures, and the
game played through the page."""

import functools
import json
import os
import subprocess
import unittest

import browser
from browser import HEIGHT, KEYBOARD, WIDTH, expand_keys

FOLDER = os.environ.get("TOLVANE_WEB", "build/web")


@functools.cache
def journey():
    """The journey's steps: what, keys, rows (None: not checked) and, at some, the cartridge's picture."""
    fixtures = os.environ.get("TOLVANE_FIXTURES")
    if not fixtures:
        raise RuntimeError("TOLVANE_FIXTURES names the web-fixtures program (ctest sets it)")
    return json.loads(subprocess.run([fixtures], check=True, capture_output=True).stdout)


class PageTest(unittest.TestCase):
    """One browser and one server on the page for the class's tests: the page of `served`, at `under`."""

    served, under = FOLDER, ""

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(cls.served, under=cls.under)
        cls.addClassCleanup(cls.server.stop)
        cls.url = cls.server.url
        cls.browser = browser.Browser()
        cls.addClassCleanup(cls.browser.close)

    def play(self, keys, how="keyboard"):
        """Presses each button of `keys` ("UP*12,A") with its key, or a click or a tap on its on-screen
        button, then waits until the game has taken them all."""
        b = self.browser
        total = b.js("return window.tolvane.presses;")
        names = expand_keys(keys)
        for name in names:
            if how == "keyboard":
                b.press(KEYBOARD[name])
            elif how == "mouse":
                b.click(f'button[data-key="{name}"]')
            else:
                b.tap(f'button[data-key="{name}"]')
        b.settled(total + len(names))

    def assert_rows(self, step):
        rows = self.browser.js("return window.tolvane.rows();")
        want = [rows[r] if row is None else row for r, row in enumerate(step["rows"])]
        shown = "\n".join(f"{r:2}|{row}" for r, row in enumerate(rows))
        self.assertEqual(rows, want, f"{step['what']}: the rows\n{shown}")
