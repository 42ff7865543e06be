#!/usr/bin/env bash
# Plays a 60 s 1080p30 H.264 clip to its end under Xvfb, the engine (video clock)
# beside mpv --no-config --vo=x11 --ao=null, both on the same two cores.
#   bench/playback.sh [BUILD_DIR] [CORES]
# Targets: no dropped pictures on 2 cores; CPU time at most mpv's; peak memory at
# most 150 MB. The decode-only row (ffmpeg decoding and converting the same clip
# on the same cores) shows what drawing and waking cost on top of decoding.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-bench}
cores=${2:-0,1}
source bench/common.sh
bench_media "$build" playback_bench
clip=$(realpath "$media/h264_1080p30_60s.mp4")
bench=$(realpath "$build/bench/playback_bench")
export SDL_AUDIODRIVER=dummy
tests/with_display.sh bash -c "
  echo 'clip: $clip (cores $cores)'
  taskset -c $cores '$bench' '$clip'
  python3 - '$clip' '$cores' <<'PY'
import resource, subprocess, sys, time
clip, cores = sys.argv[1], sys.argv[2]
t = time.time()
subprocess.run(['taskset', '-c', cores, 'mpv', '--no-config', '--vo=x11', '--ao=null',
                '--really-quiet', clip], check=False)
wall = time.time() - t
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print('mpv:     cpu %.2f+%.2f = %.2f s, peak RSS %.1f MB, wall %.2f s'
      % (u.ru_utime, u.ru_stime, u.ru_utime + u.ru_stime, u.ru_maxrss / 1024, wall))
PY
  # What decoding alone costs on the same cores: ffmpeg decoding the clip and
  # converting every picture to the display's 32-bit RGB, as a software display
  # path must, with nothing shown.
  python3 - '$clip' '$cores' <<'PY'
import resource, subprocess, sys, time
clip, cores = sys.argv[1], sys.argv[2]
t = time.time()
subprocess.run(['taskset', '-c', cores, 'ffmpeg', '-nostdin', '-v', 'error', '-i', clip, '-an',
                '-pix_fmt', 'bgr0', '-f', 'null', '-'], check=False)
wall = time.time() - t
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print('ffmpeg decode+convert: cpu %.2f+%.2f = %.2f s, wall %.2f s'
      % (u.ru_utime, u.ru_stime, u.ru_utime + u.ru_stime, wall))
PY
"
