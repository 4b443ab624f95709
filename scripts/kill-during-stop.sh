#!/usr/bin/env bash
# Stops the display program with SIGTERM and kills it with SIGKILL at a random
# moment of that stop, over and over on one data root, and checks after each
# kill that global.ver (stamped at every stop) is whole: 05 00 00 00 and 1020
# bytes 0xFF, never empty, cut or missing once it existed.
#
#   scripts/kill-during-stop.sh [PROGRAM] [TRIALS]
#
# PROGRAM defaults to the release build's cabshell, TRIALS to 100. Ends with 0
# when every trial found the file whole, 1 otherwise, 2 when the program could
# not be run.
set -u

program="${1:-build/release/src/BoardServices/Cabshell/Startup/cabshell}"
trials="${2:-100}"
boot_limit_s=180

if [ ! -x "$program" ]; then
  echo "kill-during-stop: no program at $program" >&2
  exit 2
fi

work="$(mktemp -d)"
root="$work/root"
run="$work/run"
mkdir -m 700 "$run"
export KX3_RUN_DIR="$run"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
pid=""

cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

expected="$work/expected.ver"
{ printf '\005\000\000\000'; head -c 1020 /dev/zero | tr '\000' '\377'; } >"$expected"

now_us() { echo $(($(date +%s%N) / 1000)); }

# Starts the program and returns once it has booted with its apps data loaded
# (the moment from which a stop stamps global.ver).
start() {
  : >"$work/log"
  "$program" --root "$root" 2>"$work/log" >/dev/null &
  pid=$!
  local deadline=$(($(date +%s) + boot_limit_s))
  until grep -q "Boot completed, Apps Data loaded" "$work/log"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "kill-during-stop: the program ended during its boot:" >&2
      tail -20 "$work/log" >&2
      exit 2
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "kill-during-stop: no boot within ${boot_limit_s} s" >&2
      exit 2
    fi
    sleep 0.05
  done
}

# One clean stop creates global.ver and tells how long a stop takes.
start
begin=$(now_us)
kill -TERM "$pid"
wait "$pid"
stop_us=$(($(now_us) - begin))
pid=""
version="$(find "$root" -name global.ver -print -quit)"
if [ -z "$version" ] || ! cmp -s "$version" "$expected"; then
  echo "kill-during-stop: a clean stop left no whole global.ver" >&2
  exit 1
fi
echo "kill-during-stop: a clean stop takes $((stop_us / 1000)) ms; $trials trials on $version"

# Kill moments spread over the whole stop and a little beyond it.
window_us=$((stop_us + stop_us / 4 + 1))
bad=0
for ((trial = 1; trial <= trials; ++trial)); do
  start
  delay_us=$(((RANDOM * 32768 + RANDOM) % window_us))
  kill -TERM "$pid"
  sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
  if [ ! -e "$version" ]; then
    state="missing"
  elif [ ! -s "$version" ]; then
    state="empty"
  elif ! cmp -s "$version" "$expected"; then
    state="damaged ($(stat -c %s "$version") bytes)"
  else
    continue
  fi
  bad=$((bad + 1))
  echo "kill-during-stop: trial $trial, killed $((delay_us / 1000)) ms into the stop: global.ver $state" >&2
done

echo "kill-during-stop: $bad of $trials kills left global.ver not whole"
[ "$bad" -eq 0 ]
