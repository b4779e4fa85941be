#!/usr/bin/env bash
# Runs a test program under an X server of its own, in place of xvfb-run (whose options -a and
# -s "<server arguments>" it takes): Xvfb chooses a free display itself (-displayfd), so tests started
# at the same time never race for a display number, and the server ends with the test however it ends.
set -u
server_args="-screen 0 1280x1024x24"
while [ $# -gt 0 ]; do
    case "$1" in
        -a) shift ;;
        -s) server_args=$2; shift 2 ;;
        *) break ;;
    esac
done
dir=$(mktemp -d)
xvfb=
finish() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP
# shellcheck disable=SC2086 # the server arguments are words
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
# The server writes its display number once it takes connections; the wait is a margin.
for _ in $(seq 600); do
    [ -s "$dir/display" ] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "error: Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$dir/display" ]; then
    echo "error: Xvfb gave no display within 60 s" >&2
    exit 1
fi
DISPLAY=":$(head -1 "$dir/display")"
export DISPLAY
"$@"
