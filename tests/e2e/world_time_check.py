#!/usr/bin/env python3
"""Follows the game log of a running kvl (log level 2) and compares the game clock with the wall
clock: the frame lines ("frame N, frame time T ms (world step S ms), game clock G ms") are timed
as they appear, and over SECONDS of wall clock the game clock must advance as much, within
TOLERANCE (a fraction). Usage: world_time_check.py LOG SECONDS [TOLERANCE]

A line is timed by the look at the log that found it; it was written between that look and the
one before. The looks come every 2 ms, but a busy machine may hold this process back for longer:
a line whose two looks lie more than SHARP s apart is not timed closely enough, and the
measurement starts again from the next line (or, for its last line, waits for the next one)."""
import re
import sys
import time

FRAME = re.compile(r"^frame (\d+), frame time (\d+) ms \(world step (\d+) ms\), game clock (\d+) ms$")
SHARP = 0.05  # the widest gap between two looks at the log that still times a line closely
ATTEMPTS = 12  # measurements started before giving up


def main():
    log, seconds = sys.argv[1], float(sys.argv[2])
    tolerance = float(sys.argv[3]) if len(sys.argv) > 3 else 0.05
    with open(log, encoding="latin-1") as f:
        f.seek(0, 2)  # only lines written from now on
        pending = ""
        looked = time.monotonic()

        # The next frame line, with the time it was seen and the width of its timing (the time
        # since the look before).
        def next_frame(limit):
            nonlocal pending, looked
            deadline = time.monotonic() + limit
            while time.monotonic() < deadline:
                before = looked
                chunk = f.read()
                looked = time.monotonic()
                if chunk:
                    *complete, pending = (pending + chunk).split("\n")
                    for line in complete:
                        match = FRAME.match(line)
                        if match:
                            return match, looked, looked - before
                time.sleep(0.002)
            sys.exit(f"no frame line within {limit} s")

        blurred = 0
        for _ in range(ATTEMPTS):
            first, start, width = next_frame(60)
            if width > SHARP:
                blurred += 1
                continue
            # The first sharply timed line SECONDS or more after the first ends the measurement;
            # a run of loose ones starts it again.
            while True:
                last, now, width = next_frame(60)
                if now - start < seconds:
                    continue
                if width <= SHARP or now - start > 3 * seconds:
                    break
                blurred += 1
            if width <= SHARP:
                break
        else:
            sys.exit(f"no frame lines could be timed within {SHARP} s in {ATTEMPTS} tries")
    wall = now - start
    game = (int(last.group(4)) - int(first.group(4))) / 1000.0
    frames = int(last.group(1)) - int(first.group(1))
    print(f"{frames} frames: wall clock {wall:.3f} s, game clock {game:.3f} s "
          f"(frame time {last.group(2)} ms, world step {last.group(3)} ms; {blurred} lines timed too loosely)")
    if abs(game - wall) > tolerance * wall:
        sys.exit(f"the game clock advanced {game:.3f} s in {wall:.3f} s of wall clock")


if __name__ == "__main__":
    main()
