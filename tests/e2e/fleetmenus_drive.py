#!/usr/bin/env python3
"""Drives the fleet craft menus of a running kvl (640 x 480, the commander aboard the sample
carrier) with xdotool and judges them by the game log (level 2).

The command craft's right control column holds "Fighter Craft Control" (hot spot 35, x 596..639,
y 220..259) and "Shuttle Craft Control" (36, y 260..299); each click shows or hides that group's
craft boxes to their left, FC-1 and SC-1 being the top right box (x 586..594, y 220..228 and
260..268). FC-1's menu is titled "FC-1 (NAME)" and always offers the radio gag row; with its crew
at their stations "Launch" opens the "Loadout" menu. SC-1's menu offers "Crew", whose rider list
"SC-1 Crew" is read-only from the command craft: it has no "Transfer To" row. The store boxes open
the mine menu for a mine place, and the probe page's hot spot the probe slots and a probe's menu.

Usage: fleetmenus_drive.py LOG WINDOW-ID
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_clicks import Game, fail  # noqa: E402

LOG, WID = sys.argv[1], sys.argv[2]
GAME = Game(LOG, WID)


def clicks(spot):
    return sum(1 for line in GAME.lines() if line.startswith("hot spot %d clicked" % spot))


def click_spot(x, y, spot):
    before = clicks(spot)
    if not GAME.click(x, y, 1, lambda: clicks(spot) > before):
        fail("no click on hot spot %d" % spot)


def texts(rows):
    return [r[2][0].strip() for r in rows if r[0] > 0]


def close_menus():
    """A press away from the menus and the hot spots closes the chain."""
    if not GAME.close_menus():
        fail("a press away from the menus did not close them")


# The fighter boxes, then FC-1's menu.
click_spot(617, 240, 35)
fighter = GAME.open_menu((590, 224), 1, "FC-1 (")
if not fighter:
    fail("FC-1's menu did not open")
rows = texts(fighter)
if "Radio Silence" not in rows and "Radio On" not in rows:
    fail("FC-1's menu has no gag row: %s" % rows)
if "Launch" in rows:
    if not GAME.pick(fighter, "Launch", lambda s: GAME.menu_since(s, "Loadout") is not None):
        fail("Launch did not open the loadout")
    loadout = GAME.menu_since(0, "Loadout")
    if texts(loadout)[:2] != ["Strike", "Combat Air Patrol"]:
        fail("loadout rows: %s" % texts(loadout))
print("FC-1 menu rows: %s" % rows)
close_menus()

# The shuttle boxes, SC-1's menu and its riders.
click_spot(617, 280, 36)
shuttle = GAME.open_menu((590, 264), 1, "SC-1 (")
if not shuttle:
    fail("SC-1's menu did not open")
if "Crew" not in texts(shuttle):
    fail("SC-1's menu has no crew row: %s" % texts(shuttle))
if not GAME.pick(shuttle, "Crew", lambda s: GAME.menu_since(s, "SC-1 Crew") is not None):
    fail("Crew did not open SC-1's rider list")
riders = GAME.menu_since(0, "SC-1 Crew")
if "Transfer To" in texts(riders):
    fail("the rider list offers transfers from the command craft")
print("SC-1 menu rows: %s, riders: %s" % (texts(shuttle), texts(riders)))
close_menus()

# The stores: "Weapons Control" (hot spot 158, y 180..219) shows the store boxes; place 20, the
# first mine place, is the box of column 6 (x 519..529, y 180..188) and opens the mine menu with
# "Cancel" as its second row.
click_spot(617, 200, 158)
mine = GAME.open_menu((524, 184), 1, "Launch Mine?")
if not mine:
    fail("the mine place did not open the mine menu")
if texts(mine) != ["Confirm", "Cancel"]:
    fail("mine menu rows: %s" % texts(mine))
print("mine menu rows: %s" % texts(mine))
close_menus()

# The probes: the left display's third page hot spot (167, x 197..215, y 447..457) opens the probe
# slots; slot 1 opens probe 1's menu, which offers "Launch" for the probe aboard.
slots = GAME.open_menu((206, 452), 1, "Probe Slots")
if not slots:
    fail("the probe page hot spot did not open the probe slots")
if len(texts(slots)) != 10:
    fail("probe slot rows: %s" % texts(slots))
if not GAME.pick(slots, "Slot 1", lambda s: GAME.menu_since(s, "Probe 1") is not None):
    fail("Slot 1 did not open probe 1's menu")
probe = GAME.menu_since(0, "Probe 1")
if "Launch" not in texts(probe):
    fail("probe 1's menu has no launch row: %s" % texts(probe))
print("probe 1 menu rows: %s" % texts(probe))
close_menus()
print("PASS")
