#!/usr/bin/env python3
"""The peer of bench/seek: mpv --hr-seek=yes, paused, driven through its JSON IPC
socket. Same plan as the engine's side: one exact absolute seek per target, or
COUNT "+5 s" steps; the time is from sending the command to mpv's
"playback-restart" event (the new picture is on screen), the landed picture's
time is mpv's "time-pos" then.

    seek_mpv.py CLIP FRAMES absolute MS... | seek_mpv.py CLIP FRAMES step COUNT
    seek_mpv.py CLIP FRAMES keyframe KEYS MS... | seek_mpv.py CLIP FRAMES back COUNT

keyframe: "absolute+keyframes" seeks, which land on a key frame (the one at or
before the target is the one asked for); back: "frame-back-step", which lands
on the picture before the one on screen.

Prints one line per seek, then "this run, mpv MODE: median M ms, worst W ms, exact E/N".
"""
import bisect
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time


class Mpv:
    def __init__(self, clip):
        self.dir = tempfile.mkdtemp(prefix="seek-mpv-")
        path = os.path.join(self.dir, "ipc")
        self.proc = subprocess.Popen(
            ["mpv", "--no-config", "--vo=x11", "--ao=null", "--hr-seek=yes", "--pause",
             "--keep-open=yes", "--really-quiet", "--input-ipc-server=" + path, clip],
            stdin=subprocess.DEVNULL)
        for _ in range(500):
            if os.path.exists(path):
                break
            time.sleep(0.01)
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.connect(path)
        self.buf = b""
        self.next_id = 1
        self.restarts = 0  # "playback-restart" events seen, wherever they were read

    def message(self, timeout=20.0):
        end = time.monotonic() + timeout
        while b"\n" not in self.buf:
            self.sock.settimeout(max(0.001, end - time.monotonic()))
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("mpv went away")
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        m = json.loads(line)
        if m.get("event") == "playback-restart":
            self.restarts += 1
        return m

    def drain(self):
        """Reads every message already sent (late events of an earlier seek)."""
        self.sock.setblocking(False)
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    break
                self.buf += chunk
        except BlockingIOError:
            pass
        self.sock.setblocking(True)
        while b"\n" in self.buf:
            self.message()

    def send(self, *command):
        rid = self.next_id
        self.next_id += 1
        self.sock.sendall(json.dumps({"command": list(command), "request_id": rid}).encode() + b"\n")
        return rid

    def call(self, *command):
        rid = self.send(*command)
        while True:
            m = self.message()
            if m.get("request_id") == rid:
                return m

    def wait_restart(self, seen):
        while self.restarts <= seen:
            self.message()

    def time_pos(self):
        return self.call("get_property", "time-pos").get("data")

    def close(self):
        try:
            self.send("quit")
        except OSError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def expected(frames, target):
    i = bisect.bisect_left(frames, target - 1e-6)
    return frames[i] if i < len(frames) else frames[-1]


def at_or_before(times, target):
    i = bisect.bisect_right(times, target + 1e-6)
    return times[i - 1] if i > 0 else times[0]


def timed_seek(mpv, command, want, what):
    mpv.drain()
    seen = mpv.restarts
    start = time.monotonic()
    mpv.send(*command)
    mpv.wait_restart(seen)
    ms = (time.monotonic() - start) * 1000
    landed = mpv.time_pos()
    exact = landed is not None and abs(landed - want) < 1e-4
    print("%s: landed %.4f expected %.4f %s %.1f ms" % (what, landed if landed is not None else -1, want,
                                                        "exact" if exact else "WRONG", ms), flush=True)
    time.sleep(0.15)
    return ms, exact


def main():
    clip, frames_file, mode = sys.argv[1:4]
    with open(frames_file) as f:
        frames = sorted(float(x) for x in f.read().split())
    mpv = Mpv(clip)
    try:
        # Loaded, first picture up: time-pos has a value.
        for _ in range(1000):
            if mpv.time_pos() is not None:
                break
            time.sleep(0.01)
        time.sleep(0.3)
        results = []
        if mode == "absolute":
            for arg in sys.argv[4:]:
                ms = int(arg)
                results.append(timed_seek(mpv, ["seek", ms / 1000.0, "absolute+exact"],
                                          expected(frames, ms / 1000.0), "seek to %d ms" % ms))
        elif mode == "keyframe":
            with open(sys.argv[4]) as f:
                keys = sorted(float(x) for x in f.read().split())
            for arg in sys.argv[5:]:
                ms = int(arg)
                results.append(timed_seek(mpv, ["seek", ms / 1000.0, "absolute+keyframes"],
                                          at_or_before(keys, ms / 1000.0), "key frame for %d ms" % ms))
        elif mode == "back":
            timed_seek(mpv, ["seek", 30.5, "absolute+exact"], expected(frames, 30.5), "(to the middle)")
            for _ in range(int(sys.argv[4])):
                base = mpv.time_pos()
                results.append(timed_seek(mpv, ["frame-back-step"], at_or_before(frames, base - 1e-4),
                                          "one back from %.4f" % base))
        else:
            count = int(sys.argv[4])
            for i in range(count):
                base = mpv.time_pos()
                if i == 0 or base + 5 > frames[-1] - 0.5:
                    ms = 1000 + (i * 373) % 1000
                    timed_seek(mpv, ["seek", ms / 1000.0, "absolute+exact"], expected(frames, ms / 1000.0),
                               "(back to the start)")
                    base = mpv.time_pos()
                results.append(timed_seek(mpv, ["seek", 5, "relative+exact"], expected(frames, base + 5),
                                          "+5 s from %.4f" % base))
        times = sorted(ms for ms, _ in results)
        print("this run, mpv %s: median %.1f ms, worst %.1f ms, exact %d/%d" % (
            mode, statistics.median(times), times[-1], sum(1 for _, e in results if e), len(results)))
    finally:
        mpv.close()


if __name__ == "__main__":
    main()
