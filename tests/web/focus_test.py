"""A key held while the window loses focus: its release goes to another window, so the page forgets it, and
the key pressed again once the window has focus back is a press at once; full screen leaves the focus where
the game's keys play, and "Play it here" takes it when it appears."""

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

    def test_full_screen_leaves_the_keys_to_the_game(self):
        b = self.browser
        b.open(self.url)
        for inside in (True, False):
            b.click("#full")
            b.wait_for("return (document.fullscreenElement !== null) === arguments[0];", "full screen", inside)
            presses = b.js("return window.tolvane.presses;")
            b.press(KEYBOARD["START"])
            b.settled(presses + 1)
            self.assertEqual(b.js("return [window.tolvane.last, document.fullscreenElement !== null];"), ["START", inside])

    def test_play_it_here_takes_the_focus_when_it_appears(self):
        b = self.browser
        b.open(self.url)
        first = b.driver.current_window_handle
        b.driver.switch_to.new_window("window")
        second = b.driver.current_window_handle
        b.go(self.url)
        self.assertEqual(b.ready(), "drawn")
        b.driver.switch_to.window(first)
        b.wait_for("return document.activeElement.id === 'here';", "Play it here to take the focus")
        # Enter presses it: the page loads again, with the game.
        b.js("window.marked = true;")
        b.press(KEYBOARD["START"])
        b.wait_for("return !window.marked && window.tolvane && window.tolvane.waiting;", "the game here")
        b.driver.switch_to.window(second)
        b.driver.close()
        b.driver.switch_to.window(first)


if __name__ == "__main__":
    unittest.main(verbosity=2)
