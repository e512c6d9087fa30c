"""The installed Chromium, headless under chromedriver, on the web page served from a folder by Python's
static server on the loopback interface: for the page's tests, its benchmark and its screenshot."""

import base64
import functools
import http.server
import json
import os
import shutil
import tempfile
import threading

try:
    from selenium import webdriver
    from selenium.common.exceptions import JavascriptException, TimeoutException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.support.wait import WebDriverWait
except ImportError as error:
    raise ImportError(f"selenium is not installed (Debian package python3-selenium): {error}") from error

WIDTH, HEIGHT = 240, 160

# The console buttons' keyboard keys on the page.
KEYBOARD = {
    "UP": "ArrowUp", "DOWN": "ArrowDown", "LEFT": "ArrowLeft", "RIGHT": "ArrowRight",
    "A": "x", "B": "z", "START": "Enter", "SELECT": "Backspace", "L": "a", "R": "s",
}

# What a real keyboard sends for each key: its code, its Windows key code and the text it types.
KEY_EVENTS = {
    "ArrowUp": ("ArrowUp", 38, ""), "ArrowDown": ("ArrowDown", 40, ""),
    "ArrowLeft": ("ArrowLeft", 37, ""), "ArrowRight": ("ArrowRight", 39, ""),
    "x": ("KeyX", 88, "x"), "z": ("KeyZ", 90, "z"), "a": ("KeyA", 65, "a"), "s": ("KeyS", 83, "s"),
    "Enter": ("Enter", 13, "\r"), "Backspace": ("Backspace", 8, ""), " ": ("Space", 32, " "),
}
# The modifier bits of the DevTools protocol's key events.
ALT, CTRL, META, SHIFT = 1, 2, 4, 8

# A PC window, unless a test asks for another.
DEFAULT_VIEWPORT = {"width": 800, "height": 900}

# How long a wait may take before the test fails: no time is asserted, so it is generous for a loaded machine.
WAIT_LIMIT = 90.0


def expand_keys(keys):
    """"UP*12,A" as button names, one a press."""
    presses = []
    for step in keys.split(",") if keys else []:
        name, _, count = step.partition("*")
        presses += [name] * int(count or 1)
    return presses


def find_program(setting, names):
    """The program named by the environment variable `setting`, else the first of `names` on PATH,
    else in /usr/bin."""
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return os.path.join("/usr/bin", names[0])


# A reply that never comes, until the server is told otherwise or stops.
HOLD = "hold"


class Server:
    """Serves `folder` on 127.0.0.1 at `port` (by default one the system picks), and logs the paths asked
    for. With `under` ("games/tolvane/") the folder is served at that path, and nothing else is.
    `replies` maps a path ("/tolvane.wasm") to what is sent instead of the file: (status, content type,
    body), the same with a fourth item, the number of bytes after which the connection breaks, or HOLD.
    `headers` are sent with every answer (a host's Content-Security-Policy, say)."""

    def __init__(self, folder, replies=None, port=0, under="", headers=None):
        if not os.path.isfile(os.path.join(folder, "index.html")):
            raise FileNotFoundError(f"no page in {folder} (run make web)")
        self.requests = []
        self.replies = dict(replies or {})
        self.changed = threading.Condition()
        self.stopping = False
        server = self
        prefix = "/" + under

        class Handler(http.server.SimpleHTTPRequestHandler):
            def end_headers(self):
                for name, value in (headers or {}).items():
                    self.send_header(name, value)
                super().end_headers()

            def do_GET(self):
                path = self.path.split("?")[0]
                server.requests.append(path)
                with server.changed:
                    server.changed.wait_for(lambda: server.replies.get(path) != HOLD or server.stopping)
                reply = server.replies.get(path)
                if not path.startswith(prefix):
                    reply = (404, "text/plain", b"not here")
                if reply is None or server.stopping:
                    self.path = "/" + self.path[len(prefix):]
                    super().do_GET()
                    return
                status, kind, body, *cut = reply
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body[:cut[0]] if cut else body)
                self.close_connection = True

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
        self.port = self.httpd.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}{prefix}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def reply(self, path, reply=None):
        """Answers `path` with `reply` from now on, or with the file again when it is None."""
        with self.changed:
            if reply is None:
                self.replies.pop(path, None)
            else:
                self.replies[path] = reply
            self.changed.notify_all()

    def stop(self):
        """Stops serving and closes the port; the server is not started again."""
        with self.changed:
            if self.stopping:
                return
            self.stopping = True
            self.changed.notify_all()
        self.httpd.shutdown()
        self.httpd.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class Browser:
    """Headless Chromium with one tab at a time; the calls act on that tab. `font_size` is the default font
    size of the browser's settings, in CSS pixels (16 unless given); `profile`, a profile folder to start
    with and keep (by default a new one, removed on close)."""

    def __init__(self, font_size=None, profile=None):
        chromium = find_program("TOLVANE_CHROMIUM", ["chromium", "chromium-browser"])
        driver = find_program("TOLVANE_CHROMEDRIVER", ["chromedriver"])
        # A missing driver would send selenium looking for one to download.
        for program, package in ((chromium, "chromium"), (driver, "chromium-driver")):
            if not os.access(program, os.X_OK):
                raise FileNotFoundError(f"{program} is not installed (Debian package {package})")
        # The package check reads what the browser tests start from here, as they run untraced.
        if os.environ.get("TOLVANE_PROGRAMS_LOG"):
            with open(os.environ["TOLVANE_PROGRAMS_LOG"], "a") as log:
                log.write(f"{os.path.realpath(chromium)}\n{os.path.realpath(driver)}\n")
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="tolvane-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + self.profile]:
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        if font_size:
            options.add_experimental_option("prefs", {"webkit": {"webprefs": {"default_font_size": font_size}}})
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        try:
            self.driver = webdriver.Chrome(service=Service(driver), options=options)
        except BaseException:
            if self.own_profile:
                shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.version = self.driver.capabilities.get("browserVersion", "")

    def close(self):
        self.driver.quit()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def js(self, script, *args):
        """Runs `script` as a function body in the page; a promise it returns is awaited."""
        return self.driver.execute_script(script, *args)

    def tab(self, viewport=None, scripts=()):
        """Replaces the tab with a new, blank one of `viewport` (width, height, deviceScaleFactor, mobile,
        touch) that runs each of `scripts` before a page's own; the logs start empty."""
        old = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        new = self.driver.current_window_handle
        self.driver.switch_to.window(old)
        self.driver.close()
        self.driver.switch_to.window(new)
        view = {**DEFAULT_VIEWPORT, **(viewport or {})}
        self.cdp("Emulation.setDeviceMetricsOverride", width=view["width"], height=view["height"],
                 deviceScaleFactor=view.get("deviceScaleFactor", 1), mobile=view.get("mobile", False))
        if view.get("touch"):
            self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        for source in scripts:
            self.cdp("Page.addScriptToEvaluateOnNewDocument", source=source)
        self.driver.get_log("performance")
        self.driver.get_log("browser")

    def go(self, url, wait=True):
        """Opens `url` in the tab, and waits for its load event unless `wait` is false."""
        if wait:
            self.driver.get(url)
        else:
            self.cdp("Page.navigate", url=url)

    def ready(self):
        """'drawn' once the title is drawn, or the message `ready` was rejected with."""
        return self.js("return window.tolvane.ready.then(() => 'drawn', (error) => error.message);")

    def open(self, url, viewport=None, scripts=()):
        """A new tab on the page with the title drawn: a new game, as the game the page kept for its origin
        is forgotten first."""
        self.tab(viewport, scripts)
        origin = "/".join(url.split("/")[:3])
        self.cdp("Storage.clearDataForOrigin", origin=origin, storageTypes="local_storage,indexeddb")
        self.go(url)
        outcome = self.ready()
        if outcome != "drawn":
            raise AssertionError(f"the page did not draw its title: {outcome}")

    def wait_for(self, script, what, *args, limit=WAIT_LIMIT):
        """Asks the page `script` until it is true, from here rather than by a poll inside the page, and
        returns what it answered. A page that is still coming, or going, is asked again."""
        try:
            return WebDriverWait(self.driver, limit, poll_frequency=0.005, ignored_exceptions=[JavascriptException]).until(
                lambda driver: driver.execute_script(script, *args))
        except TimeoutException:
            raise AssertionError(f"waited {limit:.0f} s for {what}") from None

    def settled(self, presses):
        """Waits until the game has taken `presses` presses in all and is waiting for the next."""
        self.wait_for("return window.tolvane.waiting && window.tolvane.presses === arguments[0];",
                      f"the game to wait after {presses} presses", presses)

    def key(self, down, key, code=None, text=None, repeat=False, modifiers=0):
        """A key going down (or up), as a keyboard sends it: `key` names one of KEY_EVENTS, or with
        `code` and `text` a key of another layout."""
        if code is None:
            code, number, text = KEY_EVENTS[key]
        else:
            number = KEY_EVENTS.get(key, (None, 0))[1]
        common = {"key": key, "code": code, "windowsVirtualKeyCode": number, "nativeVirtualKeyCode": number,
                  "modifiers": modifiers}
        if not down:
            self.cdp("Input.dispatchKeyEvent", type="keyUp", **common)
        elif text and not modifiers & (CTRL | ALT | META):
            self.cdp("Input.dispatchKeyEvent", type="keyDown", text=text, unmodifiedText=text, autoRepeat=repeat,
                     **common)
        else:
            self.cdp("Input.dispatchKeyEvent", type="rawKeyDown", autoRepeat=repeat, **common)

    def press(self, key, **how):
        """A key pressed and released."""
        self.key(True, key, **how)
        self.key(False, key, **how)

    def centre(self, selector):
        box = self.js("const box = document.querySelector(arguments[0]);"
                      "box.scrollIntoView({ block: 'nearest' });"
                      "const r = box.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];",
                      selector)
        return {"x": box[0], "y": box[1]}

    def click(self, selector):
        """The mouse moved onto the element, its left button pressed and released."""
        at = self.centre(selector)
        self.cdp("Input.dispatchMouseEvent", type="mouseMoved", **at)
        for kind in ("mousePressed", "mouseReleased"):
            self.cdp("Input.dispatchMouseEvent", type=kind, button="left", buttons=1 if kind == "mousePressed" else 0,
                     clickCount=1, **at)

    def tap(self, selector):
        """A finger put on the element and lifted."""
        self.touch([self.centre(selector)])

    def touch(self, path):
        """A finger put on the first point (x, y in CSS pixels of the view), moved through the others in
        steps and lifted."""
        self.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=[path[0]])
        for start, end in zip(path, path[1:]):
            for step in range(1, 9):
                at = {axis: start[axis] + (end[axis] - start[axis]) * step / 8 for axis in ("x", "y")}
                self.cdp("Input.dispatchTouchEvent", type="touchMove", touchPoints=[at])
        self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def frame(self):
        """The page's picture as RGBA bytes."""
        text = self.js("""
            const bytes = window.tolvane.frame();
            let binary = '';
            for (let i = 0; i < bytes.length; i += 8192) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
            return btoa(binary);""")
        return base64.b64decode(text)

    def errors(self):
        """What the page has logged as errors, and its uncaught exceptions, since the last call."""
        return [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]

    def requests(self):
        """The addresses the tab has asked for since the last call."""
        out = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                out.append(message["params"]["request"]["url"])
        return out

    def transfers(self):
        """The bytes of each response's body that came over the network since the last call (not from a
        cache or the service worker), by address; the logs of requests are used up."""
        addresses, bodies = {}, {}
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            params = message["params"]
            if message["method"] == "Network.responseReceived":
                response = params["response"]
                if not response.get("fromDiskCache") and not response.get("fromServiceWorker"):
                    addresses[params["requestId"]] = (response["url"], response.get("encodedDataLength", 0))
            elif message["method"] == "Network.loadingFinished" and params["requestId"] in addresses:
                address, head = addresses[params["requestId"]]
                bodies[address] = bodies.get(address, 0) + params["encodedDataLength"] - head
        return bodies

    def screenshot(self, clip=None):
        """The part `clip` (x, y, width, height in CSS pixels) of the tab, or the whole view, as PNG bytes
        at the device's resolution."""
        shot = self.cdp("Page.captureScreenshot", format="png", **({"clip": {**clip, "scale": 1}} if clip else {}))
        return base64.b64decode(shot["data"])
