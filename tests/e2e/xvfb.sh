# Sourced by the end-to-end tests: a private X server on a free display,
# stopped when the test exits.
#   start_xvfb [DEPTH]    sets DISPLAY; the screen has 24-bit colour unless DEPTH
#   window_of PID         prints the id of the game's window once it is mapped
#   pixel FILE X Y        prints the pixel as #RRGGBB

# Processes to stop and folders to remove when the test exits.
e2e_pids=()
e2e_dirs=()
e2e_stop() {
    local status=$?
    set +e
    # No `wait` here: bash can hang waiting inside an exit trap.
    for pid in "${e2e_pids[@]}"; do
        kill "$pid" 2>/dev/null
        for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$pid" 2>/dev/null
    done
    rm -rf "${e2e_dirs[@]}"
    exit "$status"
}
trap e2e_stop EXIT

e2e_tempdir() { # NAME: makes a folder removed at exit, sets E2E_DIR
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kakuta-$1.XXXXXX")
    e2e_dirs+=("$E2E_DIR")
}

start_xvfb() {
    local dir pid display depth=${1:-24}
    # -displayfd lets the server pick a free display number and tell us. A
    # server is used only once a client has talked to it, and -noreset keeps
    # it from resetting when that client leaves, which would cut off a client
    # connecting meanwhile.
    for _ in 1 2 3 4 5; do
        e2e_tempdir xvfb
        dir=$E2E_DIR
        Xvfb -displayfd 3 -noreset -screen 0 "1024x768x$depth" -nolisten tcp \
            3>"$dir/display" 2>"$dir/log" &
        pid=$!
        e2e_pids+=("$pid")
        for _ in $(seq 100); do
            [ -s "$dir/display" ] && break
            sleep 0.05
        done
        display=":$(head -n1 "$dir/display" 2>/dev/null)"
        if [ "$display" != ":" ] && kill -0 "$pid" 2>/dev/null &&
            xdpyinfo -display "$display" >/dev/null 2>&1; then
            export DISPLAY=$display
            if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
                export XDG_RUNTIME_DIR=$dir/runtime
                mkdir -m 700 "$XDG_RUNTIME_DIR"
            fi
            return 0
        fi
        kill "$pid" 2>/dev/null
        sleep 0.$((RANDOM % 5 + 1))
    done
    echo "Xvfb did not start:"
    cat "$dir/log"
    return 1
}

# The process and those it started (a wrapper such as strace or a sound
# server's script may stand between), never the title: that is Japanese, and
# in a locale without UTF-8 Xlib garbles it.
e2e_family() { # PID: it and its descendants, one a line
    local pid child
    for pid in "$@"; do
        echo "$pid"
        for child in $(pgrep -P "$pid" 2>/dev/null); do e2e_family "$child"; done
    done
}

window_of() {
    local id pid
    for _ in $(seq 100); do
        kill -0 "$1" 2>/dev/null || return 1
        for pid in $(e2e_family "$1"); do
            id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
            [ -n "$id" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# A window's title, read as UTF-8 whatever this shell's locale.
window_title() {
    LC_ALL=C.UTF-8 xdotool getwindowname "$1"
}

pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | awk '{print $3}'
}
