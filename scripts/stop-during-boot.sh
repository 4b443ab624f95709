#!/usr/bin/env bash
# Starts the display program on a fresh data root, sends it SIGTERM at a random
# moment of its first seconds, and checks that it stops in order: status 0
# within the stop limit, and no ERROR, "reboot" or sanitizer line on its
# console. Repeats for every trial and keeps the console of each failed one.
#
#   scripts/stop-during-boot.sh [PROGRAM] [TRIALS] [FIRST_MS] [LAST_MS] [STOP_LIMIT_MS]
#
# PROGRAM defaults to the release build's cabshell, TRIALS to 200, the moments
# to 10..2000 ms after the start, the stop limit to 2000 ms. Ends with 0 when
# every trial stopped in order, 1 otherwise, 2 when the program could not be
# run. The failed consoles are left in the folder it names at the end; the
# median and the longest stop time are printed with the count.
set -u

program="${1:-build/release/src/BoardServices/Cabshell/Startup/cabshell}"
trials="${2:-200}"
first_ms="${3:-10}"
last_ms="${4:-2000}"
limit_ms="${5:-2000}"

if [ ! -x "$program" ]; then
  echo "stop-during-boot: no program at $program" >&2
  exit 2
fi

work="$(mktemp -d)"
failed="$work/failed"
mkdir -p "$failed"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
pid=""

cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$work/root" "$work/run"
  if [ -z "$(ls -A "$failed")" ]; then
    rm -rf "$work"
  fi
}
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

bad=0
times=()
for ((trial = 1; trial <= trials; ++trial)); do
  rm -rf "$work/root" "$work/run"
  mkdir -m 700 "$work/run"
  export KX3_RUN_DIR="$work/run"
  delay_ms=$((first_ms + (RANDOM * 32768 + RANDOM) % (last_ms - first_ms + 1)))
  "$program" --root "$work/root" >"$work/log" 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  sent=$(now_ms)
  kill -TERM "$pid" 2>/dev/null
  # The program's end is what is waited for; the limit only bounds it.
  while kill -0 "$pid" 2>/dev/null && [ $(($(now_ms) - sent)) -le "$limit_ms" ]; do
    sleep 0.01
  done
  took=$(($(now_ms) - sent))
  times+=("$took")
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status="not stopped"
  else
    wait "$pid"
    status=$?
  fi
  pid=""
  why=""
  if [ "$status" != 0 ]; then
    why="status $status after ${took} ms"
  elif grep -qE 'ERROR|[Rr]eboot|Sanitizer|runtime error' "$work/log"; then
    why="$(grep -m1 -E 'ERROR|[Rr]eboot|Sanitizer|runtime error' "$work/log")"
  fi
  if [ -n "$why" ]; then
    bad=$((bad + 1))
    cp "$work/log" "$failed/trial-$trial-at-${delay_ms}ms.log"
    echo "stop-during-boot: trial $trial, SIGTERM ${delay_ms} ms after the start: $why" >&2
  fi
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "stop-during-boot: stop took ${sorted[$((${#sorted[@]} / 2))]} ms (median), ${sorted[$((${#sorted[@]} - 1))]} ms (longest)"
echo "stop-during-boot: $bad of $trials stops not in order"
if [ "$bad" -ne 0 ]; then
  echo "stop-during-boot: consoles of the failed trials in $failed" >&2
fi
[ "$bad" -eq 0 ]
