#!/usr/bin/env bash
# The real game in a real X window: its size, title and a few pixels, and the
# Start button hiding when pressed.
#   window.sh KAKUTA GUHA_WAV SHOT_DIR
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
kakuta=$1 wav=$2 shots=$3
mkdir -p "$shots"
start_xvfb

e2e_tempdir play
play=$E2E_DIR
cp "$wav" "$play/"
(cd "$play" && exec "$kakuta") 2>"$play/stderr" &
game=$!
e2e_pids=("$game" "${e2e_pids[@]}")

fail() { echo "FAIL: $*"; cat "$play/stderr"; exit 1; }

win=$(window_of "$game") || fail "no window appeared"
geometry=$(xwininfo -id "$win")
grep -q 'Width: 469' <<<"$geometry" || fail "width: $geometry"
grep -q 'Height: 501' <<<"$geometry" || fail "height: $geometry"
[ "$(window_title "$win")" = "角太を斬れ" ] || fail "title"

sleep 0.5 # let the first paint land
import -window "$win" "$shots/ready.png"
check() { # file x y expected what
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "$5 at ($2,$3) is $got, expected $4"
}
check "$shots/ready.png" 460 495 "#DE8705" "background"
check "$shots/ready.png" 0 0 "#0000FF" "outer field frame"
check "$shots/ready.png" 380 160 "#0000FF" "life bar"
check "$shots/ready.png" 387 221 "#FFFFFF" "candy counter"
# The hatch is sparse; some pixel of the inner field must be its yellow.
field=$(convert "$shots/ready.png" -crop 40x40+100+100 -depth 8 txt:-)
grep -q '#FFFF00' <<<"$field" ||
    fail "no yellow hatch in the field"
button_before=$(pixel "$shots/ready.png" 340 336)
[ "$button_before" != "#DE8705" ] || fail "no Start button"

xdotool mousemove --window "$win" 384 336 click 1
sleep 0.5
import -window "$win" "$shots/playing.png"
check "$shots/playing.png" 340 336 "#DE8705" "where the Start button was"
kill -0 "$game" || fail "the game exited"
echo "PASS: window, pixels and Start"
