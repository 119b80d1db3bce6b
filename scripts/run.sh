#!/usr/bin/env bash
# Installs what is missing, builds Marquetide and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

# A SIGTERM while packages are installed or the program is built stops that step and
# ends the script quietly: nothing has started yet, so there is nothing to save. Once
# the program runs (exec below) it takes SIGTERM itself, as its orderly quit.
child=""
# The step's whole tree: cmake --build would otherwise wait for its build tool to finish.
stop_tree() {
  local c
  for c in $(pgrep -P "$1" 2>/dev/null); do stop_tree "$c"; done
  kill -TERM "$1" 2>/dev/null || true
}
on_term() {
  if [ -n "$child" ]; then
    stop_tree "$child"
    wait "$child" 2>/dev/null || true
  fi
  echo "run.sh: stopped before Marquetide started" >&2
  exit 0
}
trap on_term TERM
step() {
  "$@" &
  child=$!
  wait "$child"
  child=""
}

step ./scripts/deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
step cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMQ_BUILD_TESTS=OFF
step cmake --build "$BUILD_DIR" -j "$(nproc)" --target Marquetide MarquetideHelper
trap - TERM
exec "$BUILD_DIR/bin/Marquetide" "$@"
