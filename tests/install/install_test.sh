#!/usr/bin/env bash
# The installed programs, as a user gets them: installs the build (install only, no
# rebuild) into a staging folder (DESTDIR, prefix /usr/local), moves that folder
# elsewhere, validates the desktop entry and the AppStream description, and starts the
# installed program headless with a movie on its command line. It must find its
# conversion program beside itself, import the movie, and end with status 0 on SIGTERM.
# Usage: install_test.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
id=org.marquetide.Marquetide
work=$(mktemp -d "${TMPDIR:-/tmp}/mq-install-XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr/local >/dev/null
mv "$work/stage" "$work/moved"
root="$work/moved/usr/local"
for f in bin/Marquetide bin/MarquetideHelper share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/16x16/apps/$id.png \
         share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png; do
  [ -e "$root/$f" ] || fail "not installed: $f"
done

# Validators print warnings and errors; an error fails the test.
out=$(desktop-file-validate "$root/share/applications/$id.desktop" 2>&1) || fail "desktop entry: $out"
if grep -q "error:" <<<"$out"; then fail "desktop entry: $out"; fi
out=$(appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" 2>&1) || fail "AppStream: $out"
if grep -qE "^E:" <<<"$out"; then fail "AppStream: $out"; fi
grep -q "^StartupWMClass=Marquetide$" "$root/share/applications/$id.desktop" || fail "StartupWMClass is not the window's class"

# A fresh home; a quiet first start (no codec guide, no update check).
home="$work/home"
mkdir -p "$home/.config/Marquetide" "$home/.local/share" "$home/.cache" "$home/Documents" "$home/Videos" "$home/.runtime"
chmod 700 "$home/.runtime"
cat > "$home/.config/Marquetide/defaults.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>ZTSHOWGUIDE</key>
	<false/>
	<key>ZTUSEAUTOUPDATE</key>
	<false/>
</dict>
</plist>
PLIST
movie="$home/Videos/Installed movie.mov"
ffmpeg -v error -f lavfi -i testsrc=duration=1:size=160x120:rate=10 -c:v libx264 -pix_fmt yuv420p "$movie"

library="$home/Documents/Marquetide.mqlib"
(
  cd "$work"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
         XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/.runtime" QT_QPA_PLATFORM=offscreen
  exec "$root/bin/Marquetide" "$movie"
) &
pid=$!
# The movie is in once its thumbnail is written.
for _ in $(seq 1 1200); do
  if [ -d "$library/Data" ] && [ -n "$(find "$library/Data" -name '*.jpg' -print -quit)" ]; then break; fi
  kill -0 "$pid" 2>/dev/null || fail "the installed program ended before importing the movie"
  sleep 0.1
done
[ -n "$(find "$library/Data" -name '*.jpg' -print -quit 2>/dev/null)" ] || fail "the movie was not imported"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"
grep -q "Installed movie.mov" "$library/Marquetide.plist" || fail "the movie is not in the library file"
echo "install test: installed, validated, started from $root, movie imported, status 0"
