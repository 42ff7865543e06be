#!/usr/bin/env bash
# Runs one command on a private Xvfb server, so tests that run in parallel never
# see each other's windows or screenshots. Xvfb picks a free display itself.
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xpid=$!
display=""
read -r -t 20 display <"$fifo" || true
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "with_display: Xvfb did not start" >&2
  kill "$xpid" 2>/dev/null
  exit 1
fi
export DISPLAY=":$display"
# The program's settings, its tile cache and the desktop's recent-files list go to a folder
# of this run's own, never to the user's.
home=$(mktemp -d)
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export NO_AT_BRIDGE=1
export GDK_BACKEND=x11
"$@" &
cpid=$!
# A test still running after WAYLOOM_STACKS_AFTER seconds is about to be
# stopped by its time limit: its threads' stacks go to standard error first,
# so a hang says where it hangs.
if [ -n "${WAYLOOM_STACKS_AFTER:-}" ] && command -v gdb >/dev/null; then
  (
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    sleep "$WAYLOOM_STACKS_AFTER" </dev/null >/dev/null 2>&1 &
    nap=$!
    wait "$nap"
    if kill -0 "$cpid" 2>/dev/null; then
      echo "with_display: still running after ${WAYLOOM_STACKS_AFTER} s; the threads' stacks:" >&2
      gdb -p "$cpid" -batch -ex "thread apply all bt 30" 2>&1 | grep -v '^\[New LWP' >&2
    fi
  ) &
  watchdog=$!
fi
wait "$cpid"
status=$?
[ -n "${watchdog:-}" ] && kill "$watchdog" 2>/dev/null
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
rm -rf "$home"
exit $status
