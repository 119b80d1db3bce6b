#!/bin/sh
# The real program with a large synthetic library, under an X server with a window
# manager, beside libplist alone parsing the same file (see README-program.md):
#   bench/program_bench.sh [build] [movies]
# Needs Xvfb, openbox and xdotool; the library goes into a throw-away home.
set -eu
BUILD=${1:-build}
MOVIES=${2:-300000}
DISPLAY_NUMBER=${MQ_BENCH_DISPLAY:-48}
HOME_DIR=${MQ_BENCH_DIR:-/tmp/mq-program-bench}-$MOVIES
for t in Marquetide WriteSyntheticLibrary BareParse; do
    [ -x "$BUILD/bin/$t" ] || { echo "no $BUILD/bin/$t: build it (-DMQ_BUILD_BENCH=ON) first" >&2; exit 1; }
done
export HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" XDG_DATA_HOME="$HOME_DIR/.local/share" \
    XDG_CACHE_HOME="$HOME_DIR/.cache" DISPLAY=":$DISPLAY_NUMBER"
LIB="$HOME_DIR/Documents/Bench.mqlib/Marquetide.plist"
if [ ! -f "$LIB" ]; then
    mkdir -p "$HOME_DIR"
    QT_QPA_PLATFORM=offscreen "$BUILD/bin/WriteSyntheticLibrary" --movies="$MOVIES"
fi
if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    Xvfb ":$DISPLAY_NUMBER" -screen 0 1600x1000x24 >/dev/null 2>&1 &
    sleep 1
    openbox >/dev/null 2>&1 &
    sleep 1
fi
now() { date +%s.%N; }

BARE=$("$BUILD/bin/BareParse" "$LIB")
stamp=$(stat -c '%i %Y' "$LIB")
t0=$(now)
"$BUILD/bin/Marquetide" >/dev/null 2>&1 &
pid=$!
until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window" >&2; exit 1; }
    sleep 0.05
done
t1=$(now)
sleep 2
PEAK_KB=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
t2=$(now)
kill -TERM "$pid"
while kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
t3=$(now)
WINDOW=$(echo "$t1 - $t0" | bc -l)
QUIT=$(echo "$t3 - $t2" | bc -l)
FILE_KB=$(( $(stat -c %s "$LIB") / 1024 ))
printf 'library: %d movies, %d MB; load average %s\n' "$MOVIES" $((FILE_KB / 1024)) "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'libplist parse:        %6.2f s\n' "$BARE"
printf 'launch to window:      %6.2f s  (%.2f of the parse)\n' "$WINDOW" "$(echo "$WINDOW / $BARE" | bc -l)"
printf 'quit (SIGTERM):        %6.2f s  (%.2f of the parse)\n' "$QUIT" "$(echo "$QUIT / $BARE" | bc -l)"
printf 'peak memory:           %6d MB (%.2f of the file)\n' $((PEAK_KB / 1024)) "$(echo "$PEAK_KB / $FILE_KB" | bc -l)"
[ "$(stat -c '%i %Y' "$LIB")" = "$stamp" ] && echo 'library file: left as it was' || echo 'library file: WRITTEN AGAIN'
