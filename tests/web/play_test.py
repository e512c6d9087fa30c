"""The game played through the page with real key events, mouse clicks and touches on its buttons, held at
every step to the rows the PC-board and cartridge tests use."""

import unittest

from support import KEYBOARD, PageTest, journey

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True, "touch": True}


class Play(PageTest):
    def test_a_game_played_with_each_way_of_pressing(self):
        steps = journey()
        for how, viewport, part in (("keyboard", None, steps), ("mouse", None, steps),
                                    ("touch", PHONE, steps[:4])):
            with self.subTest(how):
                self.browser.open(self.url, viewport)
                for step in part:
                    self.play(step["keys"], how)
                    self.assert_rows(step)
                self.assertEqual(self.browser.errors(), [])

    def test_presses_faster_than_the_game_are_each_played_once_in_order(self):
        self.browser.open(self.url)
        keys = [KEYBOARD[name] for name in ["START", "START"] + ["UP"] * 12 + ["A"]]
        # All in one task, so the game cannot run between them.
        self.browser.js("for (const key of arguments[0]) "
                        "window.dispatchEvent(new KeyboardEvent('keydown', { key, cancelable: true }));", keys)
        self.browser.settled(len(keys))
        self.assert_rows(next(step for step in journey() if step["what"] == "a right answer"))

    def test_a_key_before_the_title_is_drawn_is_not_played(self):
        self.browser.tab(scripts=["""
            document.addEventListener('DOMContentLoaded', () =>
              window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', cancelable: true })));"""])
        self.browser.go(self.url)
        self.assertEqual(self.browser.ready(), "drawn")
        self.browser.settled(0)
        self.assert_rows(journey()[0])

    def test_the_keys_lose_the_browsers_own_meaning(self):
        b = self.browser
        # A window small enough for the page to scroll, and a page before it to go back to.
        b.tab({"width": 360, "height": 300})
        b.go(self.url + "?before")
        b.go(self.url)
        self.assertEqual(b.ready(), "drawn")
        b.js("window.unprevented = [];"
             "window.addEventListener('keydown', (event) => { if (!event.defaultPrevented) window.unprevented.push(event.key); });")
        names = ["DOWN", "DOWN", "SELECT", "RIGHT", "UP", "LEFT", "A", "B", "L", "R", "START", "A", "SELECT"]
        for name in names:
            b.press(KEYBOARD[name])
        b.settled(len(names))
        self.assertEqual(b.js("return window.unprevented;"), [])
        self.assertEqual(b.js("return window.scrollY;"), 0, "the arrows scrolled the page")
        self.assertEqual(b.driver.current_url, self.url, "Backspace went back")


if __name__ == "__main__":
    unittest.main(verbosity=2)
