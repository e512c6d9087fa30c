"""make serve and a first visit: each file sent as its brotli or gzip copy with the headers that a service
worker's page needs and the page's preloads, conditional requests answered by tag as the standard compares
them, 200 clients at once all served on kept-alive connections, each file moved once on a first visit, and
a first paint that is the final layout."""

import os
import threading
import unittest
import urllib.error
import urllib.request

import clients
import serve
from support import FOLDER, PHONE, browser

SLOW_PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, **PHONE}
PC = {"width": 1280, "height": 800, "deviceScaleFactor": 1}
SLOW_NETWORK = {"offline": False, "latency": 400, "downloadThroughput": 400_000 / 8, "uploadThroughput": 400_000 / 8}
FAST_NETWORK = {"offline": False, "latency": 40, "downloadThroughput": 10_000_000 / 8, "uploadThroughput": 5_000_000 / 8}

# The sum of the layout shifts that no input caused, from the first frame on.
SHIFTS = """
    window.shifts = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.shifts.push(entry.value);
    }).observe({ type: 'layout-shift', buffered: true });"""


def sent_size(path):
    """The bytes of a path's file as make serve sends it to Chromium: its brotli copy where it has one."""
    name = os.path.join(FOLDER, path.lstrip("/").split("?")[0] or "index.html")
    return os.path.getsize(name + ".br" if os.path.exists(name + ".br") else name)


class Serving(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = browser.Browser()
        cls.addClassCleanup(cls.browser.close)

    def start(self, **how):
        """make serve's server on the folder, on a port of its own (so an origin of its own)."""
        httpd = serve.server(FOLDER, **how)
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        self.addCleanup(httpd.server_close)
        self.addCleanup(httpd.shutdown)
        return httpd, f"http://127.0.0.1:{httpd.server_address[1]}/"

    def get(self, url, **headers):
        try:
            with urllib.request.urlopen(urllib.request.Request(url, headers=headers)) as response:
                return response.status, dict(response.headers), response.read()
        except urllib.error.HTTPError as error:
            return error.code, dict(error.headers), error.read()

    def test_each_file_as_the_copy_the_browser_takes_with_its_headers(self):
        _, url = self.start()
        # (path, Accept-Encoding, the coding sent, the file whose bytes come)
        cases = [
            ("", "gzip, deflate, br", "br", "index.html.br"),
            ("index.html", "gzip", "gzip", "index.html.gz"),
            ("tolvane.wasm", "br;q=0, gzip", "gzip", "tolvane.wasm.gz"),
            ("tolvane.wasm", "br", "br", "tolvane.wasm.br"),
            ("page.js", "", None, "page.js"),
            ("page.js?v=1", "identity", None, "page.js"),
            ("icon-192.png", "gzip, br", None, "icon-192.png"),
        ]
        for path, accepts, coding, file in cases:
            with self.subTest(f"{path or '/'} for {accepts or 'no coding'}"):
                status, headers, body = self.get(url + path, **{"Accept-Encoding": accepts} if accepts else {})
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("Content-Encoding"), coding)
                with open(os.path.join(FOLDER, file), "rb") as f:
                    self.assertEqual(body, f.read())
                self.assertEqual(headers["Cache-Control"], "no-cache")
                if not file.endswith(".png"):
                    self.assertEqual(headers.get("Vary"), "Accept-Encoding")
                again = self.get(url + path, **{"Accept-Encoding": accepts, "If-None-Match": headers["ETag"]})
                self.assertEqual((again[0], again[2]), (304, b""), "a copy the browser has is not sent again")
        self.assertEqual(self.get(url + "sw.js")[1]["Cache-Control"], "no-cache")
        # The page names what its head loads, so that the browser asks for it before the page has come.
        self.assertEqual(self.get(url)[1]["Link"].split(", "), [
            "<page.css>; rel=preload; as=style", "<loader.js>; rel=preload; as=script",
            "<keep.js>; rel=preload; as=script", "<page.js>; rel=preload; as=script",
            "<tolvane.js>; rel=preload; as=script",
            "<tolvane.wasm>; rel=preload; as=fetch; type=application/wasm; crossorigin"])
        self.assertNotIn("Link", self.get(url + "page.js")[1])
        self.assertRegex(self.get(url + "tolvane.wasm")[1]["Content-Type"], "^application/wasm")
        for path in ("tolvane.wasm.gz", "nothing.js", "..%2f..%2fetc/passwd", "../README.md"):
            with self.subTest(path):
                self.assertEqual(self.get(url + path)[0], 404)

    def test_a_copy_the_browser_has_is_named_by_its_tag_weak_or_strong_or_by_a_star(self):
        _, url = self.start()
        tag = self.get(url + "page.js")[1]["ETag"]
        cases = [(tag, 304), ("W/" + tag, 304), (f'"other", W/{tag}', 304), ("*", 304),
                 ('"other"', 200), ('W/"other"', 200)]
        for header, status in cases:
            with self.subTest(header):
                self.assertEqual(self.get(url + "page.js", **{"If-None-Match": header})[0], status)

    def test_two_hundred_clients_at_once_are_all_served_on_kept_connections(self):
        httpd, _ = self.start()
        for statuses, kept, _ in clients.at_once(httpd.server_address[1], clients.PAGE):
            self.assertEqual(statuses, [200] * len(clients.PAGE))
            self.assertTrue(kept, "the server closed a connection")

    def first_visit(self, httpd, url):
        """A first visit until the service worker has stored the page: the bytes of each answer's body
        by path, as the server sent them and as the page's own requests received them."""
        b = self.browser
        b.tab()
        b.cdp("Network.enable")
        b.go(url)
        self.assertEqual(b.ready(), "drawn")
        b.wait_for("return navigator.serviceWorker.controller !== null;", "the service worker to store the page")
        sent = {}
        for path, _, length in httpd.sent:
            sent[path] = sent.get(path, 0) + length
        return sent, b.transfers()

    def test_a_first_visit_moves_each_file_once_compressed(self):
        httpd, url = self.start()
        sent, received = self.first_visit(httpd, url)
        # The page itself the worker stores under its own name, index.html, a request of its own.
        for path, length in sent.items():
            if path not in ("/", "/index.html"):
                with self.subTest(path):
                    self.assertEqual(length, sent_size(path), "sent other than once, compressed")
        files = sum(sent_size(path) for path in sent if path != "/index.html")
        self.assertLessEqual(sum(sent.values()), 1.05 * files, sent)
        # What the page's own requests received is what was sent.
        for address, length in received.items():
            self.assertEqual(length, sent_size(address[len(url) - 1:]), address)

    def test_a_server_that_answers_no_conditional_requests_still_sends_each_file_once(self):
        httpd, url = self.start(conditional=False)
        sent, _ = self.first_visit(httpd, url)
        # Chromium asks for the page's icon twice on its own, the second time by date (a 304 from
        # make serve): the page and its worker ask for none of it.
        self.assertLessEqual(sent.pop("/icon-192.png"), 2 * sent_size("/icon-192.png"))
        self.assertEqual(sum(sent.values()), sum(sent_size(path) for path in sent if path != "/index.html"), sent)

    def test_the_first_paint_is_the_final_layout(self):
        b = self.browser
        for what, viewport, network, cpu in (("the slow phone", SLOW_PHONE, SLOW_NETWORK, 6),
                                             ("a phone", SLOW_PHONE, FAST_NETWORK, 2), ("a PC", PC, FAST_NETWORK, 1)):
            with self.subTest(what):
                _, url = self.start()
                b.tab(viewport, scripts=[SHIFTS])
                b.cdp("Network.enable")
                b.cdp("Network.emulateNetworkConditions", **network)
                b.cdp("Emulation.setCPUThrottlingRate", rate=cpu)
                try:
                    b.go(url)
                    self.assertEqual(b.ready(), "drawn")
                    shifts = b.js("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame("
                                  "() => done(window.shifts))));")
                finally:
                    b.cdp("Emulation.setCPUThrottlingRate", rate=1)
                self.assertLess(sum(shifts), 0.05, shifts)


if __name__ == "__main__":
    unittest.main(verbosity=2)
