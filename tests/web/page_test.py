"""The page around the screen: what it tells a reader, its key table against the terminal player's, the rows
for screen readers, the layout and whole-number scale on phones both ways and PC windows, touches on the game,
no request outside the folder, and no work while the game waits."""

import base64
import os
import pathlib
import re
import subprocess
import time
import unittest

from support import COUNT_TIME, KEYBOARD, PHONE, PageTest

# (what, viewport, the least scale in device pixels, the layout)
VIEWPORTS = [
    ("a phone held upright", {"width": 390, "height": 844, "deviceScaleFactor": 3, **PHONE}, 4, "upright"),
    ("a phone held sideways", {"width": 844, "height": 390, "deviceScaleFactor": 3, **PHONE}, 5, "side"),
    ("a small phone upright", {"width": 375, "height": 667, "deviceScaleFactor": 2, **PHONE}, 3, "upright"),
    ("a small phone sideways", {"width": 667, "height": 375, "deviceScaleFactor": 2, **PHONE}, 3, "side"),
    ("a narrow phone upright", {"width": 360, "height": 640, "deviceScaleFactor": 2, **PHONE}, 2, "upright"),
    ("a narrow phone sideways", {"width": 640, "height": 360, "deviceScaleFactor": 2, **PHONE}, 3, "side"),
    ("a PC window", {"width": 1280, "height": 800, "deviceScaleFactor": 1}, 3, None),
    ("a laptop window", {"width": 1366, "height": 657, "deviceScaleFactor": 1}, 3, None),
    ("a full HD screen", {"width": 1920, "height": 1080, "deviceScaleFactor": 1}, 4, None),
    ("a PC window at 150 % zoom", {"width": 853, "height": 533, "deviceScaleFactor": 1.5}, 3, None),
    ("a PC window at 200 % zoom", {"width": 640, "height": 400, "deviceScaleFactor": 2}, 3, None),
    ("a folding phone sideways", {"width": 653, "height": 280, "deviceScaleFactor": 2, **PHONE}, 2, "side"),
    ("a phone sideways under the browser's bars", {"width": 568, "height": 270, "deviceScaleFactor": 3, **PHONE}, 3, "side"),
    ("a PC window at 300 % zoom", {"width": 427, "height": 267, "deviceScaleFactor": 3}, 1, "side"),
]

# Windows too short for the picture and every button: the picture in the first view, the buttons under it.
SHORT = [
    ("a short window", {"width": 500, "height": 300, "deviceScaleFactor": 1}, 1),
    ("a PC window at 400 % zoom", {"width": 320, "height": 200, "deviceScaleFactor": 4}, 4),
]

# Where the picture and the buttons are, in CSS pixels of the page, and the first view.
LAYOUT = """
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left + scrollX, top: r.top + scrollY, right: r.right + scrollX, bottom: r.bottom + scrollY,
               width: r.width, height: r.height };
    };
    return {
      fitted: window.tolvane.layout,
      picture: box(document.getElementById('picture')),
      buttons: Object.fromEntries([...document.querySelectorAll('button[data-key]')].map((b) => [b.dataset.key, box(b)])),
      view: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
      ratio: devicePixelRatio,
    };"""

# The view's screenshot (PNG, base64) against the page's frame scaled by `scale`, device pixel by device
# pixel: the first that differs, or null.
SAME_PICTURE = """return (async (png, scale) => {
    const blob = new Blob([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))], { type: 'image/png' });
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const work = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    work.drawImage(bitmap, 0, 0);
    const box = document.getElementById('picture').getBoundingClientRect();
    const width = 240 * scale, height = 160 * scale;
    const shot = work.getImageData(Math.round(box.left * devicePixelRatio), Math.round(box.top * devicePixelRatio),
                                   width, height).data;
    const frame = window.tolvane.frame();
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const s = (y * width + x) * 4, f = (Math.floor(y / scale) * 240 + Math.floor(x / scale)) * 4;
        for (let c = 0; c < 3; c++) {
          if (shot[s + c] !== frame[f + c]) return `device pixel (${x}, ${y}) channel ${c}: ${shot[s + c]}, not ${frame[f + c]}`;
        }
      }
    }
    return null;
  })(...arguments);"""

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
    return { asked: window.asked.length, pending: window.pending.size, ...hooks.counted,
             waiting: window.tolvane.waiting, presses: window.tolvane.presses };"""


# Where to touch: the picture, the d-pad's middle (no button, but the pad's), A, and the empty room beside
# the pad (left of the d-pad, or between it and the screen held sideways).
TOUCH_POINTS = """
    const centre = (r) => ({ x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 });
    const box = (key) => document.querySelector(`button[data-key="${key}"]`).getBoundingClientRect();
    const screen = document.getElementById('screen').getBoundingClientRect();
    const left = box('LEFT'), right = box('RIGHT'), up = box('UP');
    const room = screen.left > right.right + 20 ? (right.right + screen.left) / 2 : left.left / 2;
    return {
      pad: { x: (left.right + right.left) / 2, y: (up.bottom + box('DOWN').top) / 2 },
      picture: centre(document.getElementById('picture').getBoundingClientRect()),
      a: centre(box('A')),
      beside: { x: room, y: (left.top + left.bottom) / 2 },
    };"""


def readme_gamepad():
    """The gamepad column of the README's controls table, a line a console button."""
    readme = pathlib.Path(__file__).resolve().parents[2] / "README.md"
    table = readme.read_text().split("\n## Controls\n")[1].split("\n## ")[0]
    lines = [line for line in table.splitlines() if line.startswith("|")][2:]
    return [cells[3].strip() for cells in (line.split("|") for line in lines) if cells[1].strip()]


def help_controls():
    """The controls lines of the terminal player's --help, each as its cells (the player's own keys have no
    button, so two)."""
    text = subprocess.run([os.environ["TOLVANE_PLAY"], "--help"], check=True, capture_output=True, text=True).stdout
    lines = text.split("\nControls")[1].split("\n\n")[0].splitlines()[1:]
    return [re.split(r" {2,}", line.strip()) for line in lines]


class Page(PageTest):
    def test_title_what_the_quiz_is_and_the_key_table_of_the_terminal_player_and_the_readme(self):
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
        # Every line of --help that presses the console's buttons, the player's own keys left out; and the
        # gamepad's column, which the player has not, as the README's.
        buttons = [cells for cells in help_controls() if len(cells) == 3]
        self.assertGreaterEqual(len(buttons), 7)
        self.assertEqual([[button, key, action] for button, key, _, action in text["keys"]], buttons)
        self.assertEqual([pad for _, _, pad, _ in text["keys"]], readme_gamepad())

    def test_the_rows_as_text_and_one_announcement_a_press(self):
        b = self.browser
        b.open(self.url)
        self.play("START,START")
        regions = b.js("""
            const rows = document.getElementById('rows'), said = document.getElementById('said');
            return { rows: [...rows.children].map((row) => row.textContent), rowsLabel: rows.getAttribute('aria-label'),
                     rowsLive: rows.getAttribute('aria-live'), role: said.getAttribute('role'),
                     live: said.getAttribute('aria-live') };""")
        self.assertEqual(regions["rows"], b.js("return window.tolvane.rows();"))
        self.assertEqual(regions["rows"][5], "Acts")
        self.assertTrue(regions["rowsLabel"])
        self.assertIsNone(regions["rowsLive"], "the rows are read, not announced")
        # A plain live region: a status region's changes may be dropped by a reader.
        self.assertEqual((regions["role"], regions["live"]), (None, "polite"))

        # Each change, in order: an announcement (the element it added) or a row.
        b.js("""
            window.changed = new Set();
            window.said = [];
            window.order = [];
            window.added = new Set();
            const rows = document.getElementById('rows'), said = document.getElementById('said');
            new MutationObserver((records) => {
              for (const record of records) {
                if (rows.contains(record.target)) {
                  window.changed.add([...rows.children].indexOf(record.target));
                  window.order.push('rows');
                } else {
                  for (const node of record.addedNodes) window.added.add(node);
                  window.said.push(said.textContent);
                  window.order.push('said');
                }
              }
            }).observe(document.getElementById('game'), { childList: true, subtree: true, characterData: true });""")
        self.play("UP")
        self.assertEqual(b.js("return [...window.changed];"), [5], "only the rows that change are replaced")
        self.assertEqual(b.js("return document.getElementById('rows').children[5].textContent;"), "Amos")
        self.assertEqual(b.js("return window.said;"), ["Amos"])
        self.assertEqual(b.js("return window.order;"), ["said", "rows"], "the announcement comes first")
        # A press that changes many rows is still one announcement; one that changes none is none. Each
        # is a new element of its own, the one in the region.
        self.play("START")
        self.play("L")
        said = b.js("return window.said;")
        self.assertEqual(len(said), 2, said)
        self.assertRegex(said[1], "(?i)reset")
        self.assertEqual(b.js("return [window.added.size, document.getElementById('said').children.length];"), [2, 1])

    def test_every_window_gets_the_largest_whole_scale_with_every_button_in_view(self):
        b = self.browser
        for what, viewport, least, how in VIEWPORTS:
            with self.subTest(what):
                b.open(self.url, viewport)
                layout = b.js(LAYOUT)
                fitted, picture, view, ratio = layout["fitted"], layout["picture"], layout["view"], layout["ratio"]
                scale = fitted["scale"]
                self.assertGreaterEqual(scale, least)
                if how:
                    self.assertEqual(fitted["how"], how)
                # Layout keeps to 1/64 of a CSS pixel; transforms to floating point.
                for edge in ("left", "top"):
                    self.assertAlmostEqual(picture[edge] * ratio, round(picture[edge] * ratio), delta=0.01,
                                           msg=f"the picture's {edge} edge is not on a device pixel")
                self.assertAlmostEqual(picture["width"] * ratio, 240 * scale, delta=0.01)
                self.assertAlmostEqual(picture["height"] * ratio, 160 * scale, delta=0.01)
                for name, button in [("picture", picture)] + sorted(layout["buttons"].items()):
                    inside = (button["left"] >= 0 and button["top"] >= 0
                              and button["right"] <= view["width"] and button["bottom"] <= view["height"])
                    self.assertTrue(inside, f"{name} {button} is outside the first view {view}")
                    if name != "picture":
                        self.assertGreaterEqual(min(button["width"], button["height"]), 44, f"{name} is too small")
                # A page wider than the window would be shown smaller on a phone, off the device pixels.
                self.assertLessEqual(b.js("return document.documentElement.scrollWidth;"), viewport["width"],
                                     "the page is wider than the window")
                png = base64.b64encode(b.screenshot()).decode()
                self.assertIsNone(b.js(SAME_PICTURE, png, scale))

    def test_a_window_too_short_for_every_button_keeps_the_picture_in_view_and_the_buttons_under_it(self):
        b = self.browser
        for what, viewport, least in SHORT:
            with self.subTest(what):
                b.open(self.url, viewport)
                layout = b.js(LAYOUT)
                picture, view = layout["picture"], layout["view"]
                self.assertGreaterEqual(layout["fitted"]["scale"], least)
                self.assertTrue(picture["top"] >= 0 and picture["bottom"] <= view["height"], f"the picture {picture}")
                for name, button in [("picture", picture)] + sorted(layout["buttons"].items()):
                    self.assertTrue(button["left"] >= 0 and button["right"] <= view["width"] and button["top"] >= 0,
                                    f"{name} {button} is out of reach of {view}")
                self.assertLessEqual(b.js("return document.documentElement.scrollWidth;"), viewport["width"],
                                     "the page scrolls sideways")
                # Scrolled to, Start is pressed.
                b.click('button[data-key="START"]')
                b.settled(1)
                self.assertEqual(b.js("return window.tolvane.last;"), "START")

    def test_the_line_that_the_game_is_not_kept_is_in_view_with_every_button(self):
        # In windows with room for it: a folding phone sideways has none, and there the buttons come first.
        b = self.browser
        blocked = "Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('no', 'SecurityError'); } });"
        for what, viewport, _, _ in VIEWPORTS[:2] + VIEWPORTS[5:7]:
            with self.subTest(what):
                b.tab(viewport, scripts=[blocked])
                b.go(self.url)
                self.assertEqual(b.ready(), "drawn")
                line = b.wait_for("const line = document.getElementById('kept'); return line && line.textContent;", "the line")
                self.assertRegex(line, "not let the page keep the game")
                shown = b.js("""const r = document.getElementById('kept').getBoundingClientRect();
                    return { line: { top: r.top, bottom: r.bottom }, ...(() => { %s })() };""" % LAYOUT)
                view = shown["view"]
                self.assertTrue(0 <= shown["line"]["top"] and shown["line"]["bottom"] <= view["height"], shown["line"])
                for name, button in sorted(shown["buttons"].items()):
                    self.assertTrue(button["top"] >= 0 and button["bottom"] <= view["height"], f"{name} {button}")

    def test_turning_the_phone_keeps_the_game_and_lays_it_out_again(self):
        b = self.browser
        sideways = {"width": 844, "height": 390, "deviceScaleFactor": 3, **PHONE}
        b.open(self.url, sideways)
        self.play("START,START,UP*12,A")
        rows = b.js("return window.tolvane.rows();")
        for width, height, how in ((390, 844, "upright"), (844, 390, "side")):
            b.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=3, mobile=True)
            fitted = b.wait_for("const f = window.tolvane.layout; return f.width === arguments[0] && f;",
                                "the page laid out again", width)
            self.assertEqual(fitted["how"], how)
            self.assertEqual(b.js("return window.tolvane.rows();"), rows)
        self.play("A")
        self.assertNotEqual(b.js("return window.tolvane.rows();"), rows, "the game goes on")

    def test_touches_on_the_game_neither_move_nor_zoom_the_page_and_beside_it_scroll_it(self):
        b = self.browser
        sideways = [("a small phone sideways", {"width": 653, "height": 280, "deviceScaleFactor": 2, **PHONE}),
                    ("a phone sideways", {"width": 780, "height": 360, "deviceScaleFactor": 2, **PHONE})]
        for what, viewport in [("upright", VIEWPORTS[0][1]), ("sideways", VIEWPORTS[1][1])] + sideways:
            with self.subTest(what):
                b.open(self.url, viewport)
                at = b.js(TOUCH_POINTS)
                for start in ("pad", "picture"):
                    point = at[start]
                    for dy in (-150, 150):
                        b.touch([point, {"x": point["x"], "y": point["y"] + dy}])
                    self.assertEqual(b.js("return window.scrollY;"), 0, f"a swipe from the {start} moved the page")
                for _ in range(2):
                    b.touch([at["picture"]])
                self.assertEqual(b.js("return visualViewport.scale;"), 1, "a double tap zoomed")
                # A finger that slides off A is one press of A.
                b.touch([at["a"], at["pad"]])
                b.settled(1)
                self.assertEqual(b.js("return window.tolvane.last;"), "A")
                # The same swipe beside the pad scrolls the page, and no button is pressed.
                point = at["beside"]
                b.touch([point, {"x": point["x"], "y": point["y"] - 120}])
                self.assertGreater(b.wait_for("return window.scrollY;", "the page to scroll"), 0,
                                   "a swipe beside the pad did not scroll the page")
                self.assertEqual(b.js("return window.tolvane.presses;"), 1)

    def test_no_request_leaves_the_folder_and_each_file_comes_once(self):
        b = self.browser
        b.open(self.url)
        self.play("START,START,A")
        requests = b.requests()
        self.assertEqual([address for address in requests if not address.startswith(self.url)], [])
        names = sorted(address[len(self.url):] for address in requests)
        self.assertEqual(sorted(set(names)), names, "a file was asked for twice")
        self.assertLessEqual({"", "page.css", "page.js", "tolvane.js", "tolvane.wasm"}, set(names))
        self.assertEqual(b.errors(), [])

    def test_no_work_while_the_game_waits_for_a_key(self):
        b = self.browser
        b.tab(scripts=[COUNT_TIME])
        b.go(self.url)
        self.assertEqual(b.ready(), "drawn")
        at_title = b.js(COUNTS)
        self.assertEqual(at_title["pending"], 0, "a timer is left from loading")
        b.press(KEYBOARD["START"])
        before = b.wait_for(f"const c = (() => {{ {COUNTS} }})(); return c.presses === 1 && c.waiting && c;",
                            "the game to wait after a press")
        time.sleep(0.5)
        after = b.js(COUNTS)
        self.assertEqual(after, before)
        self.assertEqual(after["asked"], at_title["asked"], "the page asked for time")
        self.assertEqual(after["show"], 1, "one press, one picture")


if __name__ == "__main__":
    unittest.main(verbosity=2)
