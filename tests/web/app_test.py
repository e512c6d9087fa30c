"""The page as an app, served from a folder below the server's root: installable, with icons drawn in the
console's colours; stored on the first visit and played with the network off; replaced by a new build at the next load, a build stored only whole; nothing
outside the folder asked for or stored; and, without service workers, played as a plain page."""

import collections
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse

from support import FOLDER, NEW_WORKER, PageTest, browser, journey

SOURCE = pathlib.Path(__file__).resolve().parents[2]

# Each icon of the manifest: its size, and the colours of its opaque pixels.
ICONS = """return (async (icons) => {
    const out = [];
    for (const icon of icons) {
      const image = new Image();
      image.src = icon.src;
      await image.decode();
      const work = new OffscreenCanvas(image.naturalWidth, image.naturalHeight).getContext('2d');
      work.drawImage(image, 0, 0);
      const data = work.getImageData(0, 0, image.naturalWidth, image.naturalHeight).data;
      const colours = new Set();
      for (let i = 0; i < data.length; i += 4) if (data[i + 3] === 255) colours.add(data.slice(i, i + 3).join());
      out.push({ size: `${image.naturalWidth}x${image.naturalHeight}`, colours: [...colours] });
    }
    return out;
  })(...arguments);"""

# The page's picture's colours.
FRAME_COLOURS = """
    const frame = window.tolvane.frame(), colours = new Set();
    for (let i = 0; i < frame.length; i += 4) colours.add(frame.slice(i, i + 3).join());
    return [...colours];"""

# Every build's store of the origin, with the addresses it holds.
STORES = """return (async () => {
    const out = {};
    for (const name of await caches.keys()) if (!name.startsWith('tolvane pages ')) out[name] = (await (await caches.open(name)).keys()).map((r) => r.url);
    return out;
  })();"""

CONTROLLED = "return navigator.serviceWorker.controller !== null;"
# The folder's worker installed (again), to the end: 'activated', or 'redundant' where the install failed.
INSTALLED = """return navigator.serviceWorker.register('sw.js').then((registration) => new Promise((settle) => {
    const worker = registration.installing || registration.waiting || registration.active;
    if (!worker) settle('redundant');
    const done = () => ['activated', 'redundant'].includes(worker.state) && settle(worker.state);
    worker.addEventListener('statechange', done);
    done();
  }));"""
SHOWN = """return { version: document.getElementById('version').textContent,
                 build: getComputedStyle(document.documentElement).getPropertyValue('--build') };"""
OFFLINE = {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}


def rgb(text):
    """'#e8e6e1' or 'rgb(232, 230, 225)' as (232, 230, 225)."""
    if text.startswith("#"):
        return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))
    return tuple(int(n) for n in re.findall(r"\d+", text)[:3])


class App(PageTest):
    under = "games/tolvane/"

    def test_installable_with_its_icons_drawn_in_the_consoles_colours(self):
        b = self.browser
        b.tab()
        b.cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": "light"}])
        b.go(self.url)
        self.assertEqual(b.ready(), "drawn")
        self.assertEqual(b.cdp("Page.getInstallabilityErrors")["installabilityErrors"], [])
        got = b.cdp("Page.getAppManifest")
        self.assertEqual((got["url"], got["errors"]), (self.url + "manifest.webmanifest", []))
        manifest = json.loads(got["data"])

        def here(address):
            return urllib.parse.urljoin(got["url"], address)
        self.assertEqual((here(manifest["start_url"]), here(manifest["scope"])), (self.url, self.url))
        # The app is its folder, as the manifest names no id (which is taken from the host's root): two copies in
        # two folders are two apps.
        self.assertNotIn("id", manifest)
        self.assertEqual(b.cdp("Page.getAppId")["appId"], self.url)
        self.assertRegex(b.js("return document.querySelector('meta[name=description]').content;"), "66 books of the Bible")
        self.assertIn(manifest["display"], ("standalone", "fullscreen"))
        self.assertTrue(manifest["name"] and manifest["short_name"] and manifest["description"])
        page = b.js("return [getComputedStyle(document.body).backgroundColor,"
                    " document.querySelector('meta[name=theme-color][media*=light]').content];")
        self.assertEqual([rgb(manifest["background_color"]), rgb(manifest["theme_color"])], [rgb(c) for c in page])

        icons = manifest["icons"]
        drawn = b.js(ICONS, [{"src": here(icon["src"])} for icon in icons])
        console = set(b.js(FRAME_COLOURS))
        for icon, seen in zip(icons, drawn):
            with self.subTest(icon["src"]):
                self.assertEqual(seen["size"], icon["sizes"])
                self.assertLessEqual(set(seen["colours"]), console, "colours not of the console's picture")
                self.assertEqual(len(seen["colours"]), 2, "not the console's screen and letters")
        self.assertEqual(sorted(icon["sizes"] for icon in icons if icon.get("purpose", "any") == "any"),
                         ["192x192", "512x512"])
        self.assertEqual([icon["sizes"] for icon in icons if icon.get("purpose") == "maskable"], ["512x512"])

    def test_after_one_visit_it_plays_offline_and_a_new_build_takes_over_at_the_next_load(self):
        b = self.browser
        # A copy of the page, built again below, on an origin of its own.
        work = tempfile.mkdtemp(prefix="tolvane-app-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        site = shutil.copytree(FOLDER, os.path.join(work, "site"))
        server = browser.Server(site, under=self.under)
        self.addCleanup(server.stop)
        url = server.url
        b.open(url)
        b.wait_for(CONTROLLED, "the service worker to take the page")
        first = b.js(SHOWN)
        self.assertTrue(first["version"])
        [old] = b.js(STORES)
        # The worker stored what the page had fetched, each file once and the page under its own address.
        asked = collections.Counter(server.requests)
        self.assertEqual([path for path, times in asked.items() if times > 1], [])
        self.assertNotIn("/" + self.under + "index.html", asked)

        # The network off: no server, and the browser offline.
        server.stop()
        b.tab()
        b.cdp("Network.enable")
        b.cdp("Network.emulateNetworkConditions", **OFFLINE)
        b.go(url)
        self.assertEqual(b.ready(), "drawn")
        for step in journey()[:4]:
            self.play(step["keys"])
            self.assert_rows(step)
        self.assertEqual(b.errors(), [])

        # A build with a changed file, in the same place, and no repository to name it.
        with open(os.path.join(site, "page.css"), "a") as f:
            f.write(":root { --build: 2; }\n")
        subprocess.run([os.environ.get("TOLVANE_CMAKE", "cmake"), f"-DSITE={site}",
                        f"-DWORKER={SOURCE / 'web' / 'site' / 'sw.js'}", "-P", str(SOURCE / "web" / "stamp.cmake")], check=True)
        asked = server.requests
        server = browser.Server(site, port=server.port, under=self.under)
        self.addCleanup(server.stop)
        # The visit that finds it plays the stored build, and keeps its files once the new one has taken over...
        b.tab()
        b.go(url)
        self.assertEqual(b.ready(), "drawn")
        self.assertEqual(b.js(SHOWN), first)
        b.wait_for(NEW_WORKER, "the new build's worker to take the page")
        css = b.js("return fetch('page.css').then((r) => r.text());")
        self.assertFalse("--build" in css, "the open page was given the new build's page.css")
        self.assertEqual(b.js(SHOWN), first)
        # ...and the next load, a reload, runs the new one, of which the store is then the only one.
        b.go(url)
        self.assertEqual(b.ready(), "drawn")
        shown = b.js(SHOWN)
        self.assertEqual(shown["build"], "2")
        self.assertRegex(shown["version"], "^[0-9a-f]{12}$")
        self.assertNotEqual(shown["version"], first["version"])
        stores = b.wait_for(STORES.replace("return out;", "return Object.keys(out).length === 1 && out;"),
                            "the old store to go")
        [new] = stores
        self.assertNotEqual(new, old)
        # The game played offline goes on.
        self.assert_rows(journey()[3])
        self.play(journey()[4]["keys"])
        self.assert_rows(journey()[4])

        # Nothing outside the folder is asked for or stored.
        self.assertEqual([path for path in asked + server.requests if not path.startswith("/" + self.under)], [])
        self.assertEqual([address for address in stores[new] if not address.startswith(url)], [])
        self.assertIn(url + "tolvane.wasm", stores[new])
        self.assertEqual(b.errors(), [])

    def test_a_build_is_stored_only_when_every_file_has_its_hash(self):
        b = self.browser
        with open(os.path.join(FOLDER, "page.css"), "rb") as f:
            css = f.read()
        for what, replies in [("every file as built", {}),
                              ("a file of another build", {"/" + self.under + "page.css": (200, "text/css",
                                                                                          css + b"\n")})]:
            with self.subTest(what), browser.Server(FOLDER, replies=replies, under=self.under) as server:
                b.open(server.url)
                outcome = b.js(INSTALLED)
                stores = b.js(STORES)
                if replies:
                    self.assertEqual((outcome, stores), ("redundant", {}))
                else:
                    self.assertEqual((outcome, len(stores)), ("activated", 1))

    def test_without_service_workers_it_plays_as_a_page(self):
        b = self.browser
        # An origin of its own, so that no worker of another test's has the page.
        with browser.Server(FOLDER, under=self.under) as server:
            b.open(server.url, scripts=["delete Navigator.prototype.serviceWorker;"])
            for step in journey()[:4]:
                self.play(step["keys"])
                self.assert_rows(step)
            self.assertNotIn("/" + self.under + "sw.js", server.requests)
            self.assertEqual(b.errors(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
