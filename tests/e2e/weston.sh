# Sourced after xvfb.sh by the Wayland end-to-end tests: a private Weston
# with the pixman renderer, stopped when the test exits.
#   start_weston x11|headless   sets WAYLAND_DISPLAY (and WESTON_WINDOW for x11)
#   wl_shot FILE                the compositor's screenshot of its output
#   client_origin FILE          "X Y" of the game's client area in a screenshot
#
# Headless Weston 10 has no input devices and no way to inject any. On the X
# backend, nested in a private Xvfb, it has a real seat: xdotool moves the
# pointer and types into the compositor, which passes it on as Wayland input
# and draws the pointer the client asked for into its output.

start_weston() {
    local backend=$1 dir pid
    e2e_tempdir weston
    dir=$E2E_DIR
    if [ "$backend" = x11 ]; then
        start_xvfb || return 1
    fi
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
        export XDG_RUNTIME_DIR=$dir/runtime
        mkdir -m 700 "$XDG_RUNTIME_DIR"
    fi
    export WAYLAND_DISPLAY=kakuta-$$-$RANDOM
    # --debug lets weston-screenshooter and weston-debug in; the default
    # headless renderer draws nothing, pixman does.
    weston --backend="$backend-backend.so" --use-pixman --no-config --idle-time=0 \
        --socket="$WAYLAND_DISPLAY" --width=1000 --height=740 --debug >"$dir/log" 2>&1 &
    pid=$!
    e2e_pids+=("$pid")
    WESTON_LOG=$dir/log
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        if weston-debug -l >/dev/null 2>&1; then
            if [ "$backend" = x11 ]; then
                # xdotool cannot find it by name; weston logs its id.
                WESTON_WINDOW=$(sed -n 's/.*x11 output .*window id \([0-9]*\).*/\1/p' "$dir/log")
                [ -n "$WESTON_WINDOW" ] || { sleep 0.05; continue; }
                # Weston takes pointer motion only after the pointer has
                # entered its window: from the rest of the X screen.
                xdotool mousemove 1020 760 sleep 0.1 mousemove --window "$WESTON_WINDOW" 10 10
            fi
            return 0
        fi
        sleep 0.05
    done
    echo "weston did not start:"
    cat "$dir/log"
    return 1
}

wl_shot() {
    local dir shot
    dir=$(mktemp -d "${TMPDIR:-/tmp}/kakuta-shot.XXXXXX")
    (cd "$dir" && weston-screenshooter >/dev/null 2>&1)
    shot=$(ls "$dir"/wayland-screenshot-*.png 2>/dev/null | head -n1)
    [ -n "$shot" ] && mv "$shot" "$1"
    rm -rf "$dir"
    [ -s "$1" ]
}

# The client area is the only amber rectangle on the screen, and amber shows
# along all four of its edges.
client_origin() {
    local box
    box=$(convert "$1" -fill black +opaque '#DE8705' -fill white -opaque '#DE8705' -trim \
        -format '%w %h %X %Y' info: 2>/dev/null) || return 1
    set -- $box
    [ "$1 $2" = "469 501" ] || return 1
    echo "${3#+} ${4#+}"
}
