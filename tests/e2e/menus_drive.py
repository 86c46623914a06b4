#!/usr/bin/env python3
"""Drives the pop-up menus of a running kvl with xdotool and judges an order by the game log.

The game log (level 2) holds one "menu row ID X0 Y0 X1 Y1 TEXT" line per row of every menu built
(ID 0 is the title; TAB separates the columns of object rows: region, race, caste, name, order,
order target, an empty column, then SHE:n, HUL:n and INT:n) and, for each object row whose object
has an order target, "object row NAME: ORDER against TARGET at DISTANCE". A right press in flight
opens "Fleet Orders"; "Objects in region" lists the region's friendly objects; a ship that takes
orders opens "Orders For" and its long name with the rows of its class; "Attack" opens the target classes, whose "Friendly" class lists the
targets. The raider (the picket) is ordered to attack the hauler when both are listed. After the
order the ship's row must show STRIKE against the target, and its distance must shrink.

With "destroy" as a third argument the ordered ship must then shoot its target down within a
minute: the log holds hit lines on the target by the ship and the target's destruction by it,
and the target's row leaves the friendly object list.

Usage: menus_drive.py LOG WINDOW-ID [destroy]
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_clicks import Game  # noqa: E402

LOG, WID = sys.argv[1], sys.argv[2]
DESTROY = len(sys.argv) > 3 and sys.argv[3] == "destroy"
GAME = Game(LOG, WID)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def log_lines():
    with open(LOG, encoding="latin-1") as f:
        return f.read().splitlines()


def blocks_since(start):
    """Menus built since line `start`: lists of (id, rect, columns), title first."""
    out = []
    for line in log_lines()[start:]:
        if not line.startswith("menu row "):
            continue
        parts = line.split(" ", 7)
        row_id, rect = int(parts[2]), tuple(int(v) for v in parts[3:7])
        text = parts[7] if len(parts) > 7 else ""
        if row_id == 0:
            out.append([])
        if out:
            out[-1].append((row_id, rect, text.split("\t")))
    return out


def menu_since(start, title_prefix):
    """The newest menu built since line `start` whose title starts so, or None."""
    for block in reversed(blocks_since(start)):
        if block[0][2][0].startswith(title_prefix):
            return block
    return None


def logged_since(start, prefix):
    return any(line.startswith(prefix) for line in log_lines()[start:])


def click(x, y, button=1, until=None, seconds=20):
    """Presses at (x, y) and holds the button until until() holds (or the time is up): a slow
    frame under load still sees the press. Returns until()'s last value (True without one)."""
    return GAME.click(x, y, button, until, seconds)


def row_centre(row):
    x0, y0, x1, y1 = row[1]
    return (x0 + x1) // 2, (y0 + y1) // 2


def row_named(block, text):
    return next(r for r in block if r[2][0] == text)


def open_menu(where, button, title, failure):
    """Presses at `where` until a menu with that title is built; returns its rows."""
    start = len(log_lines())
    click(*where, button, lambda: menu_since(start, title) is not None)
    return menu_since(start, title) or fail(failure)


NAME, ORDER, TARGET = 3, 4, 5  # columns of an object row


def open_objects():
    fleet = open_menu((320, 240), 3, "Fleet Orders", "no Fleet Orders menu after a right press")
    objects = open_menu(row_centre(row_named(fleet, "Objects in region")), 1, "Friendly Objects",
                        "no friendly object list")
    return [r for r in objects if r[0] > 0 and len(r[2]) > TARGET]


def close_menus():
    # A press outside every menu closes the chain (and opens nothing).
    start = len(log_lines())
    if not click(2, 2, 1, lambda: logged_since(start, "menus closed")):
        fail("a press outside the menus did not close them")


def ship_row(name):
    """The ship's row and its distance to its order target (None when not logged)."""
    start = len(log_lines())
    rows = open_objects()
    distance = None
    for line in log_lines()[start:]:
        if line.startswith("object row %s: " % name):
            distance = int(line.rsplit(" at ", 1)[1])
    close_menus()
    for r in rows:
        if r[2][NAME] == name:
            return r[2], distance
    fail("the ordered ship %s is no longer listed" % name)


def preferred(rows, word):
    """The rows whose name holds word first, then the others, in list order."""
    return [r for r in rows if word in r[2][NAME].lower()] + [r for r in rows if word not in r[2][NAME].lower()]


ship = None
tried = set()
for attempt in range(10):
    rows = [r for r in preferred(open_objects(), "picket") if r[2][NAME] not in tried]
    if not rows:
        fail("no listed object takes orders")
    candidate = rows[0]
    tried.add(candidate[2][NAME])
    start = len(log_lines())
    # The pick opens the ship's orders, or closes the menus when the object takes none.
    click(*row_centre(candidate), 1,
          lambda: menu_since(start, "Orders For") is not None or logged_since(start, "menus closed"))
    orders = menu_since(start, "Orders For")
    if orders:
        ship = candidate[2][NAME]
        break
    # The pick closed the menus: that object takes no orders (the player's own craft).
if not ship:
    fail("no ship took orders")

# The orders menu names the ship by its long name (race and caste codes first) and offers the rows
# of its class: the picket is a fighter-class raider (type 22), the game log is open at level 2.
title = orders[0][2][0]
if not re.match(r"^Orders For [A-Z-]{3}/[A-Z-]{3} %s$" % re.escape(ship), title):
    fail("the orders menu is titled %r, not with the long name of %s" % (title, ship))
if "picket" in ship.lower():
    rows = [r[2][0] for r in orders if r[0] > 0]
    fighter_rows = ["Fly To", "Jump At", "Escort", "Defend Command Craft", "Defend", "Attack", "Search And Destroy",
                    "Combat Air Patrol", "Suppress Air Defences", "Patrol", "Sweep Mines", "Halt", "Return To Base",
                    "Hyperjump", "Systems Controls"]
    # Defending the command craft is a commander's order.
    if [r for r in rows if r != "Defend Command Craft"] != [r for r in fighter_rows if r != "Defend Command Craft"]:
        fail("the orders of %s are %s, not a fighter's" % (ship, rows))
    print("%s: %s" % (title, ", ".join(rows)))

classes = open_menu(row_centre(row_named(orders, "Attack")), 1, "Targets in", "no target classes after Attack")
targets = open_menu(row_centre(row_named(classes, "Friendly")), 1, "Friendly Objects", "no friendly targets")
choices = preferred([r for r in targets if r[0] > 0 and len(r[2]) > TARGET and r[2][NAME] != ship], "hauler")
if not choices:
    fail("nothing to attack")
target = choices[0][2][NAME]
mark = len(log_lines())
if not click(*row_centre(choices[0]), 1, lambda: logged_since(mark, "order 3 executed for 1 object(s) against a target")):
    fail("the attack order was not executed")

first, distance = ship_row(ship)
if first[ORDER] != "STRIKE" or first[TARGET] != target:
    fail("%s shows %s against %s, not STRIKE against %s" % (ship, first[ORDER], first[TARGET], target))
if DESTROY:
    prefix = r"([A-Z]+/[A-Z]+ )?"
    hit = re.compile(r"^\d+ unit hit on %s%s by %s%s$" % (prefix, re.escape(target), prefix, re.escape(ship)))
    down = re.compile(r"^%s%s destroyed by %s%s$" % (prefix, re.escape(target), prefix, re.escape(ship)))
    # A minute of game time, however fast the machine draws: from the game clock of the last
    # frame line before the order (every 100th frame is logged) until a frame line a minute on.
    frame = re.compile(r"^frame \d+, .*, game clock (\d+) ms$")

    def clocks(lines):
        return [int(m.group(1)) for m in map(frame.match, lines) if m]

    ordered = (clocks(log_lines()[:mark]) or [0])[-1]
    began = time.time()
    while time.time() - began < 600:
        lines = log_lines()[mark:]
        if any(down.match(line) for line in lines):
            break
        if any(c - ordered >= 60000 for c in clocks(lines)):
            break
        time.sleep(1)
    lines = log_lines()[mark:]
    # Only lines up to the first frame line a minute on count.
    late = next((i for i, line in enumerate(lines)
                 if frame.match(line) and int(frame.match(line).group(1)) - ordered >= 60000), len(lines))
    lines = lines[:late + 1]
    hits = sum(1 for line in lines if hit.match(line))
    if not hits:
        fail("no hit on %s by %s within a minute of game time" % (target, ship))
    if not any(down.match(line) for line in lines):
        fail("%s not destroyed by %s within a minute of game time (%d hits)" % (target, ship, hits))
    print("%s shot %s down with %d hits (%d s of wall clock)" % (ship, target, hits, time.time() - began))
    for _ in range(6):
        if all(r[2][NAME] != target for r in open_objects()):
            close_menus()
            sys.exit(0)
        close_menus()
        time.sleep(5)
    fail("the destroyed %s is still listed" % target)

# The ship may have to turn about first: watch it for up to 30 s and pass once it closes in.
readings = [distance]
for _ in range(6):
    time.sleep(5)
    row, distance = ship_row(ship)
    readings.append(distance)
    if distance is not None and readings[-2] is not None and distance < readings[-2]:
        print("%s attacks %s: distance %s" % (ship, target, ", then ".join(str(d) for d in readings)))
        sys.exit(0)
fail("%s does not close in on %s (distances %s)" % (ship, target, ", ".join(str(d) for d in readings)))
