#!/usr/bin/env bash
# Takes the pictures of the display's main page and run page that the README
# and docs/user-interface.md show, from the program itself: the release build
# runs headless on a fresh data root, the operator's touches accept the
# agreement and open the run page, and Home+F9 snapshots the screen. The
# terminal's automated test mode is on, so the clock reads 88:88 and a picture
# changes only when the page does.
#
#   bash scripts/snapshots.sh [OUTPUT_FOLDER]      (docs by default)
#
# Needs the release build (make release) and python3-pil.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$top/docs}")
build=${BUILD:-$top/build/release}
cabshell=$build/src/BoardServices/Cabshell/Startup/cabshell
shellbridge=$build/src/DebugCommandExtension/shellbridge
for program in "$cabshell" "$shellbridge"; do
  [ -x "$program" ] || { echo "snapshots: $program is not built (make release)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "snapshots: needs python3-pil" >&2; exit 1; }

work=$(mktemp -d)
root=$work/root
log=$work/console.log
export KX3_RUN_DIR=$work/run
mkdir -m 700 "$KX3_RUN_DIR"
unset DISPLAY WAYLAND_DISPLAY
program=
cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    "$shellbridge" QUIT >/dev/null 2>&1 || kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Seconds left until a deadline given in seconds from now.
deadline() { echo $(( $(date +%s) + $1 )); }

# Waits until the console shows the pattern, at most the given seconds.
wait_for_console() {
  local pattern=$1 until
  until=$(deadline "$2")
  until grep -Eq "$pattern" "$log"; do
    [ "$(date +%s)" -lt "$until" ] || return 1
    kill -0 "$program" 2>/dev/null || { echo "snapshots: the program ended" >&2; tail -20 "$log" >&2; exit 1; }
    sleep 0.2
  done
}

# Touches X Y until the terminal shows the mask (a touch that comes before
# the page takes touches is not heard, so it is given again).
touch_until_mask() {
  local x=$1 y=$2 mask=$3 tries
  for tries in 1 2 3 4 5 6; do
    "$shellbridge" --board touch "$x" "$y" >/dev/null
    wait_for_console ", +$mask (success|PushActiveAlarmMask)" 10 && return 0
  done
  echo "snapshots: mask $mask did not come after touching $x $y" >&2
  tail -20 "$log" >&2
  exit 1
}

# One snapshot of the screen, as the 8-bit BMP the terminal writes.
snapshot() {
  local bmp=$root/xyz.bmp until
  rm -f "$bmp"
  "$shellbridge" --board key home+f9 >/dev/null
  until=$(deadline 20)
  until [ -f "$bmp" ] && /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).load()' "$bmp" 2>/dev/null; do
    [ "$(date +%s)" -lt "$until" ] || { echo "snapshots: no snapshot" >&2; exit 1; }
    sleep 0.2
  done
  cp "$bmp" "$1"
}

# Snapshots until two in a row are the same (the page has been drawn), then
# writes it as a PNG.
settled_picture() {
  local name=$1 tries
  snapshot "$work/a.bmp"
  for tries in $(seq 1 20); do
    snapshot "$work/b.bmp"
    if cmp -s "$work/a.bmp" "$work/b.bmp"; then
      /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], optimize=True)' \
        "$work/b.bmp" "$out/$name"
      echo "snapshots: wrote $out/$name"
      return 0
    fi
    mv "$work/b.bmp" "$work/a.bmp"
  done
  echo "snapshots: the screen of $name did not settle" >&2
  exit 1
}

# No implement notice over the pages: the shipped content with the notice off
# is what the new data root is filled from.
cp -r "$top/content" "$work/content"
sed -i 's/^LegalMask = 1/LegalMask = 0/' "$work/content/NAND Flash/sys/V_VERSION/PlatformVT/VTData.sdm"

mkdir -p "$out"
"$cabshell" --root "$root" --content "$work/content" > "$log" 2>&1 &
program=$!
wait_for_console 'SystemManager: Boot completed' 120 || { echo "snapshots: no boot" >&2; tail -20 "$log" >&2; exit 1; }
"$shellbridge" VTSetAutomatedTestMode 1 >/dev/null
wait_for_console ', +5725 (success|PushActiveAlarmMask)' 60   # the agreement

sleep 2                          # the agreement takes touches once drawn
"$shellbridge" --board touch 188 372 >/dev/null   # its box enables accept
sleep 1
touch_until_mask 584 466 6729   # Accept for good: the confirmation
touch_until_mask 400 428 1251   # Yes: the main page
settled_picture main-page.png
# The run button on a fresh root: the run page is refused while the setup is
# incomplete, and its notice comes instead; the run page's picture is then
# left as it is.
"$shellbridge" --board touch 280 156 >/dev/null
if wait_for_console ', +1338 (success|PushActiveAlarmMask)' 10; then
  settled_picture run-page.png
else
  echo "snapshots: the run page needs a complete setup; $out/run-page.png left as it is"
fi
