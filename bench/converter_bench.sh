#!/bin/sh
# Conversion speed: MarquetideHelper (burn-in, chapters and metadata on) against the
# ffmpeg tool with the same encoder settings, on the same 60 s 1080p H.264 source.
# Prints frames per second of both and their ratio (goal: ratio >= 1.0).
#
#   bench/converter_bench.sh [build-dir]     (default: build)
set -eu
BUILD=${1:-build}
HELPER="$BUILD/bin/MarquetideHelper"
STYLE="$BUILD/bin/JobSubtitleStyle"
[ -x "$HELPER" ] || { echo "no $HELPER: build the MarquetideHelper target first" >&2; exit 1; }
[ -x "$STYLE" ] || { echo "no $STYLE: build the JobSubtitleStyle target (-DMQ_BUILD_BENCH=ON) first" >&2; exit 1; }
WORK=${MQ_BENCH_DIR:-/tmp/mq-converter-bench}
mkdir -p "$WORK"
SRC="$WORK/source-1080p-60s.mp4"
SECONDS_LONG=60
FPS=25
FRAMES=$((SECONDS_LONG * FPS))

if [ ! -s "$SRC" ]; then
    echo "making the 60 s 1080p source (once)..." >&2
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1920x1080:rate=$FPS:duration=$SECONDS_LONG" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$SECONDS_LONG" \
        -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p -g 50 -c:a aac -b:a 160k -ac 2 "$WORK/.part.mp4"
    mv "$WORK/.part.mp4" "$SRC"
fi
# The movie's time scale (its video time base) for the subtitle and chapter times.
SCALE=$(ffprobe -v error -select_streams v:0 -show_entries stream=time_base -of csv=p=0 "$SRC" | cut -d/ -f2)

# Job list: the iPad preset (1280x720, H.264 Main 3.1, CRF 20, peak 10 Mb/s,
# x264 "fast", AAC 160 kb/s 48 kHz), a subtitle every 4 s, a chapter every 10 s, and
# the subtitle style the program stores in its job lists (without it nothing is burnt in).
JOB="$WORK/job.plist"
FONT_ATTRIBUTES=$("$STYLE")
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
    echo '<plist version="1.0"><dict>'
    echo "<key>source</key><string>$SRC</string>"
    echo '<key>exportIndex</key><integer>2</integer>'
    echo '<key>marginValue</key><real>20</real><key>fontSize</key><real>36</real>'
    echo "<key>fontAttributes</key>$FONT_ATTRIBUTES"
    echo '<key>meta</key><dict><key>kQTMetaDataCommonKeyDisplayName</key><string>Bench</string>'
    echo '<key>kQTMetaDataCommonKeyGenre</key><string>Test</string></dict>'
    echo '<key>chapters</key><array>'
    t=0
    while [ $t -lt $SECONDS_LONG ]; do
        echo "<dict><key>title</key><string>Chapter $t</string><key>time</key><integer>$((t * SCALE))</integer></dict>"
        t=$((t + 10))
    done
    echo '</array><key>subtitles</key><array>'
    t=1
    while [ $t -lt $SECONDS_LONG ]; do
        echo "<dict><key>content</key><string>Subtitle at $t seconds
second line</string><key>startTimeValue</key><integer>$((t * SCALE))</integer>"
        echo "<key>endTimeValue</key><integer>$(((t + 2) * SCALE))</integer></dict>"
        t=$((t + 4))
    done
    echo '</array></dict></plist>'
} > "$JOB"

now() { date +%s.%N; }
# The machine may be busy with other work: both sides run REPEAT times, taking turns,
# and each keeps its best time.
REPEAT=${REPEAT:-3}
OURS="$WORK/ours.m4v"
THEIRS="$WORK/ffmpeg.m4v"
OURS_S=""
THEIRS_S=""
best() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
i=0
while [ $i -lt "$REPEAT" ]; do
    rm -f "$OURS" "$WORK"/ours\ -\ *.m4v
    start=$(now)
    "$HELPER" "$JOB" "$OURS" > "$WORK/ours.log" </dev/null
    end=$(now)
    grep -q ZTREEL_ENDOFCONVERT "$WORK/ours.log" || { echo "the conversion did not complete:" >&2; tail -3 "$WORK/ours.log" >&2; exit 1; }
    OURS_S=$(best "$OURS_S" "$(echo "$end - $start" | bc -l)")

    start=$(now)
    ffmpeg -hide_banner -loglevel error -y -i "$SRC" \
        -vf "scale=1280:720:flags=bicubic" -c:v libx264 -preset fast -profile:v main -level 3.1 -crf 20 \
        -maxrate 10000k -bufsize 20000k -pix_fmt yuv420p \
        -c:a aac -b:a 160k -ar 48000 -ac 2 -f ipod "$THEIRS"
    end=$(now)
    THEIRS_S=$(best "$THEIRS_S" "$(echo "$end - $start" | bc -l)")
    i=$((i + 1))
done

# The subtitles must be in the picture: at 2 s (the first subtitle shows from 1 s to
# 3 s) the lower quarter of our frame differs from the ffmpeg tool's, which has none.
lower_quarter() {
    ffmpeg -hide_banner -loglevel error -ss 2 -i "$1" -frames:v 1 \
        -vf "crop=iw:ih/4:0:ih*3/4,format=gray" -f rawvideo -
}
lower_quarter "$OURS" > "$WORK/ours.gray"
lower_quarter "$THEIRS" > "$WORK/ffmpeg.gray"
DRAWN=$(python3 -c '
import sys
a = open(sys.argv[1], "rb").read(); b = open(sys.argv[2], "rb").read()
print(sum(1 for x, y in zip(a, b) if abs(x - y) > 64) if a and len(a) == len(b) else -1)
' "$WORK/ours.gray" "$WORK/ffmpeg.gray")
[ "$DRAWN" -gt 500 ] || { echo "no subtitle text in the converted frame at 2 s ($DRAWN pixels differ)" >&2; exit 1; }

OURS_FPS=$(echo "$FRAMES / $OURS_S" | bc -l)
THEIRS_FPS=$(echo "$FRAMES / $THEIRS_S" | bc -l)
printf 'frames: %d (1920x1080 -> 1280x720), best of %d runs each\n' "$FRAMES" "$REPEAT"
printf 'MarquetideHelper: %6.2f s  %6.1f fps  (burn-in, chapters, metadata)\n' "$OURS_S" "$OURS_FPS"
printf 'ffmpeg tool:      %6.2f s  %6.1f fps\n' "$THEIRS_S" "$THEIRS_FPS"
printf 'subtitle drawn: %d pixels of the frame at 2 s differ from the ffmpeg tool'"'"'s\n' "$DRAWN"
printf 'ratio: %.2f\n' "$(echo "$OURS_FPS / $THEIRS_FPS" | bc -l)"
