"""The page as an app, served from a folder below the server's root: installable, with icons drawn in the
console's colours."""

import json
import re
import unittest
import urllib.parse

from support import PageTest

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
