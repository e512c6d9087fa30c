"""What the page says where the screen would be when the game cannot load or stops."""

import re
import unittest

from support import FOLDER, KEYBOARD, browser

# Points the console's map at 0x07000000, where the board has no memory: the next screen the game draws
# stops the board. The console is the one object holding the map ring's address followed by its colours
# 0 and 31 and orientation 0.
MISPLACE_THE_MAP = """
    const heap = window.Module.HEAPU8;
    const words = new Uint32Array(heap.buffer, 0, heap.length >> 2);
    const found = [];
    for (let i = 0; i < words.length; i++) {
      const at = 4 * i;
      if (words[i] === 0x06004000 && heap[at + 4] === 0 && heap[at + 5] === 31 && heap[at + 6] === 0) found.push(i);
    }
    if (found.length !== 1) throw new Error(`the console found ${found.length} times`);
    words[found[0]] = 0x07000000;"""

NOT_FOUND = (404, "text/plain", b"not found")
NOT_LOADED = r"could not be loaded: its file tolvane\.wasm is missing or damaged"

CASES = [
    {"what": "tolvane.wasm missing", "replies": {"/tolvane.wasm": NOT_FOUND}, "message": NOT_LOADED},
    {"what": "tolvane.wasm damaged", "replies": {"/tolvane.wasm": (200, "application/wasm", b"not a module")},
     "message": NOT_LOADED},
    {"what": "tolvane.js missing", "replies": {"/tolvane.js": NOT_FOUND},
     "message": r"could not be loaded: its file tolvane\.js is missing"},
    {"what": "a browser without WebAssembly", "scripts": ["delete window.WebAssembly;"],
     "message": r"cannot run the game: it has no WebAssembly"},
    {"what": "the board stopped on a bad address", "loads": True,
     "message": r"stopped because of an error inside it \(board: 16-bit access to unmapped address 0x07000000\)"},
]


class Errors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = browser.Browser()
        cls.addClassCleanup(cls.browser.close)

    def test_errors_are_told_where_the_screen_would_be(self):
        b = self.browser
        for case in CASES:
            # A server of its own for each case, so that no file comes from the cache of another.
            with self.subTest(case["what"]), browser.Server(FOLDER, case.get("replies")) as server:
                b.tab(scripts=case.get("scripts", ()))
                b.go(server.url)
                ready = b.ready()
                if case.get("loads"):
                    self.assertEqual(ready, "drawn")
                    b.js(MISPLACE_THE_MAP)
                    b.press(KEYBOARD["START"])
                else:
                    self.assertRegex(ready, case["message"], "ready is rejected with the message")
                b.wait_for("return !document.getElementById('message').hidden;", "the message")
                shown = b.js("""
                    const message = document.getElementById('message'), screen = document.getElementById('screen');
                    const m = message.getBoundingClientRect(), s = screen.getBoundingClientRect();
                    return {
                      text: message.textContent,
                      inside: m.width > 0 && m.height > 0 && m.left >= s.left && m.right <= s.right
                        && m.top >= s.top && m.bottom <= s.bottom,
                      waiting: window.tolvane.waiting,
                    };""")
                self.assertRegex(shown["text"], case["message"])
                self.assertTrue(shown["inside"], "the message stands where the screen is")
                self.assertFalse(shown["waiting"], "no game waits for keys behind the message")
                if case.get("replies"):
                    self.assertTrue(set(case["replies"]) <= set(server.requests), "the page asked for the file")


if __name__ == "__main__":
    unittest.main(verbosity=2)
