#!/usr/bin/env python3
"""Keeps the floors of src/ apart.

Each top folder of src/ is a floor. A product source may include its own
floor and the floors below it, never one above: a lower floor that reached
up would tie the board, the SDK or a task to the code built on it. Only the
launcher (src/BoardServices/Cabshell/Startup), which starts every task of
the program, includes upward. No product source includes test code.

Test code is every folder named "tests" and src/TestSupport, where the
simulated peers live too: a folder of a product module is product code,
whatever it is called.

Without options: checks src/ and prints each offending include with its file
and line; the exit status is 1 when there is one. With --self-test: checks
the rule itself against a table of includes it must accept and refuse. The
test suite runs both.
"""

import argparse
import os
import re
import sys
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
SRC = TOP / "src"

# Bottom to top; folders of one floor may include each other.
FLOORS = {
    "BoardServices": 1,
    "NRVSDK": 2,
    # The debug-command library is a deliverable of its own: it may use the
    # board's command channel and nothing of the program.
    "DebugCommandExtension": 2,
    "PlatformCore": 3,
    "ApplicationsCore": 4,
    # The performance monitor reads the recording source's and the setup
    # data's messages; only the launcher includes it.
    "BasicPerfMonVI": 4,
    "Documentation": 5,
    "Guidance": 6,
    "UserInterface": 7,
}
LAUNCHER = ("BoardServices", "Cabshell", "Startup")
TEST_FOLDERS = {"tests"}
TEST_TOP = "TestSupport"
SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp", ".inl", ".ipp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')


def is_test_code(parts):
    """parts: a path below src/, split."""
    return parts[0] == TEST_TOP or any(p in TEST_FOLDERS for p in parts[:-1])


def verdict(includer, included):
    """None when a source at `includer` may include the one at `included`
    (both paths below src/, with "/"), else why not."""
    src = includer.split("/")
    dst = included.split("/")
    if is_test_code(src):
        return None
    if is_test_code(dst):
        return "a product source includes test code"
    if tuple(src[: len(LAUNCHER)]) == LAUNCHER:
        return None
    for top in (src[0], dst[0]):
        if top not in FLOORS:
            return f"src/{top} has no floor (add it to FLOORS in {Path(__file__).name})"
    if FLOORS[dst[0]] > FLOORS[src[0]]:
        return (f"floor {FLOORS[src[0]]} ({src[0]}) includes floor "
                f"{FLOORS[dst[0]]} ({dst[0]})")
    return None


def include_roots(src):
    """The folders a header is included from, below src/ ("" is src/):
    each module folder's parent (a module folder holds a CMakeLists.txt), as
    the build has them."""
    roots = {""}
    for lists in src.rglob("CMakeLists.txt"):
        parts = lists.relative_to(src).parts
        if "tests" not in parts:
            roots.add("/".join(parts[:-2]))
    return sorted(roots)


def resolve(name, includer, roots, files):
    """The file below src/ that `name`, included from `includer` (below
    src/), names; None for a header from outside src/."""
    for base in [os.path.dirname(includer)] + roots:
        candidate = os.path.normpath(os.path.join(base, name))
        if candidate in files:
            return candidate
    return None


def check(src):
    roots = include_roots(src)
    files = {p.relative_to(src).as_posix() for p in src.rglob("*") if p.is_file()}
    faults = []
    for rel in sorted(files):
        if Path(rel).suffix not in SOURCE_SUFFIXES or is_test_code(rel.split("/")):
            continue
        lines = (src / rel).read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(m.group(1), rel, roots, files)
            why = verdict(rel, target) if target else None
            if why:
                faults.append(f"src/{rel}:{number}: {m.group(1)}: {why}")
    return faults


# (includer, included, allowed)
CASES = [
    ("ApplicationsCore/CSDR/a.cpp", "NRVSDK/IPC/b.hpp", True),
    ("ApplicationsCore/CSDR/a.cpp", "ApplicationsCore/BDC/b.hpp", True),
    ("NRVSDK/IPC/a.cpp", "DebugCommandExtension/b.hpp", True),
    ("UserInterface/CormiraKX3UIApp/Pages/Map/a.cpp", "Guidance/GDRBusinessLogic/GuidanceData/b.hpp", True),
    ("Guidance/MappingSupport/a.cpp", "Documentation/BoomSectionControl/BSCMessages/b.hpp", True),
    ("BoardServices/Cabshell/Startup/a.cpp", "UserInterface/CormiraKX3UIApp/b.hpp", True),
    ("BoardServices/Cabshell/Startup/sub/a.cpp", "Guidance/TrackAndError/b.hpp", True),
    ("ApplicationsCore/CSDR/tests/a.cpp", "UserInterface/CormiraKX3UIApp/b.hpp", True),
    ("TestSupport/a.cpp", "Documentation/FDSR/b.hpp", True),
    ("ApplicationsCore/CSDR/a.cpp", "Documentation/FDSR/b.hpp", False),
    ("BoardServices/Cabshell/a.cpp", "ApplicationsCore/BDC/b.hpp", False),
    ("BoardServices/Cabshell/StartupHelpers/a.cpp", "ApplicationsCore/BDC/b.hpp", False),
    ("Documentation/FDSR/a.cpp", "Guidance/TrackAndError/b.hpp", False),
    ("ApplicationsCore/CSDR/a.cpp", "UserInterface/CormiraKX3UIApp/b.hpp", False),
    ("DebugCommandExtension/a.cpp", "PlatformCore/VT/b.hpp", False),
    ("Documentation/ImplementInterfaces/a.cpp", "TestSupport/b.hpp", False),
    ("BoardServices/Cabshell/Startup/a.cpp", "TestSupport/b.hpp", False),
    ("ApplicationsCore/CSDR/a.cpp", "ApplicationsCore/BDC/tests/b.hpp", False),
    ("NRVSDK/GPSDecode/sim/a.cpp", "TestSupport/b.hpp", False),
    ("NewFloor/a.cpp", "NRVSDK/IPC/b.hpp", False),
]


def self_test():
    wrong = [c for c in CASES if (verdict(c[0], c[1]) is None) != c[2]]
    for includer, included, allowed in wrong:
        print(f"{includer} -> {included}: should be {'accepted' if allowed else 'refused'}")
    return 1 if wrong else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--self-test", action="store_true", help="check the rule against its table")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    faults = check(SRC)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
