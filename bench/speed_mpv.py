#!/usr/bin/env python3
"""mpv's side of bench/speed: plays CLIP at SPEED through mpv's IPC socket and
samples time-pos every 10 ms (leaving out the first second, as our probe does).

    speed_mpv.py CLIP SPEED CORES -> "mpv 8x: shown about N pictures in W s (P/s),
        clip time T s (E x), behind the 8x line at most L s"

mpv has no clock apart from the picture here (no sound), so the comparable lag
is how far its picture falls behind the line of exactly SPEED from the first
sample. Pictures shown are its frames passed minus its dropped ones."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time

clip, speed, cores = sys.argv[1], float(sys.argv[2]), sys.argv[3]
sock_path = os.path.join(tempfile.mkdtemp(prefix="wayloom_mpv_"), "ipc")
proc = subprocess.Popen(["taskset", "-c", cores, "mpv", "--no-config", "--vo=x11", "--ao=null",
                         "--really-quiet", "--speed=%g" % speed, "--input-ipc-server=" + sock_path,
                         clip], stdin=subprocess.DEVNULL)
for _ in range(500):
    if os.path.exists(sock_path):
        break
    time.sleep(0.01)
s = socket.socket(socket.AF_UNIX)
s.connect(sock_path)
f = s.makefile("rwb")
request = 0


def get(name):
    global request
    request += 1
    f.write((json.dumps({"command": ["get_property", name], "request_id": request}) + "\n").encode())
    f.flush()
    while True:
        line = f.readline()
        if not line:
            return None
        reply = json.loads(line)
        if reply.get("request_id") == request:
            return reply.get("data")


samples = []
seen = None
while proc.poll() is None:
    try:
        pos = get("time-pos")
        frames = get("estimated-frame-number")
        drops = (get("frame-drop-count") or 0) + (get("decoder-frame-drop-count") or 0)
    except (OSError, ValueError):
        break
    now = time.monotonic()
    if pos is not None and frames is not None:
        if seen is None:
            seen = now
        if now - seen >= 1.0:
            samples.append((now, pos, frames, drops))
    time.sleep(0.01)
proc.wait()
# The last samples lie at the end of the clip (mpv keeps the last picture): left out.
while len(samples) > 2 and samples[-1][1] == samples[-2][1]:
    samples.pop()
if len(samples) < 2:
    print("mpv %gx: no pictures sampled" % speed)
    sys.exit(0)
t0, p0, n0, d0 = samples[0]
t1, p1, n1, d1 = samples[-1]
wall = t1 - t0
behind = max(p0 + speed * (t - t0) - p for t, p, _, _ in samples)
shown = (n1 - n0) - (d1 - d0)
print("mpv %gx: shown about %d pictures in %.2f s (%.1f/s), clip time %.2f s (%.2f x), "
      "behind the %gx line at most %.3f s; dropped %d" %
      (speed, shown, wall, shown / wall, p1 - p0, (p1 - p0) / wall, speed, behind, d1 - d0))
