"""The page for every player: what a screen reader is told at each press, a whole game long, and its way in
to the game; high contrast (forced colours) and every text's and control's contrast; the largest text sizes
of phones; the Tab order; the key table's columns; and a turned phone that brings the game back into view."""

import io
import struct
import unittest
import zlib

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from support import KEYBOARD, PHONE, PageTest, browser

# Press, what it shows, and the one announcement it makes (None: none).
MAIN = "Enter Book #: 2\nActs\nGuess count:1\nCorrect count:0\nScore : -7\nby:Brannoch"
ANNOUNCED = [
    ("START", "the help", "A Btn - Check ans\nB Btn - Hint\nUp    - Book Up\nDown  - Book Dwn\nRight - Page Up\n"
                          "Left  - Page Down\nStart - Reset\nSelect- Options\nPress Start"),
    ("START", "the main screen", "Enter Book #: 1\nActs\nGuess count:1\nCorrect count:0\nScore : 0\nby:Brannoch"),
    ("A", "a wrong answer", "Sorry, try again...\nGuess count:2\nCorrect count:0"),
    ("A", "a second wrong answer, the same verdict", "Sorry, try again...\nGuess count:3\nCorrect count:0"),
    ("A", "the third, the answer and the next position", "Enter Book #: 2\nNope! Answer was...\nGenesis\n"
                                                          "Guess count:1\nCorrect count:0\nScore : -5"),
    ("B", "the hint", "Hint:\nStarts with: E"),
    ("B", "the hint again", "Hint:\nStarts with: E\nScore : -6"),
    ("START", "the reset dialog", "Reset game?\nA - Reset\nB - Cancel"),
    ("L", "a key the dialog ignores", None),
    ("B", "the dialog cancelled: the main screen back", "Tolvane\nfor Gameboy Advance\n" + MAIN),
    ("UP", "a list move", "Amos"),
    ("DOWN", "a list move back", "Acts"),
    ("SELECT", "the options menu", "--> start at NT\nstart at OT\ngoto a book\nview help\nExit"),
    ("DOWN", "the menu's next line", "start at NT\n--> start at OT"),
    ("DOWN", "and the next", "start at OT\n--> goto a book"),
    ("A", "the picker", "press A button when done\nplease enter a book from\n1 to 66\nPress B to reset book\n"
                        "goto book #: 2"),
    ("R", "the picker's number on by ten", "goto book #: 12"),
    ("B", "the number it was opened with", "goto book #: 2"),
    ("UP", "and on by one", "goto book #: 3"),
    ("A", "the main screen back at the position chosen", "Enter Book #: 3\nActs\nGuess count:1\nCorrect count:0\n"
                                                         "Score : -7\nby:Brannoch"),
    ("SELECT", "the menu again, on the line last chosen", "start at NT\nstart at OT\n--> goto a book\nview help\nExit"),
    ("UP", "the menu's line before", "--> start at OT\ngoto a book"),
    ("A", "the Old Testament from its start", "Enter Book #: 1\nActs\nGuess count:1\nCorrect count:0\n"
                                               "Score : -7\nby:Brannoch"),
    ("START", "the reset dialog", "Reset game?\nA - Reset\nB - Cancel"),
    ("A", "a new game: the whole screen", "Tolvane\nfor Gameboy Advance\nEnter Book #: 1\nActs\nGuess count:1\n"
                                           "Correct count:0\nScore : 0\nby:Brannoch"),
]

# Every change of the status region's text, as it is told.
LISTEN = """
    window.said = [];
    new MutationObserver(() => window.said.push(document.getElementById('said').textContent))
      .observe(document.getElementById('said'), { childList: true, subtree: true, characterData: true });"""

# Each button's and text's colour against what it stands on, every layer's opacity taken in, with the
# least contrast WCAG asks of it: 4.5 for text, 3 for a control's edge and its focus ring (each control
# focused in turn).
CONTRAST = """
    // A computed colour, rgb() or rgba().
    const parse = (colour) => {
      const [r, g, b, alpha = 1] = colour.match(/[\\d.]+/g).map(Number);
      return [r, g, b, alpha];
    };
    const over = (top, under) => top.slice(0, 3).map((c, i) => c * top[3] + under[i] * (1 - top[3])).concat(1);
    const opacity = (element) => {
      let total = 1;
      for (let e = element; e; e = e.parentElement) total *= Number(getComputedStyle(e).opacity);
      return total;
    };
    // What an element stands on: the backgrounds of it and its ancestors, from the page's own up.
    const ground = (element, self) => {
      const layers = [];
      for (let e = self ? element : element.parentElement; e; e = e.parentElement) {
        const colour = parse(getComputedStyle(e).backgroundColor);
        if (colour[3] > 0) layers.push(colour);
      }
      let colour = [255, 255, 255, 1];
      for (const layer of layers.reverse()) colour = over(layer, colour);
      return colour;
    };
    const luminance = ([r, g, b]) => {
      const c = [r, g, b].map((v) => { v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
      return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    };
    const ratio = (a, b) => { const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
    // Controls out of use are left out, as WCAG leaves them.
    const seen = (e) => e.getClientRects().length && getComputedStyle(e).visibility === 'visible' && !e.closest('.unseen')
      && !e.closest('[aria-disabled="true"]');
    const out = [];
    const texts = [...document.querySelectorAll('body *')].filter((e) => seen(e)
      && [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim()));
    for (const e of texts) {
      const back = ground(e, true), fore = over(parse(getComputedStyle(e).color), back);
      const alpha = opacity(e);
      const shown = fore.slice(0, 3).map((c, i) => c * alpha + back[i] * (1 - alpha));
      out.push({ what: 'text of ' + (e.id || e.dataset.key || e.tagName), ratio: ratio(shown, back), least: 4.5 });
    }
    for (const e of [...document.querySelectorAll('button')].filter(seen)) {
      const style = getComputedStyle(e), around = ground(e, false);
      const edge = parseFloat(style.borderTopWidth) && parse(style.borderTopColor)[3] > 0
        ? over(parse(style.borderTopColor), around) : over(parse(style.backgroundColor), around);
      out.push({ what: 'edge of ' + (e.id || e.dataset.key), ratio: ratio(edge, around), least: 3 });
      e.focus({ preventScroll: true });
      const ring = getComputedStyle(e);
      if (ring.outlineStyle !== 'none') {
        out.push({ what: 'focus ring of ' + (e.id || e.dataset.key), ratio: ratio(over(parse(ring.outlineColor), around), around), least: 3 });
      }
      e.blur();
    }
    return out;"""

# Every control's box, and the window's width.
CONTROLS = """
    const out = [];
    for (const e of document.querySelectorAll('.game button:not([hidden]), #screen')) {
      const r = e.getBoundingClientRect();
      out.push({ what: e.dataset.key || e.id, left: r.left + scrollX, right: r.right + scrollX });
    }
    return { controls: out, width: document.documentElement.clientWidth, page: document.documentElement.scrollWidth,
             font: getComputedStyle(document.documentElement).fontSize };"""


def png_pixels(data):
    """A PNG (8-bit RGB or RGBA, no interlace) as its width, height and rows of (r, g, b) tuples."""
    stream = io.BytesIO(data)
    stream.read(8)
    chunks, width = b"", 0
    while True:
        length, kind = struct.unpack(">I4s", stream.read(8))
        body = stream.read(length)
        stream.read(4)
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(f"PNG of depth {depth}, colour type {colour}")
            step = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            chunks += body
        elif kind == b"IEND":
            break
    raw, rows, previous = zlib.decompress(chunks), [], bytearray(width * step)
    at = 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + width * step])
        at += 1 + width * step
        for i in range(len(line)):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return width, height, rows


class Access(PageTest):
    def test_each_press_is_told_once_a_whole_game_long(self):
        b = self.browser
        b.open(self.url)
        b.js(LISTEN)
        for name, what, told in ANNOUNCED:
            with self.subTest(f"{name}: {what}"):
                heard = b.js("return window.said.length;")
                self.play(name)
                said = b.js("return window.said.slice(arguments[0]);", heard)
                self.assertEqual(said, [] if told is None else [told])
        # On through every position to the game's end, answering with the name first selected: each press
        # of A tells every row in the middle of the screen (the verdict, the answer revealed) and the
        # position once it moves on.
        rows, heard = b.js("return window.tolvane.rows();"), b.js("return window.said.length;")
        presses = b.js("return window.tolvane.presses;")
        for press in range(200):
            before = rows
            b.press(KEYBOARD["A"])
            presses += 1
            b.settled(presses)
            rows, said = b.js("return [window.tolvane.rows(), window.said.slice(arguments[0])];", heard)
            heard += len(said)
            self.assertEqual(len(said), 1, f"press {press}: {said}")
            lines = said[0].split("\n")
            wanted = [row.strip() for row in rows[6:15] if row.strip()]
            if rows[3] != before[3]:
                wanted.append(rows[3].strip())
            for row in wanted:
                self.assertIn(row, lines, f"press {press}: {rows}")
            if "Game Over!" in lines:
                break
        self.assertIn("Game Over!", lines)
        self.assertEqual(rows[3].strip(), "Enter Book #: 66")

    def test_high_contrast_keeps_every_buttons_edge_and_every_colour_is_legible(self):
        b = self.browser
        for scheme in ("light", "dark"):
            with self.subTest(scheme):
                b.tab()
                b.cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": scheme}])
                b.go(self.url)
                self.assertEqual(b.ready(), "drawn")
                for item in b.js(CONTRAST):
                    self.assertGreaterEqual(item["ratio"], item["least"], item["what"])
        # The failure screen's button, which has the focus.
        with browser.Server(self.served, {"/tolvane.wasm": (404, "text/plain", b"not found")}) as failing:
            b.tab()
            b.go(failing.url)
            b.wait_for("return !document.getElementById('again').hidden;", "the failure screen")
            self.assertEqual(b.js("return document.activeElement.id;"), "again")
            checked = b.js(CONTRAST)
            self.assertIn("edge of again", [item["what"] for item in checked])
            for item in checked:
                self.assertGreaterEqual(item["ratio"], item["least"], item["what"])
        for scheme in ("light", "dark"):
            b.tab()
            b.cdp("Emulation.setEmulatedMedia", features=[{"name": "forced-colors", "value": "active"},
                                                          {"name": "prefers-color-scheme", "value": scheme}])
            b.go(self.url)
            self.assertEqual(b.ready(), "drawn")
            self.assertTrue(b.js("return matchMedia('(forced-colors: active)').matches;"))
            # Each button's edge is drawn: its outermost ring of pixels differs from the page beside it; the
            # screen keeps its black frame, with a line between it and the page.
            ratio = b.js("return devicePixelRatio;")
            for key in b.js("return [...document.querySelectorAll('button[data-key], #full:not([hidden])')]"
                            ".map((e) => e.dataset.key || e.id);") + ["screen"]:
                with self.subTest(f"{scheme}: {key}"):
                    selector = {"full": "#full", "screen": "#screen"}.get(key, f'button[data-key="{key}"]')
                    box = b.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                               "return { x: r.left - 3, y: r.top - 3, width: r.width + 6, height: r.height + 6 };", selector)
                    width, height, pixels = png_pixels(b.screenshot(box))
                    outside, middle = pixels[0][0], pixels[height // 2]
                    edge = [middle[x] for x in range(int(1 * ratio), int(6 * ratio))]
                    self.assertTrue(any(max(abs(a - c) for a, c in zip(p, outside)) > 100 for p in edge),
                                    f"{key}: no edge drawn beside the page's {outside}: {edge}")
                    if key == "screen":
                        self.assertEqual(middle[int(5 * ratio)], (0, 0, 0), "the screen's frame is not black")

    def test_the_largest_text_of_phones_keeps_the_scale_and_every_control_in_the_window(self):
        with browser.Browser(font_size=32) as big:
            with browser.Server(self.served) as server:
                for width, height in ((280, 653), (360, 780)):
                    with self.subTest(f"{width} x {height}"):
                        big.open(server.url, {"width": width, "height": height, "deviceScaleFactor": 3, **PHONE})
                        fitted, shown = big.js("return window.tolvane.layout;"), big.js(CONTROLS)
                        self.assertEqual(shown["font"], "32px")
                        self.assertEqual(fitted["scale"], width * 3 // 240, "the scale the width allows")
                        self.assertLessEqual(shown["page"], width, "the page is wider than the window")
                        for control in shown["controls"]:
                            self.assertTrue(0 <= control["left"] and control["right"] <= shown["width"], control)

    def test_a_screen_reader_reaches_the_game_first_and_the_page_says_how_to_play_it(self):
        b = self.browser
        b.open(self.url)
        ActionChains(b.driver).send_keys(Keys.TAB).perform()
        game = b.js("""const e = document.activeElement, help = document.getElementById(e.getAttribute('aria-describedby'));
            return { id: e.id, role: e.getAttribute('role'), name: e.getAttribute('aria-label'),
                     help: help && help.textContent.replace(/\\s+/g, ' '),
                     near: help && document.querySelector('main').firstElementChild.contains(help) };""")
        self.assertEqual((game["id"], game["role"]), ("screen", "application"), "Tab reaches the game first")
        self.assertTrue(game["name"])
        # The reader's key that passes keys to the page, and the buttons' keys, near the top of the page.
        self.assertTrue(game["near"], "the help is not at the top of the page")
        for words in ("screen reader", "focus mode", "Insert+A", "Tab", "Enter or Space"):
            self.assertIn(words, game["help"])
        # There the game's keys play: Enter is Start, not the browser's.
        for key, name in ((KEYBOARD["START"], "START"), (" ", None), (KEYBOARD["UP"], "UP")):
            presses = b.js("return window.tolvane.presses;")
            b.press(key)
            if name:
                b.settled(presses + 1)
                self.assertEqual(b.js("return window.tolvane.last;"), name)
            self.assertEqual(b.js("return [document.activeElement.id, scrollY];"), ["screen", 0])
        # As Chromium hands them to a screen reader: the focused application with its help, and the plain
        # live region holding the last announcement as an element of its own.
        nodes = b.cdp("Accessibility.getFullAXTree")["nodes"]

        def value(node, key):
            return node.get(key, {}).get("value")

        def props(node):
            return {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        game = [node for node in nodes if value(node, "role") == "application"]
        self.assertEqual([(value(node, "name"), props(node).get("focused")) for node in game], [("The game", True)])
        self.assertIn("Insert+A", value(game[0], "description"))
        live = [node for node in nodes if props(node).get("live") == "polite" and value(node, "role") == "generic"]
        self.assertEqual(len(live), 1, "one plain live region")
        children = [node for node in nodes if node["nodeId"] in live[0].get("childIds", [])]
        self.assertEqual([value(node, "role") for node in children], ["paragraph"])

    def test_tab_goes_through_the_controls_as_they_are_laid_out(self):
        b = self.browser
        b.open(self.url, {"width": 390, "height": 844, "deviceScaleFactor": 3, **PHONE})
        order = b.js("""
            const all = [...document.querySelectorAll('button:not([hidden])')].filter((e) => e.getClientRects().length);
            return all.map((e) => { const r = e.getBoundingClientRect();
                                    return { what: e.dataset.key || e.id, x: r.left, y: r.top, bottom: r.bottom }; });""")
        # Row by row, left to right, where a row is the buttons that share some height.
        rows = []
        for button in order:
            if rows and button["y"] < rows[-1][-1]["bottom"] and button["bottom"] > rows[-1][0]["y"]:
                rows[-1].append(button)
            else:
                rows.append([button])
        laid = [[b_["what"] for b_ in row] for row in rows]
        self.assertEqual(laid[0], ["L", "full", "R"], laid)
        for row in rows:
            self.assertEqual([b_["what"] for b_ in row], [b_["what"] for b_ in sorted(row, key=lambda b_: b_["x"])])

    def test_the_key_table_says_where_each_key_acts(self):
        self.browser.open(self.url)
        table = self.browser.js("""const t = document.querySelector('table.keys');
            return { head: [...t.tHead.rows[0].cells].map((c) => c.textContent),
                     caption: t.caption ? t.caption.textContent : '' };""")
        self.assertNotIn("On the main screen", table["head"])
        self.assertRegex(table["caption"], "main screen.*unless")

    def test_turning_the_phone_after_scrolling_brings_the_game_back(self):
        b = self.browser
        b.open(self.url, {"width": 390, "height": 844, "deviceScaleFactor": 3, **PHONE})
        b.js("window.scrollTo(0, document.documentElement.scrollHeight);")
        self.assertGreater(b.js("return window.scrollY;"), 0)
        b.cdp("Emulation.setDeviceMetricsOverride", width=844, height=390, deviceScaleFactor=3, mobile=True)
        b.wait_for("return window.tolvane.layout.width === 844;", "the page laid out again")
        inside = b.wait_for("""const r = document.getElementById('screen').getBoundingClientRect();
            return r.top >= 0 && r.bottom <= innerHeight && r;""", "the game in view")
        self.assertTrue(inside)


if __name__ == "__main__":
    unittest.main(verbosity=2)
