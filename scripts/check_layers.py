#!/usr/bin/env python3
"""Checks the floors of src/: each folder includes only headers of its own floor and the floors
below it (docs/architecture.md). Prints every include that goes up a floor and exits 1 when there
is one. Usage: check_layers.py [SOURCE_ROOT]"""
import pathlib
import re
import sys

FLOORS = {
    "platform": 0, "resource": 1, "gfx": 2,
    "core": 3,
    "world": 4, "regions": 4, "player": 4,
    "sound": 5, "hud": 5, "controls": 5, "frontend": 5, "terrain": 5,
    "shell": 6, "studio": 6,
}
# The editor stands on the graphics layer and the game's core only.
ALLOWED = {"studio": {"platform", "resource", "gfx", "core", "studio"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src = root / "src"
    bad = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".c", ".hpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in FLOORS:
            bad.append(f"{path.relative_to(root)}: folder {folder} has no floor in scripts/check_layers.py")
            continue
        for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) not in FLOORS:
                continue
            target = m.group(1)
            allowed = ALLOWED.get(folder)
            if (allowed is not None and target not in allowed) or FLOORS[target] > FLOORS[folder]:
                bad.append(f"{path.relative_to(root)}:{n}: {folder} includes {line.strip()} from a higher floor")
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} include(s) break the floors (see docs/architecture.md)")
        return 1
    print("include floors hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
