"""The kept game continues after every way the page can end: a reload, a closed tab, a crashed renderer, a
visit offline and a new build, each with the same rows, and plays on as a game that was never interrupted."""

import os
import subprocess
import unittest

from keep_test import CONTROLLED, OFFLINE, SOURCE, WATCH_MESSAGE, KeptGame
from support import NEW_WORKER


class Resume(KeptGame):
    def test_each_interruption_continues_the_same_game(self):
        b = self.browser
        for what in ["a reload", "the tab closed and another opened", "the renderer crashing", "offline",
                     "a new build in the same place"]:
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
                self.assertEqual(b.errors(), [])



if __name__ == "__main__":
    unittest.main(verbosity=2)
