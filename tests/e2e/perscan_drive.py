#!/usr/bin/env python3
"""Drives the command menu of a running kvl (a commander in the command craft's forward view):
mode "perscan" opens Command Menu > Systems > Perscan and waits for the roster window to open;
mode "quit" picks Command Menu > Quit Game and waits for the flight to end.
Usage: perscan_drive.py LOG WINDOW-ID perscan|quit"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_clicks import Game, fail  # noqa: E402

if len(sys.argv) != 4 or sys.argv[3] not in ("perscan", "quit"):
    sys.exit(__doc__)
game = Game(sys.argv[1], sys.argv[2])
command = game.open_menu((320, 240), 1, "Command Menu") or fail("no Command Menu after a left press")
if sys.argv[3] == "quit":
    if not game.pick(command, "Quit Game", lambda s: game.logged_since(s, "flight_run() ends with FlightState 2")):
        fail("Quit Game did not end the flight")
    sys.exit(0)
start = len(game.lines())
if not game.pick(command, "Systems", lambda s: game.menu_since(s, "Systems Menu") is not None):
    fail("no Systems Menu")
systems = game.menu_since(start, "Systems Menu")
items = [r[2][0] for r in systems if r[0] > 0]
print("systems menu: " + ", ".join(items))
if items != ["Tacops", "Perscan", "Logistix", "Navitron", "Tactical", "Roster", "Miscon", "Commlink", "Config"]:
    fail("the commander's systems menu lists " + ", ".join(items))
if not game.pick(systems, "Perscan", lambda s: game.logged_since(s, "roster window opened")):
    fail("Perscan did not open the roster window")
