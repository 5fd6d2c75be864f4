#!/usr/bin/env bash
# Runs a 64-bit Windows program under wine64 in the project's prefix and
# returns its exit code. Needs DISPLAY for windows (tools/with-display.sh).
#
# The program's output goes through a file, streamed on as it grows, and not
# straight to our stdout: Wine hands its Unix stdout and stderr on to the
# processes it starts, among them the desktop's explorer.exe, which the
# first program to need the desktop starts and which lives while any program
# in a parallel run still uses the desktop, and the programs explorer starts.
# Holding our caller's pipe, they kept CTest waiting for minutes after the
# test program had ended. Here they hold only the file.
set -u
. "$(dirname "$0")/wine-env.sh"
ensure_wine_prefix
output=$(mktemp "${TMPDIR:-/tmp}/zemtar-wine-run.XXXXXX") || exit 1
"$WINE64" "$@" <&0 >"$output" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null' TERM INT HUP
tail -n +1 -s 0.1 -f --pid="$program" "$output" &
streamer=$!
wait "$program"
rc=$?
wait "$streamer"
rm -f "$output"
exit $rc
