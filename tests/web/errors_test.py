"""What the page says where the screen would be when the game cannot load, stops or is slow to come, and
that trying again loads the game once the fault is gone; and a server that sends the game's module as any
type of file."""

import os
import pathlib
import unittest

from support import FOLDER, KEYBOARD, browser, journey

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
# A host's strict policy, which every case is served with unless it says otherwise.
STRICT = {"Content-Security-Policy": "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"}
# A host that requires Trusted Types, naming the policies it allows.
TRUSTED = "require-trusted-types-for 'script'; trusted-types "
WASM = pathlib.Path(FOLDER, "tolvane.wasm").read_bytes()
PAGE_JS = pathlib.Path(FOLDER, "page.js").read_bytes()


def cut_short(kind):
    """A page script that hands the page half of tolvane.wasm as a response of `kind` that names the whole
    length, as engines that do not notice a broken connection do."""
    return f"""
        const fetched = window.fetch;
        window.fetch = async function (resource, ...rest) {{
          const response = await fetched.call(this, resource, ...rest);
          if (!String(resource).endsWith('tolvane.wasm')) return response;
          const bytes = await response.arrayBuffer();
          return new Response(bytes.slice(0, bytes.byteLength >> 1),
                              {{ headers: {{ 'Content-Type': '{kind}', 'Content-Length': String(bytes.byteLength) }} }});
        }};"""


# Each case: the replies of the server (put right again before trying again), or what the tab does.
CASES = [
    {"what": "tolvane.wasm missing", "replies": {"/tolvane.wasm": NOT_FOUND},
     "message": r"could not be loaded: its file tolvane\.wasm is missing \(the server answered 404\)"},
    {"what": "tolvane.wasm empty", "replies": {"/tolvane.wasm": (200, "application/wasm", b"")},
     "message": r"could not be loaded: its file tolvane\.wasm is (empty|damaged)"},
    {"what": "tolvane.wasm damaged", "replies": {"/tolvane.wasm": (200, "application/octet-stream", b"not a module")},
     "message": r"could not be loaded: its file tolvane\.wasm is damaged"},
    {"what": "the connection breaking in the middle of tolvane.wasm",
     "replies": {"/tolvane.wasm": (200, "application/wasm", WASM, len(WASM) // 2)},
     "message": r"could not be loaded: the connection failed while tolvane\.wasm was coming"},
    {"what": "tolvane.wasm cut short but whole to the browser", "scripts": [cut_short("application/wasm")],
     "message": r"could not be loaded: the connection failed while tolvane\.wasm was coming"},
    {"what": "tolvane.wasm of any type cut short but whole to the browser", "scripts": [cut_short("application/octet-stream")],
     "message": r"could not be loaded: the connection failed while tolvane\.wasm was coming"},
    {"what": "the network failing tolvane.wasm", "blocked": ["*/tolvane.wasm"],
     "message": r"could not be loaded: the connection failed while tolvane\.wasm was coming"},
    {"what": "tolvane.wasm that does not come", "replies": {"/tolvane.wasm": browser.HOLD},
     "message": r"taking long to load", "comes": True},
    {"what": "tolvane.js missing", "replies": {"/tolvane.js": NOT_FOUND},
     "message": r"could not be loaded: its file tolvane\.js is missing"},
    {"what": "tolvane.js empty", "replies": {"/tolvane.js": (200, "text/javascript", b"")},
     "message": r"could not be loaded: its file tolvane\.js is empty or damaged"},
    {"what": "keep.js missing", "replies": {"/keep.js": NOT_FOUND},
     "message": r"could not be loaded: its file keep\.js is missing or damaged"},
    {"what": "page.js missing", "replies": {"/page.js": NOT_FOUND},
     "message": r"could not be loaded: its file page\.js is missing or damaged"},
    {"what": "page.js cut short", "replies": {"/page.js": (200, "text/javascript", PAGE_JS[:len(PAGE_JS) // 2])},
     "message": r"could not be loaded: its file page\.js is missing or damaged"},
    {"what": "WebAssembly refused by the host's policy", "headers": {"Content-Security-Policy": "default-src 'self'"},
     "message": r"security policy \(Content-Security-Policy\) does not let it run WebAssembly.*'wasm-unsafe-eval'"},
    {"what": "the page's files refused by the host's policy",
     "headers": {"Content-Security-Policy": "default-src 'none'; script-src 'self'"},
     "message": r"(?s)(?=.*page\.css \(style-src\))(?=.*tolvane\.wasm \(connect-src\))"
                r"security policy \(Content-Security-Policy\) refuses its files"},
    {"what": "Trusted Types without the page's policy",
     "headers": {"Content-Security-Policy": STRICT["Content-Security-Policy"] + "; " + TRUSTED + "other"},
     "message": r"requires Trusted Types and refuses the page's own policy.*tolvane.*trusted-types"},
    {"what": "a browser without WebAssembly", "scripts": ["delete window.WebAssembly;"],
     "message": r"cannot run the game: it has no WebAssembly"},
    {"what": "the page opened from the disk", "file": True,
     "message": r"opened from the disk.*[Ss]erve its folder.*make serve"},
    {"what": "the board stopped on a bad address", "stops": True,
     "message": r"stopped because of an error inside it \(board: 16-bit access to unmapped address 0x07000000\)"},
]

SHOWN = """
    const message = document.getElementById('message'), screen = document.getElementById('screen');
    const again = document.getElementById('again');
    if (message.hidden || again.hidden) return null;
    const m = message.getBoundingClientRect(), s = screen.getBoundingClientRect();
    return {
      text: message.textContent.trim(),
      inside: m.width > 0 && m.height > 0 && m.left >= s.left && m.right <= s.right && m.top >= s.top && m.bottom <= s.bottom,
      live: document.querySelectorAll('button[data-key]:not([aria-disabled="true"])').length,
      waiting: Boolean(window.tolvane && window.tolvane.waiting),
      presses: window.tolvane ? window.tolvane.presses : 0,
      focused: document.activeElement === again,
    };"""

# Marks the page, so that a page loaded again is told from it.
MARK = "window.marked = true;"
LOADED_AGAIN = "return !window.marked && window.tolvane && window.tolvane.waiting && window.tolvane.presses === 0;"


class Errors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = browser.Browser()
        cls.addClassCleanup(cls.browser.close)

    def test_each_failure_is_told_where_the_screen_would_be_and_trying_again_mends_it(self):
        b = self.browser
        for case in CASES:
            # A server of its own for each case, so that no file comes from the cache of another.
            with self.subTest(case["what"]), browser.Server(FOLDER, case.get("replies"),
                                                            headers=case.get("headers", STRICT)) as server:
                b.tab(scripts=case.get("scripts", ()))
                if case.get("blocked"):
                    b.cdp("Network.enable")
                    b.cdp("Network.setBlockedURLs", urls=case["blocked"])
                url = pathlib.Path(os.path.abspath(FOLDER), "index.html").as_uri() if case.get("file") else server.url
                b.go(url, wait=False)
                if case.get("stops"):
                    b.wait_for("return window.tolvane && window.tolvane.waiting;", "the title")
                    b.js(MISPLACE_THE_MAP)
                    b.press(KEYBOARD["START"])
                shown = b.wait_for(SHOWN, "the message")
                self.assertRegex(shown["text"], case["message"])
                self.assertTrue(shown["inside"], "the message stands where the screen is")
                self.assertFalse(shown["waiting"], "no game waits for keys behind the message")
                self.assertEqual(shown["live"], 0, "buttons look live behind the message")
                self.assertTrue(shown["focused"], "Try again has the focus")
                b.press(KEYBOARD["A"])
                self.assertEqual(b.js(SHOWN)["presses"], shown["presses"], "a key was played behind the message")
                if case.get("replies"):
                    self.assertTrue(set(case["replies"]) <= set(server.requests), "the page asked for the file")
                    for path in case["replies"]:
                        server.reply(path, None)
                elif case.get("blocked"):
                    b.cdp("Network.setBlockedURLs", urls=[])
                else:
                    continue
                if case.get("comes"):
                    # Late is not lost: the game starts when the file comes.
                    self.assertEqual(b.ready(), "drawn")
                    self.assertTrue(b.js("return document.getElementById('message').hidden;"))
                else:
                    b.js(MARK)
                    b.click("#again")
                    b.wait_for(LOADED_AGAIN, "the game after trying again")

    def test_trying_again_asks_the_server_for_each_file_past_the_workers_store(self):
        b = self.browser
        with browser.Server(FOLDER, headers=STRICT) as server:
            b.tab()
            b.go(server.url)
            b.wait_for("return navigator.serviceWorker.controller !== null;", "the service worker to take the page")
            b.js(MARK)
            del server.requests[:]
            b.js("document.getElementById('again').click();")
            b.wait_for(LOADED_AGAIN, "the game after trying again")
            asked = set(server.requests)
            for path in ("/", "/loader.js", "/page.js", "/keep.js", "/page.css", "/tolvane.js", "/tolvane.wasm"):
                self.assertIn(path, asked, "a file came from the worker's store, not the server")

    def test_trying_again_while_the_files_cannot_be_had_stays_on_the_page_and_says_so(self):
        b = self.browser
        with browser.Server(FOLDER, headers=STRICT) as server:
            b.tab()
            b.cdp("Network.enable")
            b.cdp("Network.setBlockedURLs", urls=["*/tolvane.wasm"])
            b.go(server.url, wait=False)
            b.wait_for(SHOWN, "the message")
            b.js(MARK)
            # The server answering without the file, then no server at all.
            for blocked, told in (([], r"cannot be had yet \(the server answered 404 for tolvane\.wasm\)"),
                                  (["*"], r"cannot be had yet \(the server cannot be reached\)")):
                server.reply("/tolvane.wasm", NOT_FOUND)
                b.cdp("Network.setBlockedURLs", urls=blocked)
                b.click("#again")
                shown = b.wait_for(f"const s = (() => {{ {SHOWN} }})(); return s && /cannot be had/.test(s.text) && s;",
                                   "the message that the files cannot be had")
                self.assertRegex(shown["text"], told)
                self.assertTrue(b.js("return window.marked === true;"), "the page was left")
                self.assertTrue(shown["focused"])
                b.js("document.getElementById('message-text').textContent = '';")
            b.cdp("Network.setBlockedURLs", urls=[])
            server.reply("/tolvane.wasm", None)
            b.click("#again")
            b.wait_for(LOADED_AGAIN, "the game after trying again")

    def assert_plays(self, server):
        """The page from `server` draws its title and plays a press."""
        b = self.browser
        b.tab()
        b.go(server.url)
        self.assertEqual(b.ready(), "drawn")
        b.press(KEYBOARD["START"])
        b.settled(1)
        self.assertEqual(b.js("return window.tolvane.rows();"), journey()[1]["rows"])

    def test_a_host_that_requires_trusted_types_and_allows_the_pages_policy_plays_it(self):
        b = self.browser
        policy = STRICT["Content-Security-Policy"] + "; " + TRUSTED + "tolvane"
        with browser.Server(FOLDER, headers={"Content-Security-Policy": policy}) as server:
            self.assert_plays(server)
            b.wait_for("return navigator.serviceWorker.controller !== null;", "the service worker")
            self.assertEqual(b.errors(), [])

    def test_a_server_may_send_the_module_as_any_type_of_file(self):
        b = self.browser
        with browser.Server(FOLDER, {"/tolvane.wasm": (200, "application/octet-stream", WASM)}) as server:
            self.assert_plays(server)
            # The page's own requests: the service worker stores its copy later.
            self.assertEqual([address for address in b.requests() if address.endswith("/tolvane.wasm")],
                             [server.url + "tolvane.wasm"])
            self.assertEqual(b.errors(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
