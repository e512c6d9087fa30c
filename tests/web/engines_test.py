"""What the page must do in every engine (TOLVANE_ENGINE's): load to the title, play random presses as the PC
board does, a held key, keep the game through a reload and a second tab, play offline after one visit, take a
new build, recover from a failed load, and fit phones. Where the engine's driver cannot do a part, that part is
skipped with the reason."""

import base64
import os
import subprocess
import time
import unittest

from support import FOLDER, KEYBOARD, PHONE, PageTest, browser, expand_keys, first_difference, journey, \
    random_presses

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTROLLED = "return navigator.serviceWorker.controller !== null;"
BUILD = "return getComputedStyle(document.documentElement).getPropertyValue('--build');"
# The browser asked to look for a new build of the page's worker.
LOOK_AGAIN = "return navigator.serviceWorker.getRegistration().then((r) => r && r.update()).then(() => true, () => false);"
NOT_FOUND = (404, "text/plain", b"not found")

# The failure's message, where the screen would be, and whether Try again has the focus.
FAILED = """
    const message = document.getElementById('message'), again = document.getElementById('again');
    if (message.hidden || again.hidden) return null;
    return { text: message.textContent.trim(), focused: document.activeElement === again };"""
LOADED_AGAIN = "return !window.marked && window.tolvane && window.tolvane.waiting && window.tolvane.presses === 0;"

# (what, viewport) in CSS pixels: the picture at a whole scale and every button reachable.
SIZES = [
    ("a phone held upright", {"width": 390, "height": 844, "deviceScaleFactor": 3, **PHONE}),
    ("a phone held sideways", {"width": 844, "height": 390, "deviceScaleFactor": 3, **PHONE}),
    ("a small phone upright", {"width": 375, "height": 667, "deviceScaleFactor": 2, **PHONE}),
    ("a small phone sideways", {"width": 667, "height": 375, "deviceScaleFactor": 2, **PHONE}),
    ("a PC window", {"width": 1280, "height": 800}),
]

# The page in a frame of a view's size, on a page of its own.
FRAMED = """<!doctype html><body style="margin: 0"><iframe src="./" title="Tolvane"
    style="display: block; border: 0; width: {width}px; height: {height}px"></iframe>"""

# The picture's and the buttons' boxes in CSS pixels of the page, the page's size and its scale.
LAYOUT = """
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left + scrollX, top: r.top + scrollY, right: r.right + scrollX, bottom: r.bottom + scrollY };
    };
    const root = document.documentElement;
    return {
      scale: window.tolvane.layout.scale,
      width: document.getElementById('picture').getBoundingClientRect().width * devicePixelRatio,
      boxes: Object.fromEntries([['picture', document.getElementById('picture')],
                                 ...[...document.querySelectorAll('button[data-key]')].map((b) => [b.dataset.key, b])]
                                .map(([name, element]) => [name, box(element)])),
      page: { width: root.clientWidth, height: root.scrollHeight, scrollWidth: root.scrollWidth },
    };"""


class EngineTest(PageTest):
    def play_steps(self, steps):
        for step in steps:
            self.play(step["keys"])
            self.assert_rows(step)

    def reopened(self, url):
        """The page loaded again in a new tab, its title or kept game drawn."""
        self.browser.tab()
        self.browser.go(url)
        self.assertEqual(self.browser.ready(), "drawn")


class Play(EngineTest):
    def test_the_title_then_random_presses_as_the_pc_board_plays_them(self):
        b = self.browser
        b.open(self.url)
        self.assert_rows(journey()[0])
        for number, press in enumerate(random_presses(seed=28, count=300, every=25), 1):
            b.press(KEYBOARD[press["keys"]])
            b.settled(number)
            self.assert_rows({"what": f"random press {number}, {press['keys']}", "rows": press["rows"]})
            if "picture" in press:
                self.assertIsNone(first_difference(b.frame(), base64.b64decode(press["picture"])),
                                  f"the picture after random press {number}")
        self.assert_no_errors()

    def test_a_held_key_is_one_press(self):
        b = self.browser
        b.open(self.url)
        for step in journey()[:6]:
            names = expand_keys(step["keys"])
            if len(names) != 1:
                self.play(step["keys"])
            else:
                self.assertEqual(self.hold(names[0]), 1, step["what"])
            self.assert_rows(step)


class Kept(EngineTest):
    def test_a_reload_keeps_the_game(self):
        site, server = self.own_copy()
        self.browser.open(server.url)
        self.play_steps(journey()[:5])
        self.browser.reload()
        self.assertEqual(self.browser.ready(), "drawn")
        self.assert_rows(journey()[4])
        self.play_steps(journey()[5:8])
        self.assert_no_errors()

    def test_a_second_tab_takes_the_game_over_and_the_first_takes_it_back(self):
        b = self.browser
        site, server = self.own_copy()
        steps = journey()
        b.open(server.url)
        self.play_steps(steps[:4])
        first = b.handle
        b.new_tab()
        second = b.handle
        b.go(server.url)
        self.assertEqual(b.ready(), "drawn")
        self.assert_rows(steps[3])
        self.play_steps(steps[4:7])

        b.switch(first)
        shown = b.wait_for("""const message = document.getElementById('message'), here = document.getElementById('here');
            return !message.hidden && here && !here.hidden && message.textContent;""", "the first tab to say so")
        self.assertIn("The game goes on in another window.", shown)
        b.click("#here")
        b.wait_for("return window.tolvane && window.tolvane.presses === 0 && window.tolvane.waiting;", "the game here")
        self.assert_rows(steps[6])
        self.play_steps(steps[7:9])
        b.switch(second)
        b.wait_for("return !document.getElementById('message').hidden;", "the second tab to say so")
        b.close_tab()
        b.switch(first)


class App(EngineTest):
    def test_offline_after_one_visit_then_a_new_build_takes_over(self):
        b = self.browser
        site, server = self.own_copy()
        url = server.url
        b.open(url)
        b.wait_for(CONTROLLED, "the service worker to take the page")
        self.play_steps(journey()[:4])

        server.stop()
        self.reopened(url)
        self.assert_rows(journey()[3])
        self.play_steps(journey()[4:6])

        with open(os.path.join(site, "page.css"), "a") as f:
            f.write(":root { --build: 2; }\n")
        subprocess.run([os.environ.get("TOLVANE_CMAKE", "cmake"), f"-DSITE={site}",
                        f"-DWORKER={os.path.join(SOURCE, 'web', 'site', 'sw.js')}", "-P",
                        os.path.join(SOURCE, "web", "stamp.cmake")], check=True)
        server = browser.Server(site, port=server.port, under="games/tolvane/")
        self.addCleanup(server.stop)
        # A load finds the new build, and a later one runs it, the kept game going on.
        self.reopened(url)
        end = time.monotonic() + browser.WAIT_LIMIT
        while b.js(BUILD) != "2":
            self.assertLess(time.monotonic(), end, "the new build did not take over")
            b.js(LOOK_AGAIN)
            time.sleep(0.5)
            b.reload()
            self.assertEqual(b.ready(), "drawn")
        self.assert_rows(journey()[5])
        self.play_steps(journey()[6:8])


class Failure(EngineTest):
    def test_a_file_that_fails_to_load_is_told_and_trying_again_loads_the_game(self):
        b = self.browser
        with browser.Server(FOLDER, {"/tolvane.wasm": NOT_FOUND}) as server:
            b.tab()
            b.go(server.url, wait=False)
            shown = b.wait_for(FAILED, "the message")
            self.assertRegex(shown["text"], r"could not be loaded: its file tolvane\.wasm is missing")
            self.assertTrue(shown["focused"], "Try again has the focus")
            server.reply("/tolvane.wasm", None)
            b.js("window.marked = true;")
            b.click("#again")
            b.wait_for(LOADED_AGAIN, "the game after trying again")
            self.play_steps(journey()[:3])


class Phones(EngineTest):
    def test_phones_and_a_pc_window_show_the_picture_whole_with_every_button_in_reach(self):
        b = self.browser
        for what, viewport in SIZES:
            if b.lacks("pixel ratio") and viewport.get("deviceScaleFactor", 1) != 1:
                what, viewport = f"{what}, at a pixel ratio of 1", {**viewport, "deviceScaleFactor": 1}
            with self.subTest(what):
                try:
                    b.open(self.url, viewport)
                except browser.Lacks:
                    self.framed(viewport)
                layout = b.js(LAYOUT)
                self.assertEqual(layout["width"], 240 * layout["scale"], "the picture is not at a whole scale")
                self.assertGreaterEqual(layout["scale"], 1)
                page = layout["page"]
                self.assertLessEqual(page["scrollWidth"], viewport["width"], "the page scrolls sideways")
                for name, box in layout["boxes"].items():
                    self.assertTrue(box["left"] >= 0 and box["top"] >= 0 and box["right"] <= page["width"]
                                    and box["bottom"] <= page["height"], f"{name} {box} is out of reach in {page}")
                if viewport.get("touch") and not b.lacks("touch"):
                    b.tap('button[data-key="START"]')
                    b.settled(1)
                    self.assertEqual(b.js("return window.tolvane.last;"), "START")
        with self.subTest("touch"):
            self.needs("touch")

    def framed(self, viewport):
        """The page in a frame of the view's size, where the engine's window cannot be made that small."""
        b = self.browser
        self.server.reply("/tolvane-framed", (200, "text/html", FRAMED.format(**viewport).encode()))
        b.tab()
        b.forget(self.url)
        b.go(self.url + "tolvane-framed")
        b.enter_frame("iframe")
        self.assertEqual(b.ready(), "drawn")


if __name__ == "__main__":
    unittest.main(verbosity=2)
