#!/usr/bin/env python3
"""Lists the tests of the last CTest run in a build folder that took longer
than a limit, longest first, so that a CI log shows which tests eat its time.

It only reports: a test's time on a loaded machine is no verdict on it, and a
run must never fail by chance.

    scripts/slowest-tests.py build/asan [--over SECONDS]
"""
import argparse
import pathlib
import re
import sys

# "12/4897 Test: Suite.Name" opens a test's block of LastTest.log, and
# "Test time =  12.34 sec" closes it.
TEST = re.compile(r"^\d+/\d+ Test: (.+)$")
TIME = re.compile(r"^Test time =\s*([0-9.]+) sec")


def test_times(log):
    times = []
    name = None
    for line in log.splitlines():
        opened = TEST.match(line)
        if opened:
            name = opened.group(1)
            continue
        closed = TIME.match(line)
        if closed and name is not None:
            times.append((float(closed.group(1)), name))
            name = None
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--over", type=float, default=30.0, help="seconds (default 30)")
    args = parser.parse_args()
    log = args.build / "Testing" / "Temporary" / "LastTest.log"
    try:
        text = log.read_text(errors="replace")
    except OSError as e:
        print(f"slowest-tests: {log}: {e.strerror}", file=sys.stderr)
        return 1
    times = test_times(text)
    slow = sorted((t for t in times if t[0] > args.over), reverse=True)
    total = sum(t for t, _ in times)
    print(f"{len(times)} tests, {total:.0f} s in all; {len(slow)} over {args.over:g} s")
    for seconds, name in slow:
        print(f"{seconds:8.1f} s  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
