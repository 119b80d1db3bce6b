#!/usr/bin/env bash
# The installed programs, as a user gets them: installs the build (install only, no
# rebuild) into a staging folder (DESTDIR, prefix /usr/local), moves that folder
# elsewhere, validates the desktop entry and the AppStream description, and starts the
# installed program headless with a movie on its command line. It must find its
# conversion program beside itself, import the movie, and end with status 0 on SIGTERM.
# The programs are installed stripped, as the README's install line gives it, with their
# manual pages, copyright and changelog; the Debian package built from the same tree
# passes lintian without an error or a warning.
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

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr/local --strip >/dev/null
mv "$work/stage" "$work/moved"
root="$work/moved/usr/local"
for f in bin/Marquetide bin/MarquetideHelper share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/16x16/apps/$id.png \
         share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
         share/man/man1/Marquetide.1.gz share/man/man1/MarquetideHelper.1.gz \
         share/doc/marquetide/copyright share/doc/marquetide/changelog.gz; do
  [ -e "$root/$f" ] || fail "not installed: $f"
done
for program in Marquetide MarquetideHelper; do
  if readelf -S "$root/bin/$program" | grep -qE '\.(debug_info|symtab)'; then fail "$program is installed unstripped"; fi
  # Each manual page renders without a complaint from the formatter.
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/$program.1.gz" 2>&1 >/dev/null) || fail "manual page of $program: $out"
  [ -z "$out" ] || fail "manual page of $program: $out"
  zcat "$root/share/man/man1/$program.1.gz" | grep -q "^\.SH SYNOPSIS" || fail "manual page of $program has no synopsis"
done

# Validators print warnings and errors; an error fails the test.
out=$(desktop-file-validate "$root/share/applications/$id.desktop" 2>&1) || fail "desktop entry: $out"
if grep -q "error:" <<<"$out"; then fail "desktop entry: $out"; fi
out=$(appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" 2>&1) || fail "AppStream: $out"
if grep -qE "^[EW]:" <<<"$out"; then fail "AppStream: $out"; fi
# Newer AppStream tools refuse a screenshot caption over 50 characters.
captions=$(xmllint --xpath '//screenshot/caption/text()' "$root/share/metainfo/$id.metainfo.xml")
while IFS= read -r caption; do
  [ "${#caption}" -le 50 ] || fail "AppStream: the caption \"$caption\" has ${#caption} characters, over 50"
done <<<"$captions"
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
# The movie is in once its thumbnail is written; a program that never gets there is
# ended by the test's time limit, however slow the machine.
while :; do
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
# The Debian package of the same build: lintian finds neither an error nor a warning.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack could not build the package"
deb=$(find "$work/package" -maxdepth 1 -name 'marquetide_*.deb' -print -quit)
[ -n "$deb" ] || fail "cpack made no package"
out=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || fail "lintian: $out"
if grep -qE "^[EW]:" <<<"$out"; then fail "lintian: $out"; fi
contents=$(dpkg-deb -c "$deb")
for f in usr/share/doc/marquetide/copyright usr/share/doc/marquetide/changelog.gz \
         usr/share/man/man1/Marquetide.1.gz usr/share/man/man1/MarquetideHelper.1.gz; do
  grep -q "\./$f$" <<<"$contents" || fail "the package has no $f"
done

echo "install test: installed stripped, validated, started from $root, movie imported, status 0; package lintian-clean"
