"""make bench, the web part: the page in headless Chromium on this machine, each figure against its goal, and
the load and key figures again in each engine (Chromium, Firefox ESR, WebKitGTK) side by side.
Times are medians of repeated runs, read from the page's own clock; sizes are exact. The kept games that
the page resumes are those of tolvane-journals (TOLVANE_JOURNALS, by default in the PC tree beside FOLDER),
and a run of hints.

    /usr/bin/python3 tools/web/bench.py [FOLDER]     FOLDER: the built page (default build/web)"""

import gzip
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

try:
    import clients
    import journal
    import serve
    from browser import ENGINES, KEYBOARD, Browser, Server, start
except ImportError as error:
    raise SystemExit(f"bench: {error}")

LOADS, SLOW_LOADS = 15, 5
# First visits in each engine, each on an origin of its own.
ENGINE_LOADS = 9
# The first visits from make serve, nearest their goal: more of them, for a steadier median.
SERVED_LOADS = 11
LOAD_GOAL, SLOW_GOAL, KEY_GOAL, SIZE_GOAL = 300, 3000, 16, 64 * 1024
STORED_GOAL, SLOW_STORED_GOAL = 300, 1000
RESUMES = 15
# The kept games the page resumes, by their journal from tolvane-journals (the run of hints, none of which is
# compacted, the worst case): (file, what, goal in ms).
HINTS = 100_000
KEPT_GAMES = [("whole.journal", "a whole game", 50), ("random.journal", "after 100,000 random presses", 2000),
              ("hints.journal", f"{HINTS:,} hints", 2000)]
# The module's memory (which never shrinks, so its peak) and the page's script heap, in bytes.
MODULE_MEMORY = "return window.Module.HEAPU8.buffer.byteLength;"
MEMORY_GOAL = 64 << 20
SERVED_GOAL, SHIFT_GOAL, WIRE_GOAL, CLIENTS_GOAL = 1800, 0.05, 1.05, 2000
# A slow phone on a slow network: its processor six times slower, 400 ms round trips, 400 kbit/s each way.
SLOW_PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True, "touch": True}
SLOW_NETWORK = {"offline": False, "latency": 400, "downloadThroughput": 400_000 / 8, "uploadThroughput": 400_000 / 8}
NO_NETWORK = {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}
# Through the title and help, then round the main screen, the answers, hints and both dialogs.
PRESSES = ["START", "START"] + 4 * [
    "UP", "RIGHT", "A", "B", "DOWN", "LEFT", "A", "START", "B", "A", "B", "R", "SELECT", "DOWN", "DOWN", "A",
    "UP", "R", "L", "A", "START", "A", "L", "RIGHT", "A", "UP"]

# Timestamps from the page's clock: each picture drawn, and each key as the page first sees it; and the
# layout shifts that no input caused.
STAMP = """
    window.shifts = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.shifts.push(entry.value);
    }).observe({ type: 'layout-shift', buffered: true });
    window.bench = { draws: [], keys: [] };
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      const result = put.apply(this, args);
      window.bench.draws.push(performance.now());
      return result;
    };
    window.addEventListener('keydown', () => window.bench.keys.push(performance.now()), { capture: true });"""

# The game's start stamped too: the moment it has read the kept journal, before it replays it.
STAMP_START = STAMP + """
    Object.defineProperty(window, 'Module', { configurable: true, set(value) {
      Object.defineProperty(window, 'Module', { value, writable: true, configurable: true });
      const found = value.keep.found;
      value.keep.found = (reading) => {
        window.bench.start = performance.now();
        found(reading);
      };
    } });"""

misses = 0


def report(what, value, unit, goal, goal_text, note=""):
    global misses
    met = value <= goal
    misses += not met
    shown = f"{value:.1f}" if unit == "ms" else f"{value:.3f}" if isinstance(value, float) else f"{value:,}"
    print(f"  {what:<56} {shown:>11} {unit:<6}  goal {goal_text:<32} {'met' if met else 'MISSED'}"
          + (f"  ({note})" if note else ""))


def load_times(browser, server, loads, viewport=None, network=None, first=True):
    """Page load to the title drawn, by the page's clock, for `loads` visits: first visits (past the HTTP
    cache and the service worker), or visits after one whose files the service worker stored; on the slow
    phone with `network` SLOW_NETWORK."""
    times = []
    for _ in range(loads):
        browser.tab(viewport, scripts=[STAMP])
        browser.cdp("Network.enable")
        if first:
            browser.cdp("Network.setCacheDisabled", cacheDisabled=True)
            browser.cdp("Network.setBypassServiceWorker", bypass=True)
        if network is SLOW_NETWORK:
            browser.cdp("Emulation.setCPUThrottlingRate", rate=6)
        if network:
            browser.cdp("Network.emulateNetworkConditions", **network)
        asked = len(server.requests)
        browser.go(server.url)
        if browser.ready() != "drawn":
            raise SystemExit("the page did not draw its title")
        times.append(browser.js("return window.bench.draws[0];"))
        if first and "/tolvane.wasm" not in server.requests[asked:]:
            raise SystemExit("a first visit took tolvane.wasm from a cache")
        if not first and "/tolvane.wasm" in server.requests[asked:]:
            raise SystemExit("a second visit took tolvane.wasm from the server")
    return times


def load_figures(browser, server):
    times = load_times(browser, server, LOADS)
    report("page load to the title drawn", statistics.median(times), "ms", LOAD_GOAL, f"{LOAD_GOAL} ms",
           f"median of {LOADS} loads, uncached; {min(times):.1f} to {max(times):.1f}")
    times = load_times(browser, server, SLOW_LOADS, SLOW_PHONE, SLOW_NETWORK)
    report("the same on a slow phone (CPU / 6, 400 ms, 400 kbit/s)", statistics.median(times), "ms", SLOW_GOAL,
           f"{SLOW_GOAL:,} ms", f"median of {SLOW_LOADS} first visits; {min(times):.1f} to {max(times):.1f}")


def served_figures(browser, folder):
    """First visits on the slow phone from make serve's server, each on an origin of its own: the title
    drawn, the layout shift to then, and the bytes the server sent for the visit, the service worker's
    storing included, against the compressed files."""
    times, shifts, wires = [], [], []
    for _ in range(SERVED_LOADS):
        httpd = serve.server(folder)
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        try:
            url = f"http://127.0.0.1:{httpd.server_address[1]}/"
            browser.tab(SLOW_PHONE, scripts=[STAMP])
            browser.cdp("Network.enable")
            browser.cdp("Emulation.setCPUThrottlingRate", rate=6)
            browser.cdp("Network.emulateNetworkConditions", **SLOW_NETWORK)
            browser.go(url)
            if browser.ready() != "drawn":
                raise SystemExit("the page did not draw its title")
            times.append(browser.js("return window.bench.draws[0];"))
            shifts.append(browser.js("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame("
                                     "() => done(window.shifts.reduce((a, b) => a + b, 0)))));"))
            browser.cdp("Emulation.setCPUThrottlingRate", rate=1)
            browser.cdp("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                        uploadThroughput=-1)
            browser.wait_for("return navigator.serviceWorker.controller !== null;", "the service worker to store the page")
            paths = {path for path, _, _ in httpd.sent if path != "/index.html"}
            wires.append((sum(length for _, _, length in httpd.sent), sum(sent_size(folder, path) for path in paths)))
        finally:
            httpd.shutdown()
            httpd.server_close()
    report("a first visit on the slow phone from make serve", statistics.median(times), "ms", SERVED_GOAL,
           f"{SERVED_GOAL:,} ms", f"median of {SERVED_LOADS}; {min(times):.1f} to {max(times):.1f}")
    sent, files = max(wires)
    report("its bytes on the wire, the worker's storing included", sent, "bytes", int(WIRE_GOAL * files),
           f"{WIRE_GOAL * files:,.0f} (5 % over {files:,})", f"{sent / files:.1%} of the compressed files")
    report("its layout shift to the title drawn", max(shifts), "", SHIFT_GOAL, f"under {SHIFT_GOAL}",
           f"largest of {SERVED_LOADS}")


def clients_figure(folder):
    """200 clients at once on make serve's server, in a process of its own as make serve runs it, each
    asking for the page's files on one connection."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    server = subprocess.Popen([sys.executable, serve.__file__, folder, str(port)], stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            try:
                socket.create_connection(("127.0.0.1", port)).close()
                break
            except OSError:
                time.sleep(0.05)
        results = clients.at_once(port, clients.PAGE)
    finally:
        server.terminate()
        server.wait()
    served = sum(statuses.count(200) for statuses, _, _ in results)
    report("200 clients at once from make serve, the last one served", 1000 * max(t for _, _, t in results), "ms",
           CLIENTS_GOAL, f"{CLIENTS_GOAL:,} ms", f"{served:,} of {len(results) * len(clients.PAGE):,} requests answered")


def sent_size(folder, path):
    """The bytes of a path's file as make serve sends it to Chromium: its brotli copy where it has one."""
    name = os.path.join(folder, path.lstrip("/").split("?")[0] or "index.html")
    return os.path.getsize(name + ".br" if os.path.exists(name + ".br") else name)


def second_visit_figures(browser, folder):
    # An origin of its own, visited once for its service worker to store the page.
    with Server(folder) as server:
        browser.open(server.url)
        browser.wait_for("return navigator.serviceWorker.controller !== null;", "the service worker to store the page")
        times = load_times(browser, server, LOADS, network=NO_NETWORK, first=False)
        report("a second visit with the network off, to the title drawn", statistics.median(times), "ms",
               STORED_GOAL, f"{STORED_GOAL} ms", f"median of {LOADS}; {min(times):.1f} to {max(times):.1f}")
        times = load_times(browser, server, SLOW_LOADS, SLOW_PHONE, SLOW_NETWORK, first=False)
        report("a second visit on the slow phone", statistics.median(times), "ms", SLOW_STORED_GOAL,
               f"{SLOW_STORED_GOAL:,} ms", f"median of {SLOW_LOADS}; {min(times):.1f} to {max(times):.1f}")


def key_delays(browser):
    """From each of PRESSES, on a page stamped from its start, to the picture it drew: sorted."""
    for i, name in enumerate(PRESSES):
        browser.press(KEYBOARD[name])
        browser.settled(i + 1)
    stamps = browser.js("return window.bench;")
    draws, keys = stamps["draws"], stamps["keys"]
    if len(keys) != len(PRESSES) or len(draws) != len(PRESSES) + 1:
        raise SystemExit(f"{len(keys)} keys and {len(draws)} pictures for {len(PRESSES)} presses")
    return sorted(draws[i + 1] - key for i, key in enumerate(keys))


def report_keys(what, delays):
    report(what, statistics.median(delays), "ms", KEY_GOAL, f"{KEY_GOAL} ms (one display frame)",
           f"median of {len(delays)}; 90% within {delays[int(0.9 * len(delays))]:.1f}, slowest {delays[-1]:.1f}")


def key_figure(browser, server):
    browser.open(server.url, scripts=[STAMP])
    report_keys("key press to the new screen drawn", key_delays(browser))


def stamped(folder):
    """Replies that serve the page with STAMP as a script of its own before the page's scripts: the stamps
    in every engine, whether or not its driver can run a script before a page's own."""
    with open(os.path.join(folder, "index.html"), "rb") as f:
        page = f.read()
    at = page.index(b"<script")
    return {"/": (200, "text/html", page[:at] + b'<script src="bench-stamp.js"></script>\n' + page[at:]),
            "/bench-stamp.js": (200, "text/javascript", STAMP.encode())}


def stamped_load(browser, folder, replies):
    """A first visit, on an origin of its own, to the title drawn; its server, still serving."""
    server = Server(folder, replies)
    browser.tab()
    browser.go(server.url)
    if browser.ready() != "drawn":
        raise SystemExit(f"the page did not draw its title in {browser.name}")
    return server, browser.js("return window.bench.draws[0];")


def engine_figures(folder):
    replies = stamped(folder)
    for name in ENGINES:
        with start(name) as browser:
            print(f"  {name} {browser.version}:")
            times = []
            for _ in range(ENGINE_LOADS):
                server, drawn = stamped_load(browser, folder, replies)
                server.stop()
                times.append(drawn)
            report("  page load to the title drawn", statistics.median(times), "ms", LOAD_GOAL, f"{LOAD_GOAL} ms",
                   f"median of {ENGINE_LOADS} first visits; {min(times):.1f} to {max(times):.1f}")
            server, _ = stamped_load(browser, folder, replies)
            with server:
                report_keys("  key press to the new screen drawn", key_delays(browser))


def start_times(browser, server, journal):
    """The game's start to its first screen drawn, by the page's clock, with `journal` kept (None: a new game)."""
    times = []
    for _ in range(RESUMES):
        browser.tab(scripts=[STAMP_START])
        if journal is None:
            browser.cdp("Storage.clearDataForOrigin", origin=server.url.rstrip("/"), storageTypes="local_storage,indexeddb")
        browser.go(server.url)
        if browser.ready() != "drawn":
            raise SystemExit("the page did not draw its first screen")
        times.append(browser.js("return window.bench.draws[0] - window.bench.start;"))
    return times


def memory_figures(browser, what):
    """The module's peak memory and the page's script heap now, against the module's goal."""
    report(f"  the module's peak memory {what}", browser.js(MODULE_MEMORY), "bytes", MEMORY_GOAL,
           f"{MEMORY_GOAL:,} (a quarter of its most)")
    heap = browser.cdp("Runtime.getHeapUsage")["usedSize"]
    report("  the page's script heap", int(heap), "bytes", MEMORY_GOAL, f"{MEMORY_GOAL:,}")


def resume_figures(browser, folder, journals):
    # An origin of its own, its files stored by the service worker as a player's would be.
    with Server(folder) as server:
        browser.open(server.url)
        browser.wait_for("return navigator.serviceWorker.controller !== null;", "the service worker to store the page")
        fresh = statistics.median(start_times(browser, server, None))
        for name, what, goal in KEPT_GAMES:
            with open(os.path.join(journals, name), "rb") as f:
                kept = list(f.read())
            browser.open(server.url)
            browser.js(journal.PUT, kept)
            times = start_times(browser, server, kept)
            size = browser.js(journal.SIZE)
            report(f"resume {what}", statistics.median(times) - fresh, "ms", goal, f"{goal:,} ms",
                   f"the game's start to the kept screen, median of {RESUMES}, beyond a new game's {fresh:.1f}; "
                   f"{min(times):.1f} to {max(times):.1f}")
            report("  its journal kept by the page", size, "bytes", len(kept), f"{len(kept):,} (the PC board's)")
            memory_figures(browser, "resuming it")


def live_memory_figure(browser, server):
    """The page's memory after HINTS presses played on it (hints: none is compacted)."""
    browser.open(server.url)
    browser.js(journal.PRESS, "Enter", "Enter", 2)
    browser.settled(2)
    browser.js(journal.PRESS, KEYBOARD["B"], "KeyZ", HINTS)
    browser.settled(2 + HINTS)
    memory_figures(browser, f"after {HINTS:,} live presses")


def size_figure(folder):
    files = sorted(name for name in os.listdir(folder)
                   if os.path.isfile(os.path.join(folder, name)) and not name.endswith((".gz", ".br")))
    raw = packed = 0
    parts = []
    for name in files:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        gz = len(gzip.compress(data, compresslevel=9))
        raw += len(data)
        packed += gz
        parts.append(f"{name} {len(data):,} ({gz:,})")
    report(f"size of {os.path.basename(os.path.normpath(folder))}/, gzip-compressed ({len(files)} files)", packed,
           "bytes", SIZE_GOAL, "65,536 (64 KiB)", f"{raw:,} bytes uncompressed")
    print(f"    {', '.join(parts)}")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    maker = os.environ.get("TOLVANE_JOURNALS",
                           os.path.join(os.path.dirname(os.path.normpath(folder)), "host", "tools", "bench", "tolvane-journals"))
    try:
        with Server(folder) as server, Browser() as browser, tempfile.TemporaryDirectory() as journals:
            subprocess.run([maker, journals], check=True)
            print(f"Web page {folder} in headless Chromium {browser.version} (times from the page's clock):")
            load_figures(browser, server)
            served_figures(browser, folder)
            clients_figure(folder)
            second_visit_figures(browser, folder)
            key_figure(browser, server)
            resume_figures(browser, folder, journals)
            live_memory_figure(browser, server)
            size_figure(folder)
        print("The page in each engine, from a script of the page's own (times from the page's clock):")
        engine_figures(folder)
    except FileNotFoundError as error:
        raise SystemExit(f"bench: {error}")
    if misses:
        print(f"{misses} figure{'' if misses == 1 else 's'} miss{'es' if misses == 1 else ''} the goal.")


if __name__ == "__main__":
    main()
