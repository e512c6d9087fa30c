"""A key held while the window loses focus: its release goes to another window, so the page forgets it, and
the key pressed again once the window has focus back is a press at once."""

import unittest

from support import KEYBOARD, PageTest, expand_keys, journey

AWAY_AND_BACK = "window.dispatchEvent(new Event('blur')); window.dispatchEvent(new Event('focus'));"


class Focus(PageTest):
    def test_a_key_held_across_a_blur_presses_again_at_once(self):
        # The journey, each one-press step played by a key that goes down and is let go in another window.
        b = self.browser
        b.open(self.url)
        for step in journey():
            names = expand_keys(step["keys"])
            if len(names) == 1:
                presses = b.js("return window.tolvane.presses;")
                b.key(True, KEYBOARD[names[0]])
                b.settled(presses + 1)
                b.js(AWAY_AND_BACK)
            else:
                self.play(step["keys"])
            self.assert_rows(step)
        self.assertEqual(b.errors(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
