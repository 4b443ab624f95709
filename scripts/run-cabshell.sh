#!/usr/bin/env bash
# Runs the display program as the device would: a reboot request ends the
# program with status 75 and it is started again; any other status ends the run.
set -u
program="$1"
shift
while true; do
  "$program" "$@"
  status=$?
  if [ "$status" -ne 75 ]; then
    exit "$status"
  fi
  echo "run-cabshell: the display rebooted; starting it again" >&2
done
