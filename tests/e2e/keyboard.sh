#!/usr/bin/env bash
# The keyboard through the X server's own input path, with no window manager:
# Enter and keypad Enter press Start as Space does, and after the candy box
# closes the game window has the keys again with no click on it.
#   keyboard.sh KAKUTA GUHA_WAV
set -euo pipefail
here=$(dirname "$0")
kakuta=$(realpath "$1") wav=$(realpath "$2")
source "$here/xvfb.sh"
source "$here/drive.sh"
start_xvfb
e2e_tempdir keyboard
work=$E2E_DIR
cp "$wav" "$work/guha.wav"

game=
fail() {
    echo "FAIL: $*"
    cat "$work/stderr"
    exit 1
}
launch() {
    (cd "$work" && exec "$kakuta") 2>"$work/stderr" &
    game=$!
    e2e_pids=("$game" "${e2e_pids[@]}")
    win=$(game_window "$game") || fail "no window appeared"
    sleep 0.3 # the first paint
}
quit() {
    kill "$game"
    wait "$game" 2>/dev/null || true
}
shot=$work/shot.png
at() { # X Y: the pixel of the game window there now
    import -window "$win" "$shot" && pixel "$shot" "$1" "$2"
}
amber="#DE8705"

# Start has the focus in a new window; the window has it once the player
# gave it (without a window manager nothing else would).
for key in space Return KP_Enter; do
    launch
    [ "$(at 340 336)" != "$amber" ] || fail "no Start button"
    type_keys "$win" "$key"
    sleep 0.3
    [ "$(at 340 336)" = "$amber" ] || fail "$key did not press Start"
    quit
done

launch
xdotool windowfocus --sync "$win"
start_game "$win"
sleep 0.2
for _ in $(seq 10); do
    xdotool mousemove --window "$win" 440 480 click --delay 1 3
done
# The eleventh opens the box, which takes the keys.
xdotool mousemove --window "$win" 440 480 click --delay 1 3
box=
for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | grep -vx "$win" | head -n1 || true)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "the candy box did not open"
for _ in $(seq 20); do
    [ "$(xdotool getwindowfocus)" = "$box" ] && break
    sleep 0.1
done
xdotool key Return # to whatever has the focus: the box
for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$game" 2>/dev/null | grep -qx "$box" || break
    sleep 0.1
done
! xdotool search --onlyvisible --pid "$game" 2>/dev/null | grep -qx "$box" ||
    fail "Return did not close the box"
sleep 0.2
# 7500 of life runs the bar past the panel's edge; "s" brings it to 2000.
[ "$(at 460 160)" = "#0000FF" ] || fail "the life bar is not past 7000"
xdotool key s # no click, no focus given
sleep 0.3
[ "$(xdotool getwindowfocus)" = "$win" ] || fail "the game window has not the focus back"
[ "$(at 460 160)" = "$amber" ] || fail "\"s\" after the box did nothing"
kill -0 "$game" || fail "the game exited"
quit
echo "PASS: Space, Enter and keypad Enter press Start; the keys come back after the box"
