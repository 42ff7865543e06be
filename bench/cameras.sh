#!/usr/bin/env bash
# Several cameras at once: 60 s of 1920x1080 30 fps H.264 clips with sound
# played to their end under Xvfb with picture in picture, the engine (video
# clock) beside mpv showing the same files composed the same way
# (--external-file with a --lavfi-complex overlay, --vo=x11 --ao=null), all on
# the same two cores, in the same run. Rows: one camera (the memory the others
# are measured against), two cameras and three.
#   bench/cameras.sh [BUILD_DIR] [CORES]
# Targets: no dropped pictures with two cameras on 2 cores; CPU time at most
# mpv's; peak memory with two cameras under twice that of one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
cores=${2:-0,1}
source bench/common.sh
bench_configure "$build"
cmake --build "$build" --target cameras_bench >/dev/null
media=$build/bench-media
mkdir -p "$media"
# Front, rear and cabin: different pictures, each with its sound.
clip() { # clip NAME FILTER
  [ -f "$media/$1" ] && return 0
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=60$2" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 -c:a aac -b:a 128k -shortest \
    "$media/$1.tmp.mp4"
  mv "$media/$1.tmp.mp4" "$media/$1"
}
clip cameras_front_60s.mp4 ""
clip cameras_rear_60s.mp4 ",hflip,hue=h=120"
clip cameras_cabin_60s.mp4 ",vflip,hue=h=240"
front=$(realpath "$media/cameras_front_60s.mp4")
rear=$(realpath "$media/cameras_rear_60s.mp4")
cabin=$(realpath "$media/cameras_cabin_60s.mp4")
bench=$(realpath "$build/bench/cameras_bench")
export SDL_AUDIODRIVER=dummy
tests/with_display.sh bash -c "
  echo 'clips: $front $rear $cabin (cores $cores)'
  taskset -c $cores '$bench' '$front'
  taskset -c $cores '$bench' '$front' '$rear'
  taskset -c $cores '$bench' '$front' '$rear' '$cabin'
  python3 - '$front' '$rear' '$cabin' '$cores' <<'PY'
import resource, subprocess, sys, time
front, rear, cabin, cores = sys.argv[1:5]
# The same picture in picture: each inset a third of the picture's width,
# 38 px from the edges (as the engine places them), stacked upwards.
graphs = {
    2: '[vid2]scale=576:-2[r];[vid1][r]overlay=W-w-38:H-h-38[vo];[aid1]anull[ao]',
    3: '[vid2]scale=576:-2[r];[vid3]scale=576:-2[i];[vid1][r]overlay=W-w-38:H-h-38[m];'
       '[m][i]overlay=W-w-38:H-2*h-76[vo];[aid1]anull[ao]',
}
for n, extra in ((2, [rear]), (3, [rear, cabin])):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t = time.time()
    cmd = ['taskset', '-c', cores, 'mpv', '--no-config', '--vo=x11', '--ao=null', '--really-quiet']
    cmd += ['--external-file=' + f for f in extra]
    cmd += ['--lavfi-complex=' + graphs[n], front]
    subprocess.run(cmd, check=False)
    wall = time.time() - t
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (u.ru_utime - before.ru_utime) + (u.ru_stime - before.ru_stime)
    # ru_maxrss of the children is the largest of any child so far.
    print('mpv %d cameras: cpu %.2f s, peak RSS %.1f MB, wall %.2f s' % (n, cpu, u.ru_maxrss / 1024, wall))
PY
"
