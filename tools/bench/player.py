"""make bench: the terminal player's resume of a kept game, in plain mode on a pseudo-terminal: the CPU
time from its start to the kept screen told (q then ends it), beyond the same for a new game, and its
peak memory. Usage: player.py PLAYER JOURNALS (the folder tolvane-journals wrote)."""

import os
import pty
import select
import statistics
import sys
import tempfile
import time

# (journal, what, goal in ms beyond a new game's start)
KEPT = [("hints.journal", "100,000 hints", 1000)]
STARTS = 3
LIMIT = 120


def start(player, journal):
    """One start of the player until it has told its first screen, then q: (CPU seconds, peak KiB)."""
    with tempfile.TemporaryDirectory() as state:
        os.makedirs(os.path.join(state, "tolvane"), mode=0o700)
        os.chmod(state, 0o700)
        if journal:
            with open(journal, "rb") as f, open(os.path.join(state, "tolvane", "journal"), "wb") as out:
                out.write(f.read())
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "dumb", "HOME": state,
               "XDG_STATE_HOME": state, "LANG": "C"}
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(player, [player, "--plain"], env)
        seen, end = b"", time.monotonic() + LIMIT
        # The first screen's lines end with an empty one.
        while b"\n\r\n" not in seen.replace(b"\r\n\r\n", b"\n\r\n") and time.monotonic() < end:
            if select.select([fd], [], [], 1)[0]:
                try:
                    seen += os.read(fd, 65536)
                except OSError:
                    break
        os.write(fd, b"q")
        while True:
            try:
                if not os.read(fd, 65536):
                    break
            except OSError:
                break
        _, status, usage = os.wait4(pid, 0)
        os.close(fd)
        if status != 0:
            raise SystemExit(f"bench: {player} ended with status {status}")
        return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    player, journals = sys.argv[1], sys.argv[2]
    print(f"The terminal player {player}, in plain mode on a pseudo-terminal (CPU time, the median of {STARTS} starts):")
    new = [start(player, None) for _ in range(STARTS)]
    base = statistics.median(cpu for cpu, _ in new)
    misses = 0
    for name, what, goal in KEPT:
        kept = [start(player, os.path.join(journals, name)) for _ in range(STARTS)]
        ms = (statistics.median(cpu for cpu, _ in kept) - base) * 1000
        met = ms <= goal
        misses += not met
        print(f"  {'resume ' + what + ' beyond a new game':<56} {ms:>11.1f} ms      goal {goal:,} ms"
              f"{'':<24} {'met' if met else 'MISSED'}")
        peak = max(kb for _, kb in kept)
        print(f"  {'  its peak memory (a new game: ' + format(max(kb for _, kb in new), ',') + ' KiB)':<56} {peak:>11,} KiB")
    if misses:
        print(f"{misses} figure{'' if misses == 1 else 's'} miss{'es' if misses == 1 else ''} the goal.")


if __name__ == "__main__":
    main()
