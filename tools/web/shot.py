"""make screenshots, the web part: the page in headless Chromium after a right answer, saved as PNG.

    /usr/bin/python3 tools/web/shot.py FOLDER FILE.png     FOLDER: the built page"""

import math
import sys

from browser import KEYBOARD, Browser, Server, expand_keys

WIDTH, HEIGHT = 760, 720


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    file = sys.argv[2] if len(sys.argv) > 2 else "docs/web.png"
    with Server(folder) as server, Browser() as browser:
        browser.tab({"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1})
        browser.cdp("Emulation.setScrollbarsHidden", hidden=True)
        browser.cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": "light"}])
        browser.go(server.url)
        if browser.ready() != "drawn":
            raise SystemExit("the page did not draw its title")
        presses = expand_keys("START,START,UP*12,A")
        for name in presses:
            browser.press(KEYBOARD[name])
        browser.settled(len(presses))
        pad = browser.js("return document.querySelector('.pad').getBoundingClientRect().bottom;")
        png = browser.screenshot({"x": 0, "y": 0, "width": WIDTH, "height": math.ceil(pad) + 12})
    with open(file, "wb") as f:
        f.write(png)
    print(f"{file}: the page after a right answer")


if __name__ == "__main__":
    main()
