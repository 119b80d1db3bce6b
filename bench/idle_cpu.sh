#!/bin/bash
# The real program's processor use while nothing happens (see README-idle.md):
#   bench/idle_cpu.sh [build] [seconds]
# Under an X server with a window manager, in a throw-away home: imports a few short
# movies given on the command line, quits, adds a playlist of them to the library, starts
# again and measures the process's processor time (utime + stime of /proc/<pid>/stat)
# over `seconds` (10) twice: with the playlist node selected (its picture slideshow
# showing, nothing playing) and with the project node selected (the grid of movies).
# Needs Xvfb, openbox, xdotool, ffmpeg and python3.
set -eu
BUILD=${1:-build}
SECONDS_MEASURED=${2:-10}
DISPLAY_NUMBER=${MQ_BENCH_DISPLAY:-49}
MOVIES=${MQ_BENCH_MOVIES:-6}
[ -x "$BUILD/bin/Marquetide" ] || { echo "no $BUILD/bin/Marquetide: build it first" >&2; exit 1; }
BUILD=$(cd "$BUILD" && pwd)
HOME_DIR=$(mktemp -d /tmp/mq-idle-XXXXXX)
trap 'rm -rf "$HOME_DIR"' EXIT
export HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" XDG_DATA_HOME="$HOME_DIR/.local/share" \
    XDG_CACHE_HOME="$HOME_DIR/.cache" XDG_STATE_HOME="$HOME_DIR/.local/state" DISPLAY=":$DISPLAY_NUMBER"
if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    Xvfb ":$DISPLAY_NUMBER" -screen 0 1440x900x24 >/dev/null 2>&1 &
    sleep 1
    openbox >/dev/null 2>&1 &
    sleep 1
fi

# Short 640x360 movies, and no codec guide at the first start.
mkdir -p "$HOME_DIR/movies" "$XDG_CONFIG_HOME/Marquetide"
files=()
for i in $(seq 1 "$MOVIES"); do
    f="$HOME_DIR/movies/movie$i.mp4"
    ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=640x360:rate=25:duration=4" \
        -f lavfi -i "sine=frequency=$((200 + 50 * i)):duration=4" -c:v libx264 -preset veryfast \
        -pix_fmt yuv420p -c:a aac -shortest "$f"
    files+=("$f")
done
python3 - "$XDG_CONFIG_HOME/Marquetide/defaults.plist" <<'PY'
import plistlib, sys
plistlib.dump({'ZTSHOWGUIDE': False}, open(sys.argv[1], 'wb'))
PY

start() {
    "$BUILD/bin/Marquetide" "$@" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window" >&2; exit 1; }
        sleep 0.2
    done
    window=$(xdotool search --onlyvisible --pid "$pid" | head -1)
}
quit() {
    kill -TERM "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
}
LIB="$HOME_DIR/Documents/Marquetide.mqlib/Marquetide.plist"

# First start: the movies are imported (posters and all); the quit writes the library.
start "${files[@]}"
sleep 15
quit
python3 - "$LIB" <<'PY'
import plistlib, sys, datetime
path = sys.argv[1]
lib = plistlib.load(open(path, 'rb'))
ids = list(lib['MasterList'].keys())
now = datetime.datetime.now().replace(microsecond=0)
lib['Library'].append({'ID': '0D1E2A3B-0000-4000-8000-1D1EC0000001', 'Type': 1, 'Name': 'Idle playlist',
                       'KeyList': ids, 'Label': -1, 'Index': 0, 'DateCreated': now, 'DateModified': now})
plistlib.dump(lib, open(path, 'wb'))
print(f"library: {len(ids)} movies, a playlist of them")
PY

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
measure() {
    local before after
    before=$(ticks)
    sleep "$SECONDS_MEASURED"
    after=$(ticks)
    echo "$before $after $(getconf CLK_TCK)" | awk -v what="$1" -v s="$SECONDS_MEASURED" \
        '{ printf "%-28s %5.1f %% of a core (%.2f s of processor time in %d s)\n", what, 100 * ($2 - $1) / $3 / s, ($2 - $1) / $3, s }'
}
# Rows of the source list, from the window's top-left corner: the newest node is on top.
row() { xdotool mousemove --window "$window" 95 $((110 + 20 * $1)) click 1; }

start
sleep 5
row 0
sleep 5
measure "playlist node (slideshow):"
row 1
sleep 5
measure "project node (movie grid):"
quit
