"""The page around the screen: what it tells a reader, the rows for screen readers, the screen's whole-number
scale on a PC and on a phone, no request outside the folder, and no work while the game waits."""

import os
import re
import subprocess
import time
import unittest

from support import HEIGHT, KEYBOARD, WIDTH, PageTest

VIEWPORTS = [
    ("a PC window", {"width": 1280, "height": 800, "deviceScaleFactor": 1}),
    ("a tall PC window", {"width": 1920, "height": 1080, "deviceScaleFactor": 1}),
    ("a small window on a sharp screen", {"width": 700, "height": 560, "deviceScaleFactor": 2}),
    ("a phone held upright", {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True, "touch": True}),
    ("a narrow phone", {"width": 320, "height": 640, "deviceScaleFactor": 2, "mobile": True, "touch": True}),
]

# Counts every way of asking for time.
COUNT_TIME = """
    window.asked = [];
    for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback', 'queueMicrotask']) {
      const original = window[name];
      if (original) window[name] = function (...args) { window.asked.push(name); return original.apply(this, args); };
    }"""

# Counts every call into the game's page hooks, from the first call on.
COUNTS = """
    const hooks = window.Module.page;
    if (!hooks.counted) {
      hooks.counted = { take: 0, show: 0 };
      for (const name of ['take', 'show']) {
        const original = hooks[name];
        hooks[name] = (...args) => { hooks.counted[name]++; return original(...args); };
      }
    }
    return { asked: window.asked.length, ...hooks.counted, waiting: window.tolvane.waiting, presses: window.tolvane.presses };"""


def help_controls():
    """The controls lines of the terminal player's --help, each as its cells (the player's own keys have no
    button, so two)."""
    text = subprocess.run([os.environ["TOLVANE_PLAY"], "--help"], check=True, capture_output=True, text=True).stdout
    lines = text.split("\nControls")[1].split("\n\n")[0].splitlines()[1:]
    return [re.split(r" {2,}", line.strip()) for line in lines]


class Page(PageTest):
    def test_title_what_the_quiz_is_and_the_key_table_of_the_terminal_player(self):
        self.browser.open(self.url)
        text = self.browser.js("""return {
            title: document.title,
            heading: document.querySelector('h1').textContent,
            about: document.querySelector('.about').textContent,
            keys: [...document.querySelectorAll('table.keys tbody tr')].map((row) => [...row.cells].map((c) => c.textContent)),
          };""")
        self.assertRegex(text["title"], "Tolvane")
        self.assertEqual(text["heading"], "Tolvane")
        self.assertRegex(text["about"], "66 books of the Bible")
        # Every line of --help that presses the console's buttons, the player's own keys left out.
        buttons = [cells for cells in help_controls() if len(cells) == 3]
        self.assertGreaterEqual(len(buttons), 7)
        self.assertEqual(text["keys"], buttons)

    def test_the_rows_as_text_and_only_the_rows_that_change_are_replaced(self):
        b = self.browser
        b.open(self.url)
        self.play("START,START")
        region = b.js("""
            const box = document.getElementById('rows');
            return { live: box.getAttribute('aria-live'), rows: [...box.children].map((row) => row.textContent) };""")
        self.assertEqual(region["live"], "polite")
        self.assertEqual(region["rows"], b.js("return window.tolvane.rows();"))
        self.assertEqual(region["rows"][5], "Acts")

        b.js("""
            window.changed = new Set();
            const box = document.getElementById('rows');
            new MutationObserver((records) => {
              for (const record of records) window.changed.add([...box.children].indexOf(record.target));
            }).observe(box, { childList: true, subtree: true, characterData: true });""")
        self.play("UP")
        self.assertEqual(b.js("return [...window.changed];"), [5])
        self.assertEqual(b.js("return document.getElementById('rows').children[5].textContent;"), "Amos")

    def test_the_largest_whole_number_scale_that_fits(self):
        for what, viewport in VIEWPORTS:
            with self.subTest(what):
                self.browser.open(self.url, viewport)
                layout = self.browser.js("""
                    const canvas = document.getElementById('picture');
                    const shown = canvas.getBoundingClientRect();
                    const box = canvas.parentElement, style = getComputedStyle(box);
                    const buttons = [...document.querySelectorAll('button[data-key]')].map((b) => b.getBoundingClientRect());
                    return {
                      scales: [shown.width * devicePixelRatio / 240, shown.height * devicePixelRatio / 160],
                      room: box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
                      rendering: getComputedStyle(canvas).imageRendering,
                      pageWidth: document.documentElement.scrollWidth,
                      buttonsRight: Math.max(...buttons.map((b) => b.right)),
                      buttonsBottom: Math.max(...buttons.map((b) => b.bottom)),
                    };""")
                # Layout keeps sizes to 1/64 of a CSS pixel.
                scale, ratio = round(layout["scales"][0]), viewport["deviceScaleFactor"]
                self.assertTrue(scale >= 1 and all(abs(s - scale) < 0.01 for s in layout["scales"]),
                                f"scales {layout['scales']}")
                self.assertEqual(layout["rendering"], "pixelated")
                self.assertLessEqual(layout["pageWidth"], viewport["width"], "the page is wider than the window")
                self.assertLessEqual(layout["buttonsRight"], viewport["width"], "the buttons are within the width")
                self.assertLessEqual(layout["buttonsBottom"], viewport["height"], "the buttons are in view under the screen")
                one_more = ((scale + 1) * WIDTH / ratio > layout["room"]
                            or layout["buttonsBottom"] + HEIGHT / ratio > viewport["height"])
                self.assertTrue(one_more, f"scale {scale + 1} would fit too")

    def test_no_request_leaves_the_folder(self):
        b = self.browser
        b.open(self.url)
        self.play("START,START,A")
        # The page's data: icon is in the page itself.
        requests = [address for address in b.requests() if not address.startswith("data:")]
        self.assertEqual([address for address in requests if not address.startswith(self.url)], [])
        self.assertEqual(sorted(address[len(self.url):] for address in requests),
                         ["", "page.css", "page.js", "tolvane.js", "tolvane.wasm"])

    def test_no_work_while_the_game_waits_for_a_key(self):
        b = self.browser
        b.tab(scripts=[COUNT_TIME])
        b.go(self.url)
        self.assertEqual(b.ready(), "drawn")
        b.js(COUNTS)
        b.press(KEYBOARD["START"])
        before = b.js(COUNTS)
        while before["presses"] != 1 or not before["waiting"]:
            before = b.js(COUNTS)
        time.sleep(0.5)
        after = b.js(COUNTS)
        self.assertEqual(after, before)
        self.assertEqual(after["asked"], 0, "the page asked for time")
        self.assertEqual(after["show"], 1, "one press, one picture")


if __name__ == "__main__":
    unittest.main(verbosity=2)
