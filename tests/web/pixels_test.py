"""The page's picture against the cartridge's in the emulator core after the same presses, colour by colour at
the console's 5 bits a channel."""

import base64
import unittest

from support import PageTest, first_difference, journey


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
