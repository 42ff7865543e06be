#!/usr/bin/env python3
"""Plays mutated copies of the test fixtures through the engine and reports
crashes, hangs and sanitizer findings.

    tests/with_display.sh bench/robustness_sweep.py --player BUILD/ui/wayloom \
        --fixtures BUILD/fixtures [--count 200] [--seconds 20] [--seed 1] [--keep DIR]

Each copy is one of: bytes flipped at random places, truncated at a random point,
or two top-level boxes of an mp4/mov swapped. The player runs with SDL's dummy
audio driver, in SDL's own window on the display it is given (a private Xvfb
through tests/with_display.sh), with a time limit; a copy that crashes (signal, sanitizer report) or
hangs (does not quit when asked once the limit has passed) is kept in --keep (default: <fixtures>/../sweep-findings) for replay.
"""
import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

MEDIA_SUFFIXES = (".mp4", ".mov", ".3gp", ".avi", ".flv", ".m4a", ".ts")


def top_level_boxes(data):
    boxes, pos = [], 0
    while pos + 8 <= len(data):
        size = struct.unpack(">I", data[pos:pos + 4])[0]
        if size == 1 and pos + 16 <= len(data):
            size = struct.unpack(">Q", data[pos + 8:pos + 16])[0]
        if size < 8 or pos + size > len(data):
            break
        boxes.append((pos, size))
        pos += size
    return boxes


def mutate(data, rng):
    kind = rng.choice(["flip", "truncate", "shuffle"])
    if kind == "shuffle":
        boxes = top_level_boxes(data)
        if len(boxes) >= 2:
            a, b = rng.sample(range(len(boxes)), 2)
            parts = [data[p:p + s] for p, s in boxes]
            parts[a], parts[b] = parts[b], parts[a]
            tail = data[sum(s for _, s in boxes):]
            return kind, b"".join(parts) + tail
        kind = "flip"
    if kind == "truncate" and len(data) > 16:
        return kind, data[:rng.randrange(8, len(data))]
    out = bytearray(data)
    for _ in range(rng.randint(1, 64)):
        i = rng.randrange(len(out))
        out[i] ^= 1 << rng.randrange(8)
    return "flip", bytes(out)


def sanitizer_report(stderr):
    for marker in ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer",
                   "ThreadSanitizer"):
        if marker in stderr:
            return marker
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--player", required=True)
    ap.add_argument("--fixtures", required=True)
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--seconds", type=float, default=20.0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep")
    ap.add_argument("--mode", default="--console",
                    help="option that makes the player play FILE headless to its end")
    args = ap.parse_args()

    sources = []
    for root, _, files in os.walk(args.fixtures):
        for f in sorted(files):
            path = os.path.join(root, f)
            # Empty files have nothing to mutate; very large ones take too long to copy.
            if f.endswith(MEDIA_SUFFIXES) and 0 < os.path.getsize(path) < 20 * 1024 * 1024:
                sources.append(path)
    if not sources:
        print("robustness_sweep: no fixtures under", args.fixtures, file=sys.stderr)
        return 2
    keep = args.keep or os.path.join(os.path.dirname(os.path.abspath(args.fixtures)),
                                     "sweep-findings")
    rng = random.Random(args.seed)
    if not os.environ.get("DISPLAY"):
        print("robustness_sweep: no DISPLAY; run it through tests/with_display.sh", file=sys.stderr)
        return 2
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    findings = {"crash": 0, "hang": 0, "sanitizer": 0}
    work = tempfile.mkdtemp(prefix="wayloom-sweep-")
    try:
        for n in range(args.count):
            src = rng.choice(sources)
            with open(src, "rb") as fh:
                kind, data = mutate(fh.read(), rng)
            case = os.path.join(work, "case%03d%s" % (n, os.path.splitext(src)[1]))
            with open(case, "wb") as fh:
                fh.write(data)
            cmd = [args.player] + ([args.mode] if args.mode else []) + [case]
            verdict = None
            # A copy may play longer than the limit (long clips, audio-only files
            # that never end by themselves): then the player is asked to quit as a
            # user's Ctrl-C would, and only one that does not go is a hang.
            proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE)
            try:
                _, err = proc.communicate(timeout=args.seconds)
            except subprocess.TimeoutExpired:
                proc.send_signal(signal.SIGTERM)
                try:
                    _, err = proc.communicate(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    _, err = proc.communicate()
                    verdict = "hang"
            if not verdict:
                report = sanitizer_report(err.decode("utf-8", "replace"))
                if report:
                    verdict = "sanitizer"
                elif proc.returncode < 0 or (proc.returncode >= 128 and proc.returncode != 123):
                    verdict = "crash"
            if verdict:
                findings[verdict] += 1
                os.makedirs(keep, exist_ok=True)
                kept = os.path.join(keep, "%s-%s-%s" % (verdict, kind, os.path.basename(src)))
                shutil.copyfile(case, kept)
                print("%-9s %-8s %s -> %s" % (verdict, kind, os.path.basename(src), kept))
            os.unlink(case)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    total = sum(findings.values())
    print("sweep: %d copies, %d crashes, %d hangs, %d sanitizer reports"
          % (args.count, findings["crash"], findings["hang"], findings["sanitizer"]))
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
