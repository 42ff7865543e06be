#!/usr/bin/env bash
# Makes the engine's test media: tools/make_media_fixtures.sh OUTDIR
# Small synthetic clips (320x240, 2-3 s) made with the ffmpeg converter, plus the
# broken inputs the engine must refuse cleanly. One table row per file:
#   name | seconds | fps | container/codec arguments
#
# tools/make_media_fixtures.sh --bench OUTDIR makes the benchmark clips instead:
# 1080p30 H.264 (10 s and 60 s, and 60 s with key frames 8 s apart), 2160p30 H.265
# (5 s) and a 60 s flash-and-beep clip, kept when present.
set -euo pipefail
if [ "${1:-}" = "--bench" ]; then
  out=$2
  mkdir -p "$out"
  bench() {  # bench NAME SIZE SECONDS ENCODER-ARGS...
    local name=$1 size=$2 secs=$3
    shift 3
    [ -f "$out/$name" ] && return 0
    ffmpeg -hide_banner -loglevel error -nostdin -y \
      -f lavfi -i "testsrc2=size=$size:rate=30:duration=$secs" -g 30 "$@" "$out/$name.tmp.mp4"
    mv "$out/$name.tmp.mp4" "$out/$name"
  }
  bench h264_1080p30_10s.mp4 1920x1080 10 -c:v libx264 -preset veryfast -pix_fmt yuv420p
  bench h264_1080p30_60s.mp4 1920x1080 60 -c:v libx264 -preset veryfast -pix_fmt yuv420p
  # The same with a key frame only every 8 s (the later -g wins), for the seek benchmark.
  bench h264_1080p30_60s_gop8s.mp4 1920x1080 60 -c:v libx264 -preset veryfast -pix_fmt yuv420p \
    -g 240 -sc_threshold 0
  bench hevc_2160p30_5s.mp4 3840x2160 5 -c:v libx265 -preset ultrafast -pix_fmt yuv420p \
    -x265-params log-level=error
  # The A/V sync clip at bench length: a white picture and a 40 ms beep together
  # at every whole second, 60 s.
  if [ ! -f "$out/flash_beep_60s.mp4" ]; then
    ffmpeg -hide_banner -loglevel error -nostdin -y \
      -f lavfi -i "color=c=black:size=320x240:rate=25:duration=60" \
      -f lavfi -i "aevalsrc='if(lt(mod(t\,1)\,0.04)\,0.5*sin(2*PI*1000*t)\,0)':s=44100:d=60" \
      -vf "drawbox=color=white:t=fill:enable='lt(mod(t,1),0.04)'" \
      -g 25 -c:v libx264 -preset veryfast -pix_fmt yuv420p -bf 2 -c:a aac -b:a 64k \
      "$out/flash_beep_60s.tmp.mp4"
    mv "$out/flash_beep_60s.tmp.mp4" "$out/flash_beep_60s.mp4"
  fi
  exit 0
fi
out=$1
mkdir -p "$out"
tmp=$(mktemp -d "$out/.tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# Picture: a moving test pattern; sound: a 440 Hz tone. Key frames every second,
# so seeks land on whole seconds.
video_src() { echo "testsrc2=size=320x240:rate=$2:duration=$1"; }
audio_src() { echo "sine=frequency=440:sample_rate=44100:duration=$1"; }

clip() {  # clip NAME SECONDS FPS ARGS...
  local name=$1 secs=$2 fps=$3
  shift 3
  ff -f lavfi -i "$(video_src "$secs" "$fps")" -f lavfi -i "$(audio_src "$secs")" \
     -g "$fps" "$@" "$tmp/$name"
}

h264=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -bf 2)
aac=(-c:a aac -b:a 64k)

#    name                 secs fps  codecs and container options
clip h264_aac_25.mp4       3   25   "${h264[@]}" "${aac[@]}" -movflags +faststart
clip h264_aac_30.3gp       3   30   "${h264[@]}" "${aac[@]}" -ar 44100 -ac 1
clip mpeg4_mp3_25.avi      3   25   -c:v mpeg4 -q:v 5 -c:a libmp3lame -b:a 64k
clip flv1_mp3_30.flv       3   30   -c:v flv -q:v 5 -c:a libmp3lame -b:a 64k -ar 44100
clip h264_only_25.mp4      2   25   "${h264[@]}" -an
# No GPS, but a known start: the container's creation time, for a track from
# another device matched by UTC.
clip no_gps_dated.mp4      10  25   "${h264[@]}" -an -metadata creation_time=2024-03-09T14:30:00Z
# The same drive's next clip, 10 s later.
ff -i "$tmp/no_gps_dated.mp4" -c copy -metadata creation_time=2024-03-09T14:30:10Z \
   "$tmp/no_gps_dated_next.mp4"
# Key frames only every 8 s (at 0 and 8 s of 10 s), so a seek has to decode its
# way from the key frame to the picture asked for.
ff -f lavfi -i "$(video_src 10 25)" -f lavfi -i "$(audio_src 10)" \
   -g 200 -sc_threshold 0 "${h264[@]}" "${aac[@]}" "$tmp/h264_aac_gop8s.mp4"
ff -f lavfi -i "$(audio_src 2)" "${aac[@]}" "$tmp/aac_only.m4a"
# 40 minutes, longer than a 32-bit microsecond count holds, in a picture every
# 5 s: the display takes a step of 10 s or more for a jump in the time stamps
# and shows the next picture at once, so sparser pictures would play the
# whole file in a moment.
ff -f lavfi -i "color=c=gray:size=64x48:rate=1/5:duration=2400" \
   "${h264[@]}" -r 1/5 "$tmp/long_40min.mp4"
# Moov box in front: a cut file opens and ends early. Moov at the end: a cut file
# cannot be opened at all.
clip h264_aac_tail.mp4     3   25   "${h264[@]}" "${aac[@]}"

# A recording still being written: a 12 s transport stream, of which a test
# writes the first part and appends the rest while it plays.
ff -f lavfi -i "$(video_src 12 10)" -g 10 "${h264[@]}" -an -f mpegts "$tmp/growing_12s.ts"
# Two audio streams (440 Hz and 880 Hz) beside one picture.
ff -f lavfi -i "$(video_src 3 25)" -f lavfi -i "$(audio_src 3)" \
   -f lavfi -i "sine=frequency=880:sample_rate=44100:duration=3" \
   -map 0 -map 1 -map 2 -g 25 "${h264[@]}" "${aac[@]}" "$tmp/two_audio.mp4"
# The picture size changes from 320x240 to 160x120 after one second (two transport
# stream pieces joined byte by byte, as a camera writes them).
ff -f lavfi -i "testsrc2=size=320x240:rate=25:duration=1" -g 25 "${h264[@]}" "$tmp/a.ts"
ff -f lavfi -i "testsrc2=size=160x120:rate=25:duration=1" -g 25 "${h264[@]}" \
   -output_ts_offset 1.2 "$tmp/b.ts"
cat "$tmp/a.ts" "$tmp/b.ts" > "$tmp/size_change.ts"
rm "$tmp/a.ts" "$tmp/b.ts"
# 16:9 pictures, for letterboxing.
ff -f lavfi -i "testsrc2=size=320x180:rate=25:duration=2" -g 25 "${h264[@]}" "$tmp/wide_16x9.mp4"
# A GPS track in a subtitle sidecar: a point 5 ms after pictures 0, 10, 25, 40 and
# 60 (of 75), and one after the end that no picture meets. Longitude first.
clip gps_srt.mp4 3 25 "${h264[@]}" -an
: > "$tmp/gps_srt.srt"
cue=1
for ms in 5 405 1005 1605 2405 5005; do
  lon=$(printf '116.%06d' $((ms * 7))); lat=$(printf '39.%06d' $((ms * 3)))
  printf '%d\n00:00:%02d,%03d --> 00:00:%02d,%03d\nGPS (%s, %s, 18)\n\n' \
    $cue $((ms / 1000)) $((ms % 1000)) $((ms / 1000)) $((ms % 1000 + 1)) "$lon" "$lat" \
    >> "$tmp/gps_srt.srt"
  cue=$((cue + 1))
done

# Sound: a 1 kHz tone (mono, 44.1 kHz); the same in 5.1 (the tone in the centre);
# a tone whose sample rate drops from 44.1 to 22.05 kHz after 2 s (transport stream
# pieces joined).
tone() { echo "sine=frequency=1000:sample_rate=$1:duration=$2"; }
ff -f lavfi -i "$(tone 44100 3)" "${aac[@]}" "$tmp/tone_1k.m4a"
ff -f lavfi -i "$(tone 48000 3)" -ac 6 -c:a aac -b:a 192k "$tmp/tone_1k_6ch.m4a"
ff -f lavfi -i "$(tone 44100 2)" "${aac[@]}" "$tmp/a.ts"
ff -f lavfi -i "$(tone 22050 2)" "${aac[@]}" -output_ts_offset 2.1 "$tmp/b.ts"
cat "$tmp/a.ts" "$tmp/b.ts" > "$tmp/tone_rate_change.ts"
rm "$tmp/a.ts" "$tmp/b.ts"
# Stereo sound only, a different tone in each channel: 440 Hz left, 1 kHz right.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" \
   -f lavfi -i "sine=frequency=1000:sample_rate=44100:duration=3" \
   -filter_complex "[0:a][1:a]join=inputs=2:channel_layout=stereo" "${aac[@]}" \
   "$tmp/tone_stereo.m4a"
# A white picture and a 40 ms beep together at every whole second, 6 s.
ff -f lavfi -i "color=c=black:size=320x240:rate=25:duration=6" \
   -f lavfi -i "aevalsrc='if(lt(mod(t\,1)\,0.04)\,0.5*sin(2*PI*1000*t)\,0)':s=44100:d=6" \
   -vf "drawbox=color=white:t=fill:enable='lt(mod(t,1),0.04)'" \
   -g 25 "${h264[@]}" "${aac[@]}" "$tmp/flash_beep.mp4"
# Every picture says which it is, for the step back, scrubbing and the zoom:
# picture N is one flat colour, red (N mod 8), green (N/8 mod 8) and blue (N/64)
# each 16 + 32 * digit, with a white 16x16 square in the middle; 4 s at 25 a
# second with B-frames, key frames at 0, 1, 2 and 3 s, and a 440 Hz tone.
ff -f lavfi -i "nullsrc=size=320x240:rate=25:duration=4,format=rgb24,\
geq=r='16+32*mod(N\,8)':g='16+32*mod(floor(N/8)\,8)':b='16+32*floor(N/64)',\
drawbox=x=152:y=112:w=16:h=16:color=white:t=fill" \
   -f lavfi -i "$(audio_src 4)" -g 25 -sc_threshold 0 "${h264[@]}" "${aac[@]}" \
   "$tmp/frame_colours.mp4"

# 4 KiB of garbage over a picture in the middle of the file.
cp "$tmp/h264_only_25.mp4" "$tmp/corrupt_frame.mp4"
size=$(stat -c %s "$tmp/corrupt_frame.mp4")
head -c 4096 /dev/zero | tr '\0' '\377' |
  dd of="$tmp/corrupt_frame.mp4" bs=1 seek=$((size / 2)) conv=notrunc status=none

size=$(stat -c %s "$tmp/h264_aac_25.mp4")
head -c $((size / 2)) "$tmp/h264_aac_25.mp4" > "$tmp/truncated_end.mp4"
size=$(stat -c %s "$tmp/h264_aac_tail.mp4")
head -c $((size / 2)) "$tmp/h264_aac_tail.mp4" > "$tmp/truncated_index.mp4"
rm "$tmp/h264_aac_tail.mp4"

# Not media: fixed binary-looking bytes under a video name, and plain text (which the library
# takes for a text-mode art file).
printf 'WAYLOOM-NOT-MEDIA %04d \001\002\003\377\n' $(seq 300) > "$tmp/not_media.mp4"
printf 'This is a note, not a recording.\n%.0s' $(seq 40) > "$tmp/not_media.txt"
: > "$tmp/empty.mp4"
# A subtitle stream alone: neither video nor audio to play.
printf '1\n00:00:00,000 --> 00:00:01,000\nhello\n' > "$tmp/subtitles_only.srt"
ff -i "$tmp/subtitles_only.srt" -c:s mov_text "$tmp/subtitles_only.mp4"
rm "$tmp/subtitles_only.srt"

# A trip of three 1 s clips for the join from clip to clip: one colour each
# (red, green, blue), 25 pictures, and 16-bit PCM sound (decoded exactly) of a
# tone each (220, 440, 660 Hz, whole periods), with their samples beside them
# as the ffmpeg converter decodes them (gapless_N.s16, mono 44.1 kHz).
n=1
for colour in red green blue; do
  ff -f lavfi -i "color=c=$colour:size=160x120:rate=25:duration=1" \
     -f lavfi -i "sine=frequency=$((220 * n)):sample_rate=44100:duration=1" \
     -g 25 -c:v mpeg4 -q:v 5 -c:a pcm_s16le -ac 1 "$tmp/gapless_$n.mov"
  ff -i "$tmp/gapless_$n.mov" -map 0:a -f s16le -ac 1 -ar 44100 "$tmp/gapless_$n.s16"
  n=$((n + 1))
done

mv -f "$tmp"/* "$out/"
