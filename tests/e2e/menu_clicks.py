"""Pointer helpers for the e2e drivers of the pop-up menus of a running kvl: the game log (level 2)
holds one "menu row ID X0 Y0 X1 Y1 TEXT" line per row of every menu built (ID 0 the title; TAB
separates the columns of object rows); xdotool presses a row and holds until the log answers."""
import subprocess
import sys
import time


class Game:
    def __init__(self, log, wid):
        self.log, self.wid = log, wid

    def lines(self):
        with open(self.log, encoding="latin-1") as f:
            return f.read().splitlines()

    def menus_since(self, start):
        """Menus built since line `start`: lists of (id, rect, columns), title first."""
        out = []
        for line in self.lines()[start:]:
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

    def menu_since(self, start, title_prefix):
        """The newest menu built since line `start` whose title starts so, or None."""
        for block in reversed(self.menus_since(start)):
            if block[0][2][0].startswith(title_prefix):
                return block
        return None

    def logged_since(self, start, prefix):
        return any(line.startswith(prefix) for line in self.lines()[start:])

    def click(self, x, y, button=1, until=None, seconds=20):
        """Presses at (x, y) and holds the button until until() holds (or the time is up), so a
        slow frame still sees the press. Returns until()'s last value (True without one)."""
        subprocess.run(["xdotool", "mousemove", "--window", self.wid, str(x), str(y)], check=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "mousedown", str(button)], check=True)
        done = True
        if until:
            end = time.time() + seconds
            done = until()
            while not done and time.time() < end:
                time.sleep(0.2)
                done = until()
        else:
            time.sleep(0.3)
        subprocess.run(["xdotool", "mouseup", str(button)], check=True)
        time.sleep(0.4)
        return done

    def open_menu(self, where, button, title):
        """Presses at `where` until a menu with that title is built; its rows, or None."""
        start = len(self.lines())
        self.click(*where, button, lambda: self.menu_since(start, title) is not None)
        return self.menu_since(start, title)

    def close_menus(self, x=320, y=60):
        """Presses at (x, y), away from the menus and the hot spots, until the log says the open
        menus closed; False when it never did."""
        start = len(self.lines())
        return self.click(x, y, 1, lambda: self.logged_since(start, "menus closed"))

    def pick(self, rows, text, until):
        """Presses the row of that text until until(start) holds; False when there is no such row
        or the log never answered."""
        row = next((r for r in rows if r[0] > 0 and r[2][0].strip() == text), None)
        if not row:
            return False
        x0, y0, x1, y1 = row[1]
        start = len(self.lines())
        return self.click((x0 + x1) // 2, (y0 + y1) // 2, 1, lambda: until(start))


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)
