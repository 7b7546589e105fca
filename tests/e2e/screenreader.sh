#!/usr/bin/env bash
# The game as a screen reader sees it: the real program on a private X server
# with a private session bus and the AT-SPI registry, read and heard through
# libatspi by screenreader.py while a player strikes, eats a candy and presses
# "s".
#   screenreader.sh KAKUTA GUHA_WAV
set -euo pipefail
here=$(dirname "$0")
source "$here/xvfb.sh"
kakuta=$(realpath "$1") wav=$(realpath "$2")

e2e_tempdir a11y
dir=$E2E_DIR
export XDG_RUNTIME_DIR=$dir/runtime HOME=$dir/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
start_xvfb

# Whatever is still running with our runtime folder (the accessibility bus the
# launcher started, a registry it activated) goes too.
ours() {
    local pid
    for pid in /proc/[0-9]*; do
        pid=${pid#/proc/}
        [ "$pid" != $$ ] || continue
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" |
            grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$pid"
    done
    true
}
stop_ours() {
    local status=$? left
    set +e
    kill $(ours) 2>/dev/null
    for _ in $(seq 40); do
        left=$(ours)
        [ -n "$left" ] || break
        sleep 0.05
    done
    [ -z "$left" ] || kill -9 $left 2>/dev/null
    (exit "$status")
    e2e_stop
}
trap stop_ours EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

fail() {
    echo "FAIL: $*"
    for log in "$dir"/*.log; do echo "--- $log"; tail -n 20 "$log"; done
    exit 1
}

pid=$(dbus-daemon --session --fork --address="unix:path=$XDG_RUNTIME_DIR/bus" --print-pid) ||
    fail "no session bus"
e2e_pids+=("$pid")
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/launcher.log" 2>&1 &
e2e_pids+=($!)
# What Orca does first: tell the desktop a screen reader is running, so that
# the game, when it starts, connects to the accessibility bus.
timeout 30 /usr/bin/python3 "$here/screenreader.py" enable || fail "the accessibility bus did not start"
/usr/libexec/at-spi2-registryd >"$dir/registry.log" 2>&1 &
e2e_pids+=($!)

mkdir "$dir/play"
cp "$wav" "$dir/play/"
(cd "$dir/play" && exec "$kakuta") >"$dir/game.log" 2>&1 &
game=$!
e2e_pids=("$game" "${e2e_pids[@]}")
win=$(window_of "$game") || fail "no window appeared"

# Bounded well inside the test's timeout, so that the daemons are always
# stopped here.
timeout 80 /usr/bin/python3 "$here/screenreader.py" read "$game" "$win" || fail "the screen reader's view"
kill -0 "$game" || fail "the game exited"
echo "PASS: the screen reader reads the game and hears its changes"
