#!/usr/bin/env bash
# Runs a 64-bit Windows program under wine64 in the project's prefix and
# returns its exit code. Needs DISPLAY for windows (tools/with-display.sh).
set -u
. "$(dirname "$0")/wine-env.sh"
ensure_wine_prefix
exec "$WINE64" "$@"
