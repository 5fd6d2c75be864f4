#!/usr/bin/env bash
# Runs a command with an X display: the user's, or a private Xvfb started for
# the run and stopped afterwards. Keeps one wineserver alive for the run.
set -u
. "$(dirname "$0")/wine-env.sh"
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  done
fi
ensure_wine_prefix
"$WINESERVER" -p >/dev/null 2>&1 || true
# Start Wine's services now, with no pipe of ours as their output: a service
# that inherited the test runner's stderr would keep the runner waiting.
"$WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || true
"$@"
rc=$?
"$WINESERVER" -k >/dev/null 2>&1 || true
[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
exit $rc
