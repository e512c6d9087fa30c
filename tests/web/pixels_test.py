"""The page's picture against the cartridge's in the emulator core after the same presses, colour by colour at
the console's 5 bits a channel."""

import base64
import unittest

from support import WIDTH, PageTest, journey


def first_difference(page, core):
    if len(page) != len(core):
        return f"{len(page)} bytes against the core's {len(core)}"
    for i, (mine, theirs) in enumerate(zip(page, core)):
        channel = i % 4
        if (mine != 255) if channel == 3 else (mine >> 3 != theirs >> 3):
            pixel = i >> 2
            return f"pixel ({pixel % WIDTH}, {pixel // WIDTH}) channel {channel}: {mine} against the core's {theirs}"
    return None


class Pixels(PageTest):
    def test_the_pages_picture_is_the_cartridges(self):
        self.browser.open(self.url)
        for step in journey():
            self.play(step["keys"])
            if "picture" in step:
                with self.subTest(step["what"]):
                    self.assertIsNone(first_difference(self.browser.frame(), base64.b64decode(step["picture"])))


if __name__ == "__main__":
    unittest.main(verbosity=2)
