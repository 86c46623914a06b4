#!/usr/bin/env python3
"""Lists the calls that go up a floor at link time: every symbol an object file of src/ uses that is
defined by an object of a higher floor (docs/architecture.md). The include check
(check_layers.py) cannot see a function declared on a low floor and defined above it; this one reads
the object files themselves.

Usage: check_link_floors.py BUILD_DIR   (a configured and built tree; reads src/CMakeFiles/*.dir)
Prints each upward reference as "user-object -> defining-object: symbol" and a count per floor
pair; exits 1 when there is one."""
import collections
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_layers import ALLOWED, FLOORS  # noqa: E402


def folder_of(obj, lib_dir):
    # src/CMakeFiles/kvl_world.dir/world/orders.cpp.o -> world
    return obj.relative_to(lib_dir).parts[0]


def nm(objs, *flags):
    """(object path as given, symbol, kind) of every symbol nm lists, object by object in the order
    given. One nm reads many objects: a process started for each of them cost minutes on two cores."""
    for i in range(0, len(objs), 200):
        chunk = [str(obj) for obj in objs[i:i + 200]]
        out = subprocess.run(["nm", "--format=posix", "-A", *flags, *chunk], capture_output=True, text=True,
                             check=True).stdout
        for line in out.splitlines():
            path, sep, rest = line.partition(": ")
            parts = rest.split()
            if sep and len(parts) >= 2:
                yield path, parts[0], parts[1]


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True).stdout
    return dict(zip(names, out.splitlines()))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    build = pathlib.Path(sys.argv[1])
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    # Objects of sources or libraries that have since moved or gone stay in the build tree: with a
    # Ninja build only the objects its graph still names count; otherwise those whose source exists.
    ninja = build / "build.ninja"
    graph = ninja.read_text(errors="replace") if ninja.is_file() else None
    objects = []
    for lib_dir in sorted((build / "src" / "CMakeFiles").glob("*.dir")):
        for obj in sorted(lib_dir.rglob("*.o")):
            folder = folder_of(obj, lib_dir)
            if graph is not None:
                current = str(obj.relative_to(build)) in graph
            else:
                current = (src / obj.relative_to(lib_dir).with_suffix("")).is_file()
            if folder in FLOORS and current:
                objects.append((obj, folder, lib_dir))
    if not objects:
        print(f"no object files under {build}/src/CMakeFiles")
        return 2

    defined = {}  # symbol -> (object, folder); strong and weak definitions
    used = []
    by_path = {str(obj): (obj, folder, lib_dir) for obj, folder, lib_dir in objects}
    paths = [obj for obj, _, _ in objects]
    for path, name, kind in nm(paths, "--defined-only"):
        if kind in "TDBRVWGS" and kind.isupper():
            defined.setdefault(name, by_path[path])
    for path, name, kind in nm(paths, "--undefined-only"):
        if kind == "U":
            used.append((*by_path[path], name))

    upward = []
    for obj, folder, lib_dir, name in used:
        if name not in defined:
            continue
        dobj, dfolder, dlib = defined[name]
        allowed = ALLOWED.get(folder)
        if (allowed is not None and dfolder not in allowed) or FLOORS[dfolder] > FLOORS[folder]:
            upward.append((obj.relative_to(lib_dir), folder, dobj.relative_to(dlib), dfolder, name))

    names = demangle(sorted({u[4] for u in upward}))
    pairs = collections.Counter()
    for uobj, ufolder, dobj, dfolder, name in upward:
        print(f"{uobj} -> {dobj}: {names.get(name, name)}")
        pairs[(ufolder, dfolder)] += 1
    for (a, b), n in sorted(pairs.items()):
        print(f"{a} -> {b}: {n}")
    if upward:
        print(f"{len(upward)} reference(s) go up a floor (see docs/architecture.md)")
        return 1
    print(f"link floors hold ({len(objects)} objects)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
