"""The kept game continues after every way the page can end: a reload, a closed tab, a crashed renderer, a
visit offline, a new build (one whose earlier build kept the game in localStorage too), the whole browser
killed and Back from another site, each with the same rows, and plays on as a game that was never
interrupted."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import browser
import journal
from keep_test import BEFORE, CONTROLLED, OFFLINE, SOURCE, WATCH_MESSAGE, KeptGame, origin
from support import NEW_WORKER, journey


def kill(b):
    """Every process of the browser `b` killed at once, as a crash of the whole browser ends them; its driver
    stopped."""
    parents = {}
    for name in os.listdir("/proc"):
        try:
            with open(f"/proc/{name}/stat") as stat:
                parents.setdefault(int(stat.read().rsplit(")", 1)[1].split()[1]), []).append(int(name))
        except (ValueError, OSError):
            pass
    processes, todo = [], [b.driver.service.process.pid]
    while todo:
        children = parents.get(todo.pop(), [])
        processes += children
        todo += children
    for pid in processes:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    b.driver.service.stop()


class Resume(KeptGame):
    def test_each_interruption_continues_the_same_game(self):
        b = self.browser
        for what in ["a reload", "the tab closed and another opened", "the renderer crashing", "offline",
                     "a new build in the same place", "a new build over one that kept the game in localStorage"]:
            with self.subTest(what):
                site, server = self.own_copy()
                self.played(server.url)
                if what == "a reload":
                    b.driver.refresh()
                elif what == "the tab closed and another opened":
                    b.tab(scripts=[WATCH_MESSAGE])
                    b.go(server.url)
                elif what == "the renderer crashing":
                    self.crash_and_reopen(server.url)
                elif what == "a new build over one that kept the game in localStorage":
                    kept = bytes(b.js(journal.BYTES))
                    b.cdp("Storage.clearDataForOrigin", origin=origin(server.url), storageTypes="indexeddb")
                    b.js(journal.PUT_OLD, journal.old_pieces(kept))
                    b.driver.refresh()
                elif what == "offline":
                    b.wait_for(CONTROLLED, "the service worker to take the page")
                    server.stop()
                    b.tab(scripts=[WATCH_MESSAGE])
                    b.cdp("Network.enable")
                    b.cdp("Network.emulateNetworkConditions", **OFFLINE)
                    b.go(server.url)
                else:
                    b.wait_for(CONTROLLED, "the service worker to take the page")
                    with open(os.path.join(site, "page.css"), "a") as f:
                        f.write(":root { --build: 2; }\n")
                    subprocess.run([os.environ.get("TOLVANE_CMAKE", "cmake"), f"-DSITE={site}",
                                    f"-DWORKER={os.path.join(SOURCE, 'web', 'site', 'sw.js')}", "-P",
                                    os.path.join(SOURCE, "web", "stamp.cmake")], check=True)
                    # The tab that finds the new build resumes in the old one; its reload runs the new one.
                    b.tab(scripts=[WATCH_MESSAGE])
                    b.go(server.url)
                    self.assert_resumed(rest=False)
                    b.wait_for(NEW_WORKER, "the new build's worker to take the page")
                    b.driver.refresh()
                    self.assertEqual(b.ready(), "drawn")
                    build = "return getComputedStyle(document.documentElement).getPropertyValue('--build');"
                    self.assertEqual(b.js(build), "2")
                self.assert_resumed()
                self.assertEqual(b.js("return localStorage.length;"), 0, "the earlier build's journal left behind")
                self.assertEqual(b.errors(), [])

    def test_a_press_survives_a_kill_of_the_whole_browser(self):
        site, server = self.own_copy()
        profile = tempfile.mkdtemp(prefix="tolvane-profile-")
        self.addCleanup(shutil.rmtree, profile, ignore_errors=True)
        # The class's browser stays aside: this test's own, killed as soon as the last press is drawn.
        self.browser = browser.Browser(profile=profile)
        try:
            self.played(server.url)
        finally:
            kill(self.browser)
        self.browser = browser.Browser(profile=profile)
        self.addCleanup(self.browser.close)
        self.browser.tab(scripts=[WATCH_MESSAGE])
        self.browser.go(server.url)
        self.assert_resumed()
        self.assertEqual(self.browser.errors(), [])

    def test_back_from_another_site_continues_the_game(self):
        b = self.browser
        site, server = self.own_copy()
        elsewhere = tempfile.mkdtemp(prefix="tolvane-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, ignore_errors=True)
        with open(os.path.join(elsewhere, "index.html"), "w") as page:
            page.write("<!doctype html><title>Elsewhere</title><link rel='icon' href='data:,'><p>Another site.</p>")
        self.played(server.url)
        with browser.Server(elsewhere) as other:
            b.go(other.url)
            b.driver.back()
            b.wait_for("return window.tolvane && window.tolvane.waiting;", "the game back")
        self.assert_rows(journey()[BEFORE - 1])
        self.play_steps(journey()[BEFORE:])
        self.assertEqual(b.errors(), [])



if __name__ == "__main__":
    unittest.main(verbosity=2)
