"""A gamepad and full screen: a whole game played with a scripted standard-mapping gamepad alone, in full screen
at the largest scale that fits; a held button or stick is one press; the pad read once a display frame while one
is connected, and not at all once it is gone; and the line that says so."""

import time
import unittest

from support import COUNT_TIME, SCRIPTED_PAD, STANDARD, PageTest, journey

SIDEWAYS = {"width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True, "touch": True}

# Whether the picture and every button lie inside the game's box; with a scale, for each layout at that scale
# (the page lays itself out again afterwards).
INSIDE = """
    const game = document.getElementById('game'), screen = document.getElementById('screen');
    const inside = () => {
      const outer = game.getBoundingClientRect();
      return [document.getElementById('picture'), ...game.querySelectorAll('button:not([hidden])')].every((element) => {
        const r = element.getBoundingClientRect();
        return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
      });
    };
    if (!arguments[0]) return inside();
    const fits = ['upright', 'side'].map((how) => {
      game.dataset.layout = how;
      screen.style.setProperty('--k', arguments[0] / devicePixelRatio);
      return inside();
    });
    window.dispatchEvent(new Event('resize'));
    return fits;"""

LINE = "const line = document.getElementById('gamepad'); return line.hidden ? null : line.textContent;"


class Gamepad(PageTest):
    def test_a_whole_game_with_the_gamepad_alone_in_full_screen(self):
        b = self.browser
        b.open(self.url, SIDEWAYS, scripts=[SCRIPTED_PAD])
        b.tap("#full")
        fitted = b.wait_for("return document.fullscreenElement === document.getElementById('game')"
                            " && document.getElementById('full').getAttribute('aria-label') === 'Leave full screen'"
                            " && window.tolvane.layout;", "the game in full screen")
        self.assertTrue(b.js(INSIDE), "the game does not fit the screen")
        self.assertEqual(b.js(INSIDE, fitted["scale"] + 1), [False, False], "a larger scale fits")
        b.wait_for("const f = window.tolvane.layout; return f.scale === arguments[0] && f.how === arguments[1];",
                   "the page laid out again", fitted["scale"], fitted["how"])
        b.js("plugPad(true);")
        for step in journey():
            with self.subTest(step["what"]):
                self.play(step["keys"], "gamepad")
                self.assert_rows(step)
        b.tap("#full")
        b.wait_for("return !document.fullscreenElement"
                   " && document.getElementById('full').getAttribute('aria-label') === 'Full screen';",
                   "the page out of full screen")
        self.assertEqual(b.errors(), [])

    def test_a_held_button_or_stick_is_one_press(self):
        b = self.browser
        b.open(self.url, scripts=[SCRIPTED_PAD])
        b.js("plugPad(true);")
        # (what, the pad's states a frame each, the presses they make, the last one)
        holds = [
            ("Start held", [([STANDARD["START"]], (0, 0))] * 30, 1, "START"),
            ("the stick held up, wavering", [([], (0.1, y)) for y in (-0.7, -0.9, -0.45, -0.8, -0.4, -1, -0.5) * 3],
             1, "UP"),
            ("the stick pushed up and round to the right",
             [([], axes) for axes in ((0, -1), (0.5, -0.85), (0.7, -0.7), (0.9, -0.4), (1, 0))], 2, "RIGHT"),
        ]
        for what, states, presses, last in holds:
            with self.subTest(what):
                before = b.js("return window.tolvane.presses;")
                for pressed, axes in states:
                    reads = b.js("pad.pressed = new Set(arguments[0]); pad.axes = [...arguments[1], 0, 0];"
                                 "return pad.reads;", pressed, list(axes))
                    b.wait_for("return pad.reads > arguments[0];", "the page to read the gamepad", reads)
                self.hold_pad(frames=1)
                b.settled(before + presses)
                self.assertEqual(b.js("return window.tolvane.last;"), last)

    def test_the_pad_is_read_once_a_frame_while_connected_and_the_line_says_so(self):
        b = self.browser
        b.tab(scripts=[COUNT_TIME, SCRIPTED_PAD])
        b.go(self.url)
        self.assertEqual(b.ready(), "drawn")
        self.assertIsNone(b.js(LINE))
        b.js("plugPad(true);")
        self.assertRegex(b.wait_for(LINE, "the line"), "^A gamepad is connected")
        before = b.js("return { asked: window.asked.length, reads: pad.reads };")
        b.wait_for("return pad.reads >= arguments[0];", "the page to read the gamepad", before["reads"] + 30)
        counts = b.js("return { asked: window.asked.slice(arguments[0]), reads: pad.reads };", before["asked"])
        self.assertEqual(set(counts["asked"]), {"requestAnimationFrame"})
        self.assertLessEqual(abs(len(counts["asked"]) - (counts["reads"] - before["reads"])), 1, counts)

        # A pad whose buttons the browser does not know plays nothing, and the line says why.
        b.js("pad.mapping = '';")
        b.wait_for(f"return /does not know where its buttons are/.test((() => {{ {LINE} }})());",
                   "the line to say that the pad cannot play")
        self.hold_pad([STANDARD["START"]])
        self.assertEqual(b.js("return window.tolvane.presses;"), 0)

        b.js("plugPad(false);")
        b.wait_for("return document.getElementById('gamepad').hidden;", "the line to go")
        gone = b.js("return { asked: window.asked.length, reads: pad.reads };")
        time.sleep(0.5)
        self.assertEqual(b.js("return { asked: window.asked.length, reads: pad.reads };"), gone,
                         "the page went on reading")


if __name__ == "__main__":
    unittest.main(verbosity=2)
