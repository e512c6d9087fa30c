"""The installed browsers on the web page served from a folder by Python's static server on the loopback
interface, for the page's tests, its benchmark and its screenshot: Chromium headless under chromedriver,
Firefox ESR headless over its own WebDriver BiDi socket, and WebKitGTK's MiniBrowser under WebKitWebDriver
on a display of its own (Xvfb). Each engine has the calls of Engine; Chromium has more, over its DevTools
protocol."""

import base64
import ctypes
import functools
import glob
import http.server
import inspect
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import warnings

import bidi

try:
    from selenium import webdriver
    from selenium.common.exceptions import JavascriptException, WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.webkitgtk.service import Service as WebKitService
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


class Lacks(Exception):
    """What an engine's driver cannot do, as the reason a test gives for leaving it out."""


# The WebDriver key values of the keys that are not the character they type, and of the modifiers.
KEY_VALUES = {"ArrowUp": Keys.ARROW_UP, "ArrowDown": Keys.ARROW_DOWN, "ArrowLeft": Keys.ARROW_LEFT,
              "ArrowRight": Keys.ARROW_RIGHT, "Enter": Keys.ENTER, "Backspace": Keys.BACKSPACE}
MODIFIER_VALUES = {SHIFT: Keys.SHIFT, CTRL: Keys.CONTROL, ALT: Keys.ALT, META: Keys.META}

# The picture's RGBA bytes, as base64 text.
FRAME = """
    const bytes = window.tolvane.frame();
    let binary = '';
    for (let i = 0; i < bytes.length; i += 8192) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(binary);"""

# The middle of the element in the view, once it has been scrolled into it.
CENTRE = """
    const box = document.querySelector(arguments[0]);
    box.scrollIntoView({ block: 'nearest' });
    const r = box.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];"""


def log_programs(*programs):
    """The package check reads what the browser tests start from here, as they run untraced."""
    if os.environ.get("TOLVANE_PROGRAMS_LOG"):
        with open(os.environ["TOLVANE_PROGRAMS_LOG"], "a") as log:
            log.writelines(os.path.realpath(program) + "\n" for program in programs)


def installed(*programs):
    """Each of (program, its Debian package) is there to run; a missing driver would send selenium looking
    for one to download."""
    for program, package in programs:
        if not os.access(program, os.X_OK):
            raise FileNotFoundError(f"{program} is not installed (Debian package {package})")


def ended_with_us():
    """Run in a child before its program: the child is sent SIGTERM when the process that started it ends."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Engine:
    """One tab at a time (a window where the engine has no tabs); the calls act on that tab. `name` is the
    engine's, and `lacking` what its driver cannot do, with the reason: "touch", "scripts before load",
    "pixel ratio", "errors" (reading what the page logged)."""

    name = ""
    lacking = {}

    def lacks(self, what):
        """Why the driver cannot do `what`, or None where it can."""
        return self.lacking.get(what)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def ready(self):
        """'drawn' once the title is drawn, or the message `ready` was rejected with."""
        return self.js("return window.tolvane.ready.then(() => 'drawn', (error) => error.message);")

    def forget(self, url):
        """The origin of `url` keeps nothing: the game it kept is gone."""
        self.go("/".join(url.split("/")[:3]) + "/tolvane-nothing-here")
        self.js("""localStorage.clear();
            return indexedDB.databases().then((all) => Promise.all(all.map(({ name }) => new Promise((done) => {
              const deleting = indexedDB.deleteDatabase(name);
              deleting.onsuccess = deleting.onerror = deleting.onblocked = done;
            }))));""")

    def open(self, url, viewport=None, scripts=()):
        """A new tab on the page with the title drawn: a new game, as the game the page kept for its origin
        is forgotten first."""
        self.tab(viewport, scripts)
        self.forget(url)
        self.go(url)
        outcome = self.ready()
        if outcome != "drawn":
            raise AssertionError(f"the page did not draw its title: {outcome}")

    def wait_for(self, script, what, *args, limit=WAIT_LIMIT):
        """Asks the page `script` until it is true, from here rather than by a poll inside the page, and
        returns what it answered. A page that is still coming, or going, is asked again."""
        end = time.monotonic() + limit
        while True:
            try:
                answer = self.js(script, *args)
                if answer:
                    return answer
            except (JavascriptException, bidi.BidiError):
                pass
            if time.monotonic() > end:
                raise AssertionError(f"waited {limit:.0f} s for {what}")
            time.sleep(0.005)

    def settled(self, presses):
        """Waits until the game has taken `presses` presses in all and is waiting for the next."""
        self.wait_for("return window.tolvane.waiting && window.tolvane.presses === arguments[0];",
                      f"the game to wait after {presses} presses", presses)

    def press(self, key, **how):
        """A key pressed and released."""
        self.key(True, key, **how)
        self.key(False, key, **how)

    def centre(self, selector):
        box = self.js(CENTRE, selector)
        return {"x": box[0], "y": box[1]}

    def frame(self):
        """The page's picture as RGBA bytes."""
        return base64.b64decode(self.js(FRAME))


class Selenium(Engine):
    """What the engines driven through selenium share. `tabs`: what new_tab opens, a "tab" or a "window"."""

    tabs = "tab"

    def js(self, script, *args):
        """Runs `script` as a function body in the page; a promise it returns is awaited."""
        return self.driver.execute_script(script, *args)

    def reload(self):
        self.driver.refresh()

    @property
    def handle(self):
        """The tab's name, for switch."""
        return self.driver.current_window_handle

    def new_tab(self):
        """Opens a blank tab beside this one and acts on it from now on."""
        self.driver.switch_to.new_window(self.tabs)

    def switch(self, handle):
        self.driver.switch_to.window(handle)

    def close_tab(self):
        """Closes the tab; switch to another to go on."""
        self.driver.close()

    def enter_frame(self, selector):
        """The calls act in the frame `selector` from now on, until the next tab."""
        self.driver.switch_to.frame(self.driver.find_element(By.CSS_SELECTOR, selector))


class Browser(Selenium):
    """Headless Chromium. `font_size` is the default font size of the browser's settings, in CSS pixels (16
    unless given); `profile`, a profile folder to start with and keep (by default a new one, removed on
    close)."""

    name = "chromium"

    def __init__(self, font_size=None, profile=None):
        chromium = find_program("TOLVANE_CHROMIUM", ["chromium", "chromium-browser"])
        driver = find_program("TOLVANE_CHROMEDRIVER", ["chromedriver"])
        installed((chromium, "chromium"), (driver, "chromium-driver"))
        log_programs(chromium, driver)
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

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def forget(self, url):
        origin = "/".join(url.split("/")[:3])
        self.cdp("Storage.clearDataForOrigin", origin=origin, storageTypes="local_storage,indexeddb")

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


# What Firefox is set to before it starts: nothing of its own over the network, and no first-run pages.
FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False, "browser.startup.homepage_override.mstone": "ignore",
    "app.update.disabledForTesting": True, "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False, "browser.aboutwelcome.enabled": False,
    "services.settings.server": "", "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False, "extensions.update.enabled": False,
    "browser.safebrowsing.update.enabled": False, "messaging-system.rsexperimentloader.enabled": False,
}


class Firefox(Engine):
    """Firefox ESR, headless, over the WebDriver BiDi socket it opens itself."""

    name = "firefox"

    def __init__(self):
        firefox = find_program("TOLVANE_FIREFOX", ["firefox-esr", "firefox"])
        installed((firefox, "firefox-esr"))
        log_programs(firefox)
        self.profile = tempfile.mkdtemp(prefix="tolvane-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            prefs.writelines(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n"
                             for name, value in FIREFOX_PREFS.items())
        self.process = subprocess.Popen(
            [firefox, "--headless", "--no-remote", "--profile", self.profile, "--remote-debugging-port=0", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=ended_with_us)
        self.session = None
        try:
            self.session = bidi.Session(self.address(), WAIT_LIMIT)
            self.version = self.session.send("session.new", capabilities={})["capabilities"]["browserVersion"]
            self.session.send("session.subscribe", events=["log.entryAdded"])
            self.context = self.session.send("browsingContext.getTree")["contexts"][0]["context"]
        except BaseException:
            self.close()
            raise

    def address(self):
        """The BiDi socket's address, from the file Firefox writes into the profile once it listens."""
        written = os.path.join(self.profile, "WebDriverBiDiServer.json")
        end = time.monotonic() + WAIT_LIMIT
        while time.monotonic() < end and self.process.poll() is None:
            try:
                with open(written) as f:
                    server = json.load(f)
                return f"ws://{server['ws_host']}:{server['ws_port']}/session"
            except (OSError, ValueError):
                time.sleep(0.05)
        raise RuntimeError("Firefox did not open its WebDriver BiDi socket")

    def close(self):
        if self.session:
            try:
                self.session.send("browser.close", limit=10)
            except Exception:
                pass
            self.session.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def send(self, method, **params):
        return self.session.send(method, **params)

    def js(self, script, *args):
        answer = self.send("script.callFunction", functionDeclaration=f"async function () {{\n{script}\n}}",
                           awaitPromise=True, target={"context": self.context},
                           arguments=[bidi.local(arg) for arg in args], resultOwnership="none",
                           serializationOptions={"maxObjectDepth": 32, "maxDomDepth": 0})
        if answer["type"] == "exception":
            raise JavascriptException(answer["exceptionDetails"]["text"])
        return bidi.remote(answer["result"])

    def tab(self, viewport=None, scripts=()):
        old = self.context
        self.new_tab()
        self.send("browsingContext.close", context=old)
        view = {**DEFAULT_VIEWPORT, **(viewport or {})}
        self.send("browsingContext.setViewport", context=self.context,
                  viewport={"width": view["width"], "height": view["height"]},
                  devicePixelRatio=view.get("deviceScaleFactor", 1))
        for source in scripts:
            self.send("script.addPreloadScript", functionDeclaration=f"() => {{\n{source}\n}}", contexts=[self.context])
        self.session.take("log.entryAdded")

    def go(self, url, wait=True):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="complete" if wait else "none")

    def reload(self):
        self.send("browsingContext.reload", context=self.context, wait="complete")

    @property
    def handle(self):
        return self.context

    def new_tab(self):
        self.context = self.send("browsingContext.create", type="tab")["context"]

    def switch(self, handle):
        self.context = handle
        self.send("browsingContext.activate", context=handle)

    def close_tab(self):
        self.send("browsingContext.close", context=self.context)

    def actions(self, *sources):
        self.send("input.performActions", context=self.context, actions=list(sources))

    def key(self, down, key, repeat=False, modifiers=0):
        """A key going down (or up): `key` names one of KEY_EVENTS. A key already down that goes down again
        repeats."""
        held = [value for bit, value in MODIFIER_VALUES.items() if modifiers & bit]
        kind = "keyDown" if down else "keyUp"
        steps = ([{"type": "keyDown", "value": value} for value in held] if down else []) + \
            [{"type": kind, "value": KEY_VALUES.get(key, key)}] + \
            ([{"type": "keyUp", "value": value} for value in held] if not down else [])
        self.actions({"type": "key", "id": "keyboard", "actions": steps})

    def pointer(self, kind, path):
        at = [{"type": "pointerMove", "x": round(path[0]["x"]), "y": round(path[0]["y"])}, {"type": "pointerDown", "button": 0}]
        for point in path[1:]:
            at.append({"type": "pointerMove", "x": round(point["x"]), "y": round(point["y"]), "duration": 100})
        self.actions({"type": "pointer", "id": kind, "parameters": {"pointerType": kind},
                      "actions": at + [{"type": "pointerUp", "button": 0}]})

    def click(self, selector):
        """The mouse moved onto the element, its left button pressed and released."""
        self.pointer("mouse", [self.centre(selector)])

    def tap(self, selector):
        """A finger put on the element and lifted."""
        self.pointer("touch", [self.centre(selector)])

    def touch(self, path):
        self.pointer("touch", path)

    def errors(self):
        """What the page has logged as errors, and its uncaught exceptions, since the last call."""
        return [entry["text"] for entry in self.session.take("log.entryAdded") if entry["level"] == "error"]

    def screenshot(self):
        """The view as PNG bytes at the device's resolution."""
        return base64.b64decode(self.send("browsingContext.captureScreenshot", context=self.context)["data"])


class Display:
    """A display of its own for a browser that needs one: Xvfb on the first free display number."""

    def __init__(self):
        xvfb = find_program("TOLVANE_XVFB", ["Xvfb"])
        installed((xvfb, "xvfb"))
        log_programs(xvfb)
        told, tell = os.pipe()
        self.process = subprocess.Popen([xvfb, "-displayfd", str(tell), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                        pass_fds=[tell], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=ended_with_us)
        os.close(tell)
        number = b""
        with os.fdopen(told, "rb") as answer:
            number = answer.readline().strip()
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode()

    def close(self):
        self.process.terminate()
        self.process.wait()


class WebKit(Selenium):
    """WebKitGTK's MiniBrowser under WebKitWebDriver, in a window on a display of its own."""

    name = "webkit"
    tabs = "window"
    lacking = {
        "touch": "WebKitWebDriver has no touch input",
        "scripts before load": "WebKitWebDriver cannot run a script before a page's own",
        "pixel ratio": "WebKitWebDriver cannot set the device pixel ratio",
        "errors": "WebKitWebDriver does not hand over what the page logs",
    }

    def __init__(self):
        driver = find_program("TOLVANE_WEBKITDRIVER", ["WebKitWebDriver"])
        found = sorted(glob.glob("/usr/lib/*/webkit*gtk-*/MiniBrowser"))
        minibrowser = os.environ.get("TOLVANE_MINIBROWSER") or (found[0] if found else "MiniBrowser")
        installed((driver, "webkit2gtk-driver"), (minibrowser, "webkit2gtk-driver"))
        self.display = Display()
        log_programs(driver, minibrowser)
        options = webdriver.WebKitGTKOptions()
        options.binary_location = minibrowser
        options.add_argument("--automation")
        shown = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = self.display.name
        try:
            # Debian 12's selenium takes the driver's path, later ones a service.
            if "service" in inspect.signature(webdriver.WebKitGTK.__init__).parameters:
                self.driver = webdriver.WebKitGTK(options=options, service=WebKitService(driver))
            else:
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore", DeprecationWarning)
                    self.driver = webdriver.WebKitGTK(executable_path=driver, options=options)
        except BaseException:
            self.display.close()
            raise
        finally:
            if shown is None:
                os.environ.pop("DISPLAY")
            else:
                os.environ["DISPLAY"] = shown
        self.version = self.driver.capabilities.get("browserVersion", "")

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.display.close()

    def tab(self, viewport=None, scripts=()):
        if scripts:
            raise Lacks(self.lacking["scripts before load"])
        old = self.handle
        self.new_tab()
        new = self.handle
        self.switch(old)
        self.close_tab()
        self.switch(new)
        self.view(viewport)

    def view(self, viewport):
        """The window sized for the page's view to be `viewport`, where the window can be that size."""
        view = {**DEFAULT_VIEWPORT, **(viewport or {})}
        if view.get("deviceScaleFactor", 1) != 1:
            raise Lacks(self.lacking["pixel ratio"])
        want = [view["width"], view["height"]]
        bars = self.js("return [outerWidth - innerWidth, outerHeight - innerHeight];")
        outer = [want[0] + bars[0], want[1] + bars[1]]
        rect = self.driver.set_window_rect(width=outer[0], height=outer[1])
        if [rect["width"], rect["height"]] != outer:
            raise Lacks(f"MiniBrowser's window cannot give a view of {want[0]} x {want[1]} "
                        f"(its least is {rect['width'] - bars[0]} x {rect['height'] - bars[1]})")
        # The window takes its size at once; the page sees it a little later.
        self.wait_for("return innerWidth === arguments[0] && innerHeight === arguments[1];",
                      f"a view of {want[0]} x {want[1]}", *want)

    def go(self, url, wait=True):
        if wait:
            self.driver.get(url)
        else:
            self.driver.execute_script("location.href = arguments[0];", url)

    def key(self, down, key, repeat=False, modifiers=0):
        """A key going down (or up): `key` names one of KEY_EVENTS."""
        chain = ActionChains(self.driver)
        held = [value for bit, value in MODIFIER_VALUES.items() if modifiers & bit]
        for value in held if down else []:
            chain.key_down(value)
        (chain.key_down if down else chain.key_up)(KEY_VALUES.get(key, key))
        for value in held if not down else []:
            chain.key_up(value)
        # On a loaded machine WebKitWebDriver may answer a key with an empty error; the same key again is
        # harmless (a key already down repeats, a key already up is nothing).
        for attempt in range(3):
            try:
                chain.perform()
                return
            except WebDriverException:
                if attempt == 2:
                    raise
                time.sleep(0.1)

    def click(self, selector):
        self.driver.find_element(By.CSS_SELECTOR, selector).click()

    def tap(self, selector):
        raise Lacks(self.lacking["touch"])

    def errors(self):
        raise Lacks(self.lacking["errors"])

    def screenshot(self):
        return self.driver.get_screenshot_as_png()


ENGINES = {"chromium": Browser, "firefox": Firefox, "webkit": WebKit}


def start(engine=None):
    """The engine named (by default TOLVANE_ENGINE's, else Chromium), started."""
    return ENGINES[engine or os.environ.get("TOLVANE_ENGINE") or "chromium"]()
