#!/usr/bin/env python3
"""Keeps README.md and docs/ true.

Without options: every relative link in README.md and docs/*.md must name a
file that exists and, for a Markdown page, a heading it has; every page in
docs/ must be reachable from docs/README.md. The test suite runs this.

With --run: also runs every fenced block whose info string is "sh runnable",
from the top of the checkout, each on a fresh temporary data root (the
examples' "/tmp/kx3" stands for it) and with a private run folder, and stops
what the block left running. Words after "runnable" say what the block
expects to find: "udp", the CAN buses on the loopback UDP bridge, as the
examples' "Backend = 1" comment asks; "vcan", the virtual SocketCAN
interfaces vcan0 and vcan1 (the block is skipped on a machine without them);
"program", the program already running on the data root (started and waited
for here, as a reader would have it running). The programs the blocks call must be built (make release, and
make test for the test tools).
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
FENCE = re.compile(r"^(```+|~~~+)(.*)$")
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")
INLINE_CODE = re.compile(r"`+[^`]*`+")
BUILT_PROGRAM = re.compile(r"(?:^|[\s;&|(\"'=])(build/[^\s;&|)\"']+)")
EXAMPLE_ROOT = re.compile(r"/tmp/kx3(?![\w-])")
SHELLBRIDGE = "build/release/src/DebugCommandExtension/shellbridge"
CABSHELL = "build/release/src/BoardServices/Cabshell/Startup/cabshell"
NETWORK_SETTINGS = "NAND Flash/sys/DATA/NetworkSettings/NetworkSettings.sdm"
BOOTED = "SystemManager: Boot completed"
VCAN_INTERFACES = ("vcan0", "vcan1")


def pages():
    return [TOP / "README.md"] + sorted((TOP / "docs").glob("*.md"))


def split_fences(text):
    """Yields (line number, line, None) outside fences and
    (line number, info string, body) for each fenced block."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            yield i + 1, lines[i], None
            i += 1
            continue
        marker, info = m.group(1), m.group(2).strip()
        start = i
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith(marker):
            body.append(lines[i])
            i += 1
        i += 1
        yield start + 1, info, "\n".join(body)


def slug(heading):
    """The anchor GitHub gives a heading."""
    text = INLINE_CODE.sub(lambda m: m.group(0).strip("`"), heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found, seen = set(), {}
        for _, line, body in split_fences(path.read_text(encoding="utf-8")):
            if body is None:
                m = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
                if m:
                    s = slug(m.group(1))
                    n = seen.get(s, 0)
                    seen[s] = n + 1
                    found.add(s if n == 0 else f"{s}-{n}")
        cache[path] = found
    return cache[path]


def check_links():
    problems = []
    linked = set()
    for page in pages():
        for number, line, body in split_fences(page.read_text(encoding="utf-8")):
            if body is not None:
                continue
            for m in LINK.finditer(INLINE_CODE.sub("", line)):
                target = m.group(1)
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue  # a web address: not checked here
                file_part, _, anchor = target.partition("#")
                dest = (page.parent / file_part).resolve() if file_part else page
                where = f"{page.relative_to(TOP)}:{number}"
                if not dest.exists():
                    problems.append(f"{where}: {target}: no such file")
                    continue
                if page.parent == TOP / "docs" and page.name == "README.md":
                    linked.add(dest)
                if anchor and dest.suffix == ".md" and anchor not in anchors(dest):
                    problems.append(f"{where}: {target}: {dest.name} has no heading '#{anchor}'")
    index = TOP / "docs" / "README.md"
    for page in sorted((TOP / "docs").glob("*.md")):
        if page != index and page.resolve() not in linked:
            problems.append(f"docs/README.md: does not link {page.name}")
    return problems


def runnable_blocks():
    for page in pages():
        for number, info, body in split_fences(page.read_text(encoding="utf-8")):
            words = info.split()
            if body is not None and words[:2] == ["sh", "runnable"]:
                yield f"{page.relative_to(TOP)}:{number}", body, set(words[2:])


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def use_udp_bridge(root):
    """The shipped network settings with the UDP bridge as the backend, in
    place before the first start fills the rest of the data root."""
    text = (TOP / "content" / NETWORK_SETTINGS).read_text(encoding="latin-1")
    changed = re.sub(r"(?m)^Backend = \d+", "Backend = 1", text)
    assert changed != text, "no Backend line in the shipped network settings"
    (root / NETWORK_SETTINGS).parent.mkdir(parents=True, exist_ok=True)
    (root / NETWORK_SETTINGS).write_text(changed, encoding="latin-1")


def start_program(root, env, log):
    """The program on the data root, once its console says it booted."""
    with open(log, "w") as out:
        program = subprocess.Popen([str(TOP / CABSHELL), "--root", str(root)], cwd=TOP, env=env, stdout=out,
                                   stderr=subprocess.STDOUT, start_new_session=True)
    booted = wait_for(lambda: program.poll() is not None or BOOTED in Path(log).read_text(errors="replace"), 120)
    return program, booted and program.poll() is None


def stop_group(pgid, env):
    """What a block left running: the program is asked to quit as the
    operator would, the rest of the process group is ended."""
    if not group_alive(pgid):
        return
    subprocess.run([str(TOP / SHELLBRIDGE), "QUIT"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)
    if not wait_for(lambda: not group_alive(pgid), 20):
        os.killpg(pgid, signal.SIGTERM)
        if not wait_for(lambda: not group_alive(pgid), 10):
            os.killpg(pgid, signal.SIGKILL)


def run_block(where, body, needs, timeout):
    if "vcan" in needs and not all(Path("/sys/class/net", name).exists() for name in VCAN_INTERFACES):
        print(f"skip {where} (no {' and '.join(VCAN_INTERFACES)} on this machine)", flush=True)
        return True
    # A program the block starts in the background would fail unseen.
    missing = sorted({p for p in BUILT_PROGRAM.findall(body) if not (TOP / p).exists()})
    if missing:
        print(f"FAIL {where} (not built: {', '.join(missing)})", flush=True)
        return False
    with tempfile.TemporaryDirectory(prefix="check-docs-") as tmp:
        root = Path(tmp) / "root"
        run_dir = Path(tmp) / "run"
        root.mkdir()
        run_dir.mkdir(mode=0o700)
        script = EXAMPLE_ROOT.sub(str(root), body)
        env = dict(os.environ, KX3_RUN_DIR=str(run_dir))
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        log = Path(tmp) / "output"
        if "udp" in needs:
            use_udp_bridge(root)
        program = None
        if "program" in needs:
            program, booted = start_program(root, env, Path(tmp) / "program")
            if not booted:
                stop_group(program.pid, env)
                print(f"FAIL {where} (the program did not boot)")
                print((Path(tmp) / "program").read_text(errors="replace")[-4000:])
                return False
        with open(log, "w") as out:
            block = subprocess.Popen(["bash", "-e", "-o", "pipefail", "-c", script], cwd=TOP, env=env,
                                     stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                status = block.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                status = "timed out"
            stop_group(block.pid, env)
            if program is not None:
                stop_group(program.pid, env)
        ok = status == 0
        print(f"{'ok  ' if ok else 'FAIL'} {where} ({status})", flush=True)
        if not ok:
            print(log.read_text(errors="replace")[-4000:])
        return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--run", action="store_true", help="also run the blocks marked 'sh runnable'")
    parser.add_argument("--only", default="", help="with --run: only blocks whose place contains this")
    parser.add_argument("--timeout", type=int, default=180, help="seconds a block may take")
    args = parser.parse_args()

    problems = check_links()
    for p in problems:
        print(p)
    ok = not problems
    if args.run:
        if not (TOP / SHELLBRIDGE).exists():
            print(f"{SHELLBRIDGE} is not built: run 'make release' first")
            return 1
        for where, body, needs in runnable_blocks():
            if args.only in where:
                ok = run_block(where, body, needs, args.timeout) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
