#!/usr/bin/env bash
# Makes the subtitle test clips: tools/make_subtitle_fixtures.sh GENERATOR OUTDIR
# GENERATOR is the built make_subtitle_fixtures program, which draws the bitmap
# subtitles (the converter turns no text into bitmaps); the converter makes the
# pictures and muxes the two. One row per clip:
#   dvdsub.mkv     picture + DVD subtitles (bitmaps from the generator)
#   dvdsub_two.mkv picture + the same DVD subtitles as two streams
#   dvbsub.ts      picture + DVB subtitles (bitmaps from the generator, clear pages)
#   text_only.mp4  picture + a 3GPP timed-text stream only
set -euo pipefail
gen=$1
out=$2
mkdir -p "$out"
tmp=$(mktemp -d "$out/.tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
picture=(-f lavfi -i "testsrc2=size=320x240:rate=25:duration=3")
# No B-frames and copied time stamps: the subtitles keep the times the generator
# gave them, on the same clock as pictures that start at 0.
h264=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -bf 0)
mux=(-c copy -copyts -muxdelay 0 -muxpreload 0)

"$gen" dvdsub "$tmp/dvdsub_only.mkv"
"$gen" dvbsub "$tmp/dvbsub_only.ts"
ff "${picture[@]}" "${h264[@]}" "$tmp/picture.mkv"

ff -i "$tmp/picture.mkv" -i "$tmp/dvdsub_only.mkv" -map 0:v -map 1:s "${mux[@]}" "$tmp/dvdsub.mkv"
# The same DVD subtitles twice, as two streams, for stream cycling.
ff -i "$tmp/picture.mkv" -i "$tmp/dvdsub_only.mkv" -map 0:v -map 1:s -map 1:s "${mux[@]}" \
   "$tmp/dvdsub_two.mkv"
ff -i "$tmp/picture.mkv" -i "$tmp/dvbsub_only.ts" -map 0:v -map 1:s "${mux[@]}" -f mpegts \
   "$tmp/dvbsub.ts"

cat > "$tmp/text.srt" <<'SRT'
1
00:00:00,500 --> 00:00:01,500
Text only

2
00:00:02,000 --> 00:00:02,500
Second line
SRT
ff "${picture[@]}" -i "$tmp/text.srt" -map 0:v -map 1:s "${h264[@]}" -c:s mov_text \
   "$tmp/text_only.mp4"

mv -f "$tmp/dvdsub.mkv" "$tmp/dvdsub_two.mkv" "$tmp/dvbsub.ts" "$tmp/text_only.mp4" "$out/"
