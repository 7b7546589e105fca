#!/usr/bin/env bash
# The real game as a native Wayland client of a private Weston, checked in
# what the compositor received: its screenshots (the window, and the pointer
# it draws) and its protocol log (app id, title, the candy box's surface).
#   wayland.sh KAKUTA GUHA_WAV APP_ID x11|headless
# x11: Weston on its X backend, input through the compositor: the window, the
# pointer, a strike, the candy box and its keys, the life key, closing.
# headless: Weston as a desktop runs it without a seat: the window alone.
set -euo pipefail
here=$(dirname "$0")
kakuta=$(realpath "$1") wav=$(realpath "$2") app_id=$3 backend=$4
source "$here/xvfb.sh"
source "$here/weston.sh"
source "$here/drive.sh"

start_weston "$backend"
e2e_tempdir wayland
work=$E2E_DIR
mkdir "$work/play"
cp "$wav" "$work/play/"
convert "$here/../../assets/sword_raised.cur" "$work/raised.png"
convert "$here/../../assets/sword_swung.cur" "$work/swung.png"

weston-debug proto -o "$work/proto" 2>/dev/null &
e2e_pids+=("$!")
sleep 0.2
# No sound server: what is checked here is the window.
(cd "$work/play" && PULSE_SERVER=unix:/nonexistent/kakuta-no-sound QT_QPA_PLATFORM=wayland \
    exec "$kakuta") 2>"$work/stderr" &
game=$!
e2e_pids=("$game" "${e2e_pids[@]}")

fail() {
    echo "FAIL ($backend): $*"
    cp "$work"/*.png "${E2E_SHOTS:-/nonexistent}/" 2>/dev/null || true
    echo "--- the game said:"
    cat "$work/stderr"
    echo "--- weston said:"
    tail -n 20 "$WESTON_LOG"
    exit 1
}

shot() { # NAME: a screenshot into $work/NAME.png
    wl_shot "$work/$1.png" || fail "no screenshot"
}

origin=
for _ in $(seq 100); do
    kill -0 "$game" 2>/dev/null || fail "the game exited"
    shot ready
    origin=$(client_origin "$work/ready.png") && break
    sleep 0.1
done
[ -n "$origin" ] || fail "no 469 x 501 client area on the screen"
read -r ox oy <<<"$origin"

grep -qF "set_app_id(\"$app_id\")" "$work/proto" ||
    fail "app id is not the desktop entry's name $app_id: $(grep -o 'set_app_id([^)]*)' "$work/proto")"
grep -qF 'set_title("角太を斬れ")' "$work/proto" || fail "no title"

check() { # NAME X Y EXPECTED WHAT, in client pixels
    local got
    got=$(pixel "$work/$1.png" $((ox + $2)) $((oy + $3)))
    [ "$got" = "$4" ] || fail "$5 at ($2,$3) is $got, expected $4"
}
check ready 460 495 "#DE8705" "background"
check ready 0 0 "#0000FF" "outer field frame"
check ready 380 160 "#0000FF" "life bar"
check ready 387 221 "#FFFFFF" "candy counter"
field=$(convert "$work/ready.png" -crop "40x40+$((ox + 100))+$((oy + 100))" -depth 8 txt:-)
grep -q '#FFFF00' <<<"$field" || fail "no yellow hatch in the field"
[ "$(pixel "$work/ready.png" $((ox + 340)) $((oy + 336)))" != "#DE8705" ] || fail "no Start button"

if [ "$backend" = headless ]; then
    echo "PASS ($backend): window, app id, title and pixels"
    exit 0
fi

point() { # X Y [xdotool commands...], at client pixels
    local x=$1 y=$2
    shift 2
    xdotool mousemove --window "$WESTON_WINDOW" $((ox + x)) $((oy + y)) "$@"
}
# The pointer as the compositor drew it, hot spot (0, 0) at client X Y: the
# cursor picture over whatever lies beneath, pixel for pixel.
pointer_is() { # NAME X Y CURSOR
    local at="32x32+$((ox + $2))+$((oy + $3))" diff
    convert "$work/$1.png" -crop "$at" +repage "$work/under.png"
    convert "$work/under.png" "$4" -composite "$work/drawn.png"
    diff=$(compare -metric AE "$work/under.png" "$work/drawn.png" null: 2>&1) || true
    [ "$diff" = 0 ]
}
# The compositor draws a new pointer on its next frame: a few tries.
pointer_shows() { # NAME X Y CURSOR
    for _ in $(seq 10); do
        shot "$1"
        pointer_is "$@" && return 0
        sleep 0.1
    done
    return 1
}
region_key() { # NAME X Y W H, in client pixels
    convert "$work/$1.png" -crop "$4x$5+$((ox + $2))+$((oy + $3))" +repage -depth 8 rgb:- |
        md5sum | cut -d' ' -f1
}
aside=(440 480) # the background below the panel: no hole, no label

point "${aside[@]}"
pointer_shows pointer "${aside[@]}" "$work/raised.png" || fail "the pointer is not the raised sword"

point 384 336 click 1
sleep 0.3
point "${aside[@]}"
sleep 0.2
shot started
check started 340 336 "#DE8705" "where the Start button was"

# A hole counts as shown where it differs from the empty field at start.
hole_corners=(24,24 112,24 200,24 24,136 112,136 200,136 24,248 112,248 200,248 72,80 160,80
    72,200 160,200)
struck=
for _ in $(seq 40); do
    point "${aside[@]}"
    sleep 0.05
    shot field
    kills=$(region_key field "${e2e_kills[@]}")
    for i in "${!hole_corners[@]}"; do
        x=${hole_corners[i]%,*} y=${hole_corners[i]#*,}
        [ "$(region_key field "$x" "$y" 65 95)" != "$(region_key ready "$x" "$y" 65 95)" ] ||
            continue
        # Press in the part of the hole no other hole covers.
        hx=$((x + 32)) hy=$((y + (i < 9 ? 8 : 47)))
        point "$hx" "$hy" mousedown 1
        sleep 0.15
        shot pressed
        xdotool mouseup 1
        if pointer_is pressed "$hx" "$hy" "$work/swung.png" &&
            [ "$(region_key pressed "${e2e_kills[@]}")" != "$kills" ]; then
            struck=$hx,$hy
        fi
        break
    done
    [ -n "$struck" ] && break
done
[ -n "$struck" ] || fail "no strike showed the swung sword and counted"
pointer_shows released "${struck%,*}" "${struck#*,}" "$work/raised.png" ||
    fail "the sword was not raised again after the release"

# Ten candies, then the box; its default and escape button is Cancel.
toplevels() { grep -c 'get_toplevel(' "$work/proto" || true; }
closed() { grep -c 'xdg_toplevel@[0-9]*\.destroy()' "$work/proto" || true; }
xdotool windowfocus --sync "$WESTON_WINDOW"
for _ in $(seq 10); do point "${aside[@]}" click --delay 1 3; done
sleep 0.3
[ "$(toplevels)" = 1 ] || fail "a box opened while candies were left"
for key in Escape Return; do
    open=$(toplevels) gone=$(closed)
    point "${aside[@]}" click --delay 1 3
    for _ in $(seq 50); do [ "$(toplevels)" -gt "$open" ] && break; sleep 0.1; done
    [ "$(toplevels)" -gt "$open" ] || fail "no candy box appeared"
    sleep 0.3
    shot "box-$key"
    xdotool key "$key"
    for _ in $(seq 50); do [ "$(closed)" -gt "$gone" ] && break; sleep 0.1; done
    [ "$(closed)" -gt "$gone" ] || fail "$key did not close the candy box"
done

# Weston gives the keyboard back to no one when the box goes: the player
# clicks the window first.
point "${aside[@]}" click 1
pointer_shows candies "${aside[@]}" "$work/raised.png" || fail "no sword after the candy box"
check candies 460 160 "#0000FF" "the life bar after the candies"
xdotool key s
sleep 0.3
shot life
check life 460 160 "#DE8705" "the life bar after the life key"
check life 380 160 "#0000FF" "the life bar after the life key"

# The close button of Qt's own window decoration, above the client area. The
# decoration takes a click only once it has seen the pointer come in, which
# on a busy machine may be after a click that came straight with the motion:
# hover first, and click again while the window stays.
point 454 -16
sleep 0.3
for _ in 1 2 3; do
    point 454 -16 click 1
    for _ in $(seq 30); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game" 2>/dev/null || break
done
kill -0 "$game" 2>/dev/null && fail "the window did not close"
wait "$game" || fail "the game ended with $?"
echo "PASS ($backend): window, app id, pointer, strike, candy box, life key, close"
