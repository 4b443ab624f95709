#!/usr/bin/env python3
"""Each IPC message type is named once.

An IPC id is a 32-bit word: kind in the top byte, domain in the next, an
index in the low half (IPC/IPCIds.hpp). Each kind is its own id space: the
message types (kind 2), the queues (4), the memory partitions (3), the shared
data regions (5) and the semaphore sets (6) may reuse one another's domain and
index, so 0x04010009 (a queue) and 0x02010009 (a message) are different ids.
This check is about the message types: an eight-digit literal 0x02DDIIII in
product code is one.

A message type is named by one constant, in the header of the task that
publishes it (or, for a request, of the task that takes it), and everything
else uses that name. The check fails when
- a message type gets a second name: a second constant with its number, or a
  constant that only renames another message type's constant;
- a name is defined in two places;
- a number is spelt out instead of named (a dispatch table, a subscription
  list); a static_assert that pins a name to its number is not a use.

A few numbers carry more than one message, because a simple-data message is
known by its publisher's queue and its type together: two tasks publish the
same number, or one number means one thing in each direction of an exchange.
SHARED below lists them with the names each meaning keeps.

Scanned: src/ (but not the tests/ folders, whose byte-level assertions spell
numbers on purpose) and bench/. With --root, another tree laid out the same
way (the check's own tests use this).
"""

import argparse
import re
import sys
from collections import defaultdict
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
SCANNED = ("src", "bench")
SUFFIXES = {".hpp", ".cpp", ".h", ".cc"}

# Numbers that carry more than one message, each meaning with its name.
SHARED = {
    # The performance data task takes a calibration request on the monitor's
    # queue and publishes the result on its own, under the same number.
    0x02010090: {"MT_PD_RADAR_CALIBRATION", "MT_PD_RADAR_CALIBRATION_RESULT"},
    0x02010091: {"MT_PD_WHEEL_SLIP_CALIBRATION", "MT_PD_WHEEL_SLIP_CALIBRATION_RESULT"},
    0x02010092: {"MT_PD_RADAR_CONNECTED_SET", "MT_PD_RADAR_CONNECTED"},
    0x02010094: {"MT_PD_SERVICE_INTERVAL_SET", "MT_PD_SERVICE_INTERVAL"},
    # The monitor republishes the implement width on its own queue for the
    # performance data task; the current setup data task publishes it first.
    0x02010097: {"MT_PD_IMPLEMENT_WIDTH", "MT_CSDR_IMPLEMENT_WIDTH"},
    # The monitor posts its pool's input to its own queue under the number
    # the port control task takes its port requests by.
    0x0201008A: {"MT_APPS_PORT_SET_USE", "MT_BPM_USER_EVENT"},
    # Sent from the platform user interface, which sits below guidance and
    # cannot see its header, to the steering network access. Once guidance's
    # message types move below both, the platform side takes guidance's name.
    0x020300D7: {"MT_ENG_HELMSURE_DIAGNOSTIC_MSG_STATE", "kDiagnosticSwitchMessage"},
    # The reprogramming tasks and their user interface: one number, a meaning
    # in each direction.
    0x02040010: {"MT_RPG_USER_ACK", "MT_RPG_SESSION_STATE"},
    0x02040014: {"MT_RPG_RESCAN", "MT_RPG_LIST_ENTRY"},
    # The user interface's pool posts its buttons and list choices to the
    # interface's own queue; the interface tells the task the row and version
    # chosen under the same numbers.
    0x0204001B: {"MT_RPG_BUTTON", "MT_RPG_ROW_SELECTED"},
    0x0204001D: {"MT_RPG_LIST_SELECTION", "MT_RPG_VERSION_SELECTED"},
}

MESSAGE_LITERAL = re.compile(r"\b0[xX]02[0-9A-Fa-f]{6}\b")
NAME = r"[A-Za-z_]\w*"
# NAME = 0x02..., NAME{0x02...} and #define NAME 0x02...
LITERAL_DEFINITION = re.compile(
    r"(?:#\s*define\s+(" + NAME + r")\s+|\b(" + NAME + r")\s*(?:=|\{)\s*)(0[xX]02[0-9A-Fa-f]{6})\b\s*[}),;]?"
)
# constexpr ... NAME = OTHER; where OTHER turns out to be a message type.
ALIAS = re.compile(r"\bconstexpr\b[^;=(){}]*?\b(" + NAME + r")\s*(?:=\s*|\{\s*)(" + NAME + r")\s*\}?\s*;")
PIN = re.compile(r"static_assert\s*\(\s*" + NAME + r"\s*==\s*(0[xX]02[0-9A-Fa-f]{6})\s*\)")
COMMENT_OR_STRING = re.compile(
    r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", re.S
)


def blank(match):
    """Keeps a comment's or string's line breaks so line numbers stay true."""
    text = match.group(0)
    if text.startswith(("//", "/*")):
        return re.sub(r"[^\n]", " ", text)
    return text[0] + re.sub(r"[^\n]", " ", text[1:-1]) + text[-1]


def sources(root):
    for top in SCANNED:
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in SUFFIXES and path.is_file() and "tests" not in path.relative_to(root).parts:
                yield path


def scan(root):
    """Returns the literal definitions, the aliases and the spelt-out numbers,
    each as a list of (name or number, place)."""
    definitions, aliases, spelt = [], [], []
    for path in sources(root):
        code = COMMENT_OR_STRING.sub(blank, path.read_text(errors="replace"))
        where = path.relative_to(root).as_posix()
        for number, line in enumerate(code.split("\n"), 1):
            place = f"{where}:{number}"
            defined = set()
            for match in LITERAL_DEFINITION.finditer(line):
                name = match.group(1) or match.group(2)
                definitions.append((name, int(match.group(3), 16), place))
                defined.add(match.start(3))
            for match in PIN.finditer(line):
                defined.add(match.start(1))
            for match in MESSAGE_LITERAL.finditer(line):
                if match.start() not in defined:
                    spelt.append((int(match.group(0), 16), place))
            for match in ALIAS.finditer(line):
                aliases.append((match.group(1), match.group(2), place))
    return definitions, aliases, spelt


def check(root):
    definitions, aliases, spelt = scan(root)
    numbers = defaultdict(list)
    places = defaultdict(list)
    for name, value, place in definitions:
        numbers[value].append((name, place))
        places[name].append(place)
    problems = []
    for alias, target, place in aliases:
        if target in places and alias != target:
            problems.append(f"{place}: {alias} renames the message type {target}; use {target}")
    for name, where in sorted(places.items()):
        if len(where) > 1:
            problems.append(f"{where[1]}: {name} is defined again (first at {where[0]})")
    for value, named in sorted(numbers.items()):
        names = {name for name, _ in named}
        if len(names) < 2:
            continue
        allowed = SHARED.get(value, set())
        extra = sorted(names - allowed) if allowed else sorted(names)[1:]
        for name in extra:
            first = next(place for other, place in named if other != name)
            problems.append(f"{places[name][0]}: {name} names 0x{value:08X}, already named at {first}")
    for value, place in spelt:
        named = sorted({name for name, _ in numbers.get(value, [])})
        hint = f"; use {' or '.join(named)}" if named else "; name it in its publisher's header"
        problems.append(f"{place}: message type 0x{value:08X} is spelt out{hint}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", type=Path, default=TOP, help="the tree to check (default: this checkout)")
    args = parser.parse_args()
    problems = check(args.root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with IPC message type names", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
