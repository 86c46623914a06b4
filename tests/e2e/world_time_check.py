#!/usr/bin/env python3
"""Follows the game log of a running kvl (log level 2) and compares the game clock with the wall
clock: the frame lines ("frame N, frame time T ms (world step S ms), game clock G ms") are timed
as they appear, and over SECONDS of wall clock the game clock must advance as much, within
TOLERANCE (a fraction). Usage: world_time_check.py LOG SECONDS [TOLERANCE]"""
import re
import sys
import time

FRAME = re.compile(r"^frame (\d+), frame time (\d+) ms \(world step (\d+) ms\), game clock (\d+) ms$")


def main():
    log, seconds = sys.argv[1], float(sys.argv[2])
    tolerance = float(sys.argv[3]) if len(sys.argv) > 3 else 0.05
    with open(log, encoding="latin-1") as f:
        f.seek(0, 2)  # only lines written from now on
        pending = ""

        # The next frame line, with the time it was seen (the log is read every 2 ms).
        def next_frame(limit):
            nonlocal pending
            deadline = time.monotonic() + limit
            while time.monotonic() < deadline:
                chunk = f.read()
                if chunk:
                    seen = time.monotonic()
                    *complete, pending = (pending + chunk).split("\n")
                    for line in complete:
                        match = FRAME.match(line)
                        if match:
                            return match, seen
                time.sleep(0.002)
            sys.exit(f"no frame line within {limit} s")

        first, start = next_frame(60)
        while True:
            last, now = next_frame(60)
            if now - start >= seconds:
                break
    wall = now - start
    game = (int(last.group(4)) - int(first.group(4))) / 1000.0
    frames = int(last.group(1)) - int(first.group(1))
    print(f"{frames} frames: wall clock {wall:.3f} s, game clock {game:.3f} s "
          f"(frame time {last.group(2)} ms, world step {last.group(3)} ms)")
    if abs(game - wall) > tolerance * wall:
        sys.exit(f"the game clock advanced {game:.3f} s in {wall:.3f} s of wall clock")


if __name__ == "__main__":
    main()
