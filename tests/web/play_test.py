"""The game played through the page with real key events, mouse clicks and touches on its buttons, held at
every step to the rows the PC-board and cartridge tests use; held keys, keyboard layouts, focus and the keys
that stay the browser's."""

import unittest

from browser import ALT, CTRL, SHIFT
from support import KEYBOARD, PageTest, expand_keys, journey

PHONE = {"deviceScaleFactor": 3, "mobile": True, "touch": True}
UPRIGHT = {"width": 390, "height": 844, **PHONE}
SIDEWAYS = {"width": 844, "height": 390, **PHONE}

# (what, how to press, the button the game is given or None). Each runs on what the ones before it left.
KEYS = [
    ("x", {"key": "x"}, "A"),
    ("X, with Shift", {"key": "X", "code": "KeyX", "text": "X", "modifiers": SHIFT}, "A"),
    ("ч on a Cyrillic layout, where x is", {"key": "ч", "code": "KeyX", "text": "ч"}, "A"),
    ("я on a Cyrillic layout, where z is", {"key": "я", "code": "KeyZ", "text": "я"}, "B"),
    ("ф on a Cyrillic layout, where a is", {"key": "ф", "code": "KeyA", "text": "ф"}, "L"),
    ("ы on a Cyrillic layout, where s is", {"key": "ы", "code": "KeyS", "text": "ы"}, "R"),
    ("q on a French layout, where a is on others", {"key": "q", "code": "KeyA", "text": "q"}, None),
    ("a on a French layout", {"key": "a", "code": "KeyQ", "text": "a"}, "L"),
    ("Ctrl-a", {"key": "a", "modifiers": CTRL}, None),
    ("Alt-z", {"key": "z", "modifiers": ALT}, None),
    ("Space", {"key": " "}, None),
    ("Enter", {"key": "Enter"}, "START"),
    ("Enter on the focused A button", {"key": "Enter", "focus": "A"}, "A"),
    ("Space on the focused A button", {"key": " ", "focus": "A"}, "A"),
    ("Enter on the focused Down button", {"key": "Enter", "focus": "DOWN"}, "DOWN"),
]


class Play(PageTest):
    def test_a_game_played_with_each_way_of_pressing(self):
        steps = journey()
        for how, viewport, part in (("keyboard", None, steps), ("mouse", None, steps),
                                    ("touch", SIDEWAYS, steps), ("touch", UPRIGHT, steps[:4])):
            with self.subTest(how, viewport=viewport):
                self.browser.open(self.url, viewport)
                for step in part:
                    self.play(step["keys"], how)
                    self.assert_rows(step)
                self.assertEqual(self.browser.errors(), [])

    def test_a_held_key_is_one_press(self):
        # The journey again, each step of one press played by holding its key while it repeats.
        b = self.browser
        b.open(self.url)
        for step in journey():
            names = expand_keys(step["keys"])
            if len(names) != 1:
                self.play(step["keys"])
            else:
                with self.subTest(step["what"]):
                    self.assertEqual(self.hold(names[0]), 1)
            self.assert_rows(step)

    def test_keys_by_character_by_place_and_on_a_focused_button(self):
        b = self.browser
        b.open(self.url)
        self.assertGreater(b.js("return document.documentElement.scrollHeight - innerHeight;"), 0,
                           "the page cannot scroll, so Space could not be seen scrolling it")
        b.js("window.unprevented = [];"
             "window.addEventListener('keydown', (event) => { if (!event.defaultPrevented) window.unprevented.push(event.key); });")
        for what, how, button in KEYS:
            with self.subTest(what):
                how = dict(how)
                focus = how.pop("focus", None)
                b.js("const button = arguments[0] && document.querySelector(`button[data-key=\"${arguments[0]}\"]`);"
                     "if (button) button.focus(); else document.activeElement.blur();", focus)
                before = b.js("return window.tolvane.presses;")
                b.press(how.pop("key"), **how)
                if button:
                    b.settled(before + 1)
                    self.assertEqual(b.js("return window.tolvane.last;"), button)
                else:
                    self.assertEqual(b.js("return window.tolvane.presses;"), before)
                    self.assertTrue(b.js("return window.tolvane.waiting;"))
        self.assertEqual(b.js("return window.unprevented;"), ["q", "a", "z"], "only q, Ctrl-a and Alt-z are the browser's")
        self.assertEqual(b.js("return window.scrollY;"), 0, "Space scrolled the page")

    def test_presses_faster_than_the_game_are_each_played_once_in_order(self):
        self.browser.open(self.url)
        keys = [KEYBOARD[name] for name in ["START", "START"] + ["UP"] * 12 + ["A"]]
        # All in one task, so the game cannot run between them.
        self.browser.js("for (const key of arguments[0]) for (const type of ['keydown', 'keyup']) "
                        "window.dispatchEvent(new KeyboardEvent(type, { key, cancelable: true }));", keys)
        self.browser.settled(len(keys))
        self.assert_rows(next(step for step in journey() if step["what"] == "a right answer"))

    def test_keys_and_buttons_are_not_live_before_the_title_is_drawn(self):
        # Start pressed as soon as the page's script is there, before the game can have drawn anything.
        self.browser.tab(scripts=["""
            Object.defineProperty(window, 'tolvane', { configurable: true, set(value) {
              Object.defineProperty(window, 'tolvane', { value });
              window.disabled = document.querySelectorAll('button[data-key][aria-disabled="true"]').length;
              window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', cancelable: true }));
              window.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', cancelable: true }));
            } });"""])
        self.browser.go(self.url)
        self.assertEqual(self.browser.ready(), "drawn")
        self.browser.settled(0)
        self.assert_rows(journey()[0])
        self.assertEqual(self.browser.js("return window.disabled;"), 10)
        self.assertEqual(self.browser.js("return document.querySelectorAll('[aria-disabled]').length;"), 0)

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
