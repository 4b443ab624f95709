#!/usr/bin/env bash
# Installs a build under a temporary prefix and runs the installed program on
# a fresh data root with the checkout and the build folder out of reach (in a
# mount namespace of its own, where the machine allows one): it must boot on
# the content installed with it and stop with status 0 when the installed
# debug-command shell asks it to quit.
#   scripts/check-install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d -p /tmp kx3-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/P" >/dev/null
mkdir -m 700 "$work/run"
mkdir "$work/R"

# Runs as its own bash so that nothing of the checkout (this script included)
# is read once the checkout is hidden.
program='
set -u
cd "$WORK"
for hidden in "$@"; do
  [ -n "$hidden" ] && mount -t tmpfs -o ro,size=4k none "$hidden"
done
if [ -e "$TOP/CMakeLists.txt" ] && [ $# -gt 0 ]; then echo "the checkout is still in reach"; exit 1; fi
unset DISPLAY WAYLAND_DISPLAY
export KX3_RUN_DIR="$WORK/run"
"$WORK/P/bin/cabshell" --root "$WORK/R" >"$WORK/console.log" 2>&1 &
pid=$!
for _ in $(seq 1500); do
  grep -q "Boot completed" "$WORK/console.log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if ! grep -q "Boot completed" "$WORK/console.log"; then
  echo "the installed program did not boot"; kill "$pid" 2>/dev/null; tail -40 "$WORK/console.log"; exit 1
fi
"$WORK/P/bin/shellbridge" QUIT >/dev/null || { echo "the installed shell could not ask the program to quit"; kill "$pid"; exit 1; }
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then echo "the installed program stopped with $status"; tail -40 "$WORK/console.log"; exit 1; fi
'
export TOP="$top" WORK="$work"
hide=("$top")
case "$build/" in "$top"/*) ;; *) hide+=("$build") ;; esac
if unshare -m true 2>/dev/null; then
  unshare -m --propagation private bash -c "$program" program "${hide[@]}"
elif unshare -rm true 2>/dev/null; then
  unshare -rm --propagation private bash -c "$program" program "${hide[@]}"
else
  echo "no mount namespace here: the checkout stays in reach"
  bash -c "$program" program
fi

# The first start filled the data root from the prefix: every installed file
# of the content and of what the build generates is there.
version=$(cd "$work/R/NAND Flash/sys" && ls -d V_* | head -1)
[ -n "$version" ] || { echo "no version folder on the data root"; exit 1; }
for folder in content generated; do
  count=0
  while IFS= read -r -d '' f; do
    f=${f#./}
    [ -f "$work/R/${f/V_VERSION/$version}" ] || { echo "not on the data root: $folder/$f"; exit 1; }
    count=$((count + 1))
  done < <(cd "$work/P/share/kx3-display/$folder" && find . -type f -print0)
  [ "$count" -gt 0 ] || { echo "nothing installed in share/kx3-display/$folder"; exit 1; }
done
echo "the installed program booted on its prefix's content and stopped with 0"
