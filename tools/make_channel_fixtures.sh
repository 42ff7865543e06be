#!/usr/bin/env bash
# Makes the test media of several cameras at once: tools/make_channel_fixtures.sh OUTDIR
#
# Every picture carries its moment of the drive as a number, drawn as 9 bars
# across the picture (bit 0 at the left; a light bar is a 1): the number of
# thirtieths of a second since the front camera's first picture. The rear
# camera starts 0.4 s (12 pictures) after the front one, so its first picture
# carries 12; two pictures of the same moment carry the same number.
#
# The trip's clock for them is their GPS (a subtitle sidecar beside each
# clip, one fix a second with its date and time to the millisecond), which
# puts each rear and cabin clip 0.4 s after its front one.
#
#   2024_0501_081233_F.mp4   front, 640x360, 30 fps, 6 s, with sound
#   2024_0501_081233_R.mp4   rear, the same size and rate, 5.6 s, from 0.4 s on
#   2024_0501_081233_I.mp4   cabin, 480x270, 30 fps, 5.6 s, from 0.4 s on
#   2024_0501_081239_F/R     the next clip of the trip (numbers go on from 180)
#   dual_stream.mp4          front and rear as two video streams of one file (no offset)
#   short_R.mp4              rear that ends after 2 s
#   rate_size_R.mp4          rear at 25 fps and 320x240 (its numbers still in thirtieths)
#   not_media_R.mp4          text under a video name
#   cut_R.mp4                the rear file cut in half (its index is gone)
#   audio_only_R.mp4         a rear file with sound and no picture
set -euo pipefail
out=$1
tmp=$(mktemp -d "${out%/}.tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
h264=(-c:v libx264 -preset veryfast -crf 16 -g 30 -pix_fmt yuv420p)

# bars SIZE RATE SECONDS FIRST: the numbered bars, FIRST the number of the first
# picture; the number of picture N at RATE is FIRST + round(N * 30 / RATE).
bars() {
  local size=$1 rate=$2 secs=$3 first=$4
  echo "color=c=black:size=$size:rate=$rate:duration=$secs,format=yuv420p,geq=lum='if(bitand(floor(($first+floor(N*30/$rate+0.5))/pow(2\,floor(X*9/W)))\,1)\,235\,16)':cb=128:cr=128"
}
tone() { echo "sine=frequency=440:sample_rate=44100:duration=$1"; }

clip() { # clip NAME SIZE RATE SECONDS FIRST [sound]
  local name=$1 size=$2 rate=$3 secs=$4 first=$5
  if [ "${6:-}" = sound ]; then
    ff -f lavfi -i "$(bars "$size" "$rate" "$secs" "$first")" -f lavfi -i "$(tone "$secs")" \
      "${h264[@]}" -c:a aac -b:a 64k -shortest "$tmp/$name"
  else
    ff -f lavfi -i "$(bars "$size" "$rate" "$secs" "$first")" "${h264[@]}" "$tmp/$name"
  fi
}

# sidecar NAME FIRST_SECOND MILLISECOND SECONDS: a fix at each whole second of
# the clip, its UTC 08:12:FIRST_SECOND.MILLISECOND plus that second.
sidecar() {
  local name=$1 first=$2 ms=$3 secs=$4 cue=1
  : > "$tmp/$name"
  for ((i = 0; i < secs; i++)); do
    printf '%d\n00:00:%02d,000 --> 00:00:%02d,900\n2024-05-01 08:12:%02d,%03d,000\nGPS (116.%06d, 39.%06d, 18)\n\n' \
      $cue $i $i $((first + i)) "$ms" $((1000 + (first + i) * 70)) $((1000 + (first + i) * 30)) \
      >> "$tmp/$name"
    cue=$((cue + 1))
  done
}
sidecar 2024_0501_081233_F.srt 33 0 6
sidecar 2024_0501_081233_R.srt 33 400 5
sidecar 2024_0501_081233_I.srt 33 400 5
sidecar 2024_0501_081239_F.srt 39 0 6
sidecar 2024_0501_081239_R.srt 39 400 5

clip 2024_0501_081233_F.mp4 640x360 30 6 0 sound
clip 2024_0501_081233_R.mp4 640x360 30 5.6 12
clip 2024_0501_081233_I.mp4 480x270 30 5.6 12
clip 2024_0501_081239_F.mp4 640x360 30 6 180 sound
clip 2024_0501_081239_R.mp4 640x360 30 5.6 192
clip short_R.mp4 640x360 30 2 12
clip rate_size_R.mp4 320x240 25 5.6 12
ff -i "$tmp/2024_0501_081233_F.mp4" -f lavfi -i "$(bars 640x360 30 6 0)" \
  -map 0:v -map 1:v -map 0:a "${h264[@]}" -c:a copy "$tmp/dual_stream.mp4"
printf 'Not a recording, only a note under a video name.\n%.0s' $(seq 40) > "$tmp/not_media_R.mp4"
size=$(stat -c %s "$tmp/2024_0501_081233_R.mp4")
head -c $((size / 2)) "$tmp/2024_0501_081233_R.mp4" > "$tmp/cut_R.mp4"
ff -f lavfi -i "$(tone 5.6)" -c:a aac -b:a 64k "$tmp/audio_only_R.mp4"
mv -f "$tmp"/* "$out/"
