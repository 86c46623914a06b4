#!/usr/bin/env python3
"""Drives the HUD menus of the craft kinds that fleetmenus_drive.py leaves out, in a running kvl
(640 x 480, the commander flying the sample carrier, its stores shown by fleetmenus_drive.py's
"Weapons Control" click) with xdotool, and judges them by the game log (level 2).

- Missiles: a new career's carrier loads places 5-9 with RAPTOR MISSILE pods (0-4 bombs, 10-14
  torpedoes, 15-19 rockets); place 5's store box (column 1, row 1: x 573..581, y 190..198) opens
  "Weapon Select (RAPTOR MISSILE)" with "Select" and "Designate FATAL Target".
- Ground vehicles: the command craft's cockpit has no "Other Craft Control"; the tactical map
  has it. "TacOps Select" (hot spot 105, x 568..593, y 331..339) opens the map, its "Other Craft
  Control" (hot spot 37, x 596..639, y 320..359) shows the vehicle boxes, and OC-1's box
  (x 586..594, y 320..328) opens "OC-1 (NAME)"; a vehicle aboard offers its crew row, whose
  rider list "OC-1 Crew" opens. Esc leaves the map.
- Marines: no craft menu lists them from the command craft (the shuttle's and the vehicle's rider
  lists show riders only, and none ride at a career's start); the personnel scanner (Alt+P) shows
  the carrier's crew groups, and its MARINES group must list some.

Usage: carrier_hud_drive.py LOG WINDOW-ID
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_clicks import Game, fail  # noqa: E402

LOG, WID = sys.argv[1], sys.argv[2]
GAME = Game(LOG, WID)


def count(prefix):
    return sum(1 for line in GAME.lines() if line.startswith(prefix))


def texts(rows):
    return [r[2][0].strip() for r in rows if r[0] > 0]


def close_menus():
    """A press away from the menus and the hot spots closes the chain."""
    if not GAME.close_menus():
        fail("a press away from the menus did not close them")


def key_until(key, prefix, tries=6):
    """Types key until the log holds one more line starting with prefix, each press given 5 s for
    its line (Alt+P typed again while the first is on its way would close the scanner it opened;
    the tactical map takes two Esc, the first sets pick mode)."""
    before = count(prefix)
    for _ in range(tries):
        subprocess.run(["xdotool", "key", "--window", WID, key], check=True)
        for _ in range(50):
            if count(prefix) > before:
                return True
            time.sleep(0.1)
    return False


# Missiles: store place 5.
missile = GAME.open_menu((577, 194), 1, "Weapon Select (")
if not missile:
    fail("store place 5 did not open the weapon select menu")
title = missile[0][2][0].strip()
if "MISSILE" not in title or texts(missile)[:2] != ["Select", "Designate FATAL Target"]:
    fail("weapon select menu: %s %s" % (title, texts(missile)))
print("missile menu: %s %s" % (title, texts(missile)))
close_menus()

# Ground vehicles: from the tactical map.
before = count("tactical map opened")
if not GAME.click(580, 335, 1, lambda: count("tactical map opened") > before):
    fail("TacOps Select did not open the tactical map")
spot = count("hot spot 37 clicked")
if not GAME.click(617, 340, 1, lambda: count("hot spot 37 clicked") > spot):
    fail("no click on the map's Other Craft Control")
vehicle = GAME.open_menu((590, 324), 1, "OC-1 (")
if not vehicle:
    fail("OC-1's menu did not open")
rows = texts(vehicle)
if "Crew" not in rows:
    fail("OC-1's menu has no crew row: %s" % rows)
if not GAME.pick(vehicle, "Crew", lambda s: GAME.menu_since(s, "OC-1 Crew") is not None):
    fail("Crew did not open OC-1's rider list")
riders = GAME.menu_since(0, "OC-1 Crew")
print("OC-1 menu rows: %s, riders: %s" % (rows, texts(riders)))
close_menus()
if not key_until("Escape", "tactical map closed"):
    fail("Esc did not leave the tactical map")

# Marines: the personnel scanner, its group lines read from those written after Alt+P (a scanner
# opened before in the same run wrote its own); the window's first frame writes them, up to 30 s
# after its opening line on a loaded machine.
start = len(GAME.lines())
if not key_until("alt+p", "roster window opened"):
    fail("Alt+P did not open the personnel scanner")
for _ in range(300):
    groups = [line for line in GAME.lines()[start:] if line.startswith("roster group ")]
    if any(line.startswith("roster group MARINES ") for line in groups):
        break
    time.sleep(0.1)
marines = [line for line in groups if line.startswith("roster group MARINES ")]
if not marines or marines[-1].endswith(": 0 listed"):
    fail("the personnel scanner lists no marines: %s" % groups)
print("personnel scanner: %s" % marines[-1])
print("PASS")
