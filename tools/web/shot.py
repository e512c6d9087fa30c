"""make screenshots, the web part: the page in headless Chromium after a right answer in a new game, saved as
PNG, in a PC window (web.png) and on a phone held sideways, at the phone's resolution (web-phone.png).

    /usr/bin/python3 tools/web/shot.py FOLDER DOCS     FOLDER: the built page; DOCS: where the pictures go"""

import math
import os
import sys

try:
    from browser import KEYBOARD, Browser, Server, expand_keys
except ImportError as error:
    raise SystemExit(f"shot: {error}")

PC = {"width": 760, "height": 720, "deviceScaleFactor": 1}
PHONE_SIDEWAYS = {"width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True, "touch": True}


def after_a_right_answer(browser, url, viewport):
    browser.tab(viewport)
    browser.forget(url)
    browser.cdp("Emulation.setScrollbarsHidden", hidden=True)
    browser.cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": "light"}])
    browser.go(url)
    if browser.ready() != "drawn":
        raise SystemExit("the page did not draw its title")
    presses = expand_keys("START,START,UP*12,A")
    for name in presses:
        browser.press(KEYBOARD[name])
    browser.settled(len(presses))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    docs = sys.argv[2] if len(sys.argv) > 2 else "docs"
    shots = []
    try:
        with Server(folder) as server, Browser() as browser:
            after_a_right_answer(browser, server.url, PC)
            pad = browser.js("return document.querySelector('.menu').getBoundingClientRect().bottom;")
            shots.append(("web.png", browser.screenshot({"x": 0, "y": 0, "width": PC["width"], "height": math.ceil(pad) + 12}),
                          "the page after a right answer"))
            after_a_right_answer(browser, server.url, PHONE_SIDEWAYS)
            shots.append(("web-phone.png", browser.screenshot(), "the same on a phone held sideways"))
    except FileNotFoundError as error:
        raise SystemExit(f"shot: {error}")
    for name, png, what in shots:
        with open(os.path.join(docs, name), "wb") as f:
            f.write(png)
        print(f"{os.path.join(docs, name)}: {what}")


if __name__ == "__main__":
    main()
