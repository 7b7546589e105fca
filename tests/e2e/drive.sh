# Sourced after xvfb.sh by the tests that play the real game through X: where
# things are in the window, and a player's moves (xdotool, so the X server's
# own input path). With no window manager the window sits at 0,0.
#   SCALE                  device pixels per layout pixel (default 1)
#   game_window PID        the id of the game's window once it is mapped
#   start_game WIN         clicks Start
#   strike_round WIN [B]   clicks the middle of every hole once with button B
#   kills_key WIN FILE     a fingerprint of the kill counter, via a screenshot
#   wait_for_kill WIN N    strikes for at most N rounds, until the counter changes
#   type_keys WIN KEY...   gives the window the focus and types the keys
#   close_window WIN       asks the window to close, as a window manager does

SCALE=${SCALE:-1}

# The middles of the 13 holes and the Start button, in layout pixels (the
# widget table's twips / 15).
# shellcheck disable=SC2054 # "X,Y" pairs
e2e_holes=(56,71 144,71 232,71 56,183 144,183 232,183 56,295 144,295 232,295
    104,127 192,127 104,247 192,247)
e2e_start=384,336
# The kill counter's label: x y w h.
e2e_kills=(312 80 145 33)

e2e_at() { # "X,Y" -> "X*SCALE Y*SCALE"
    local x=${1%,*} y=${1#*,}
    echo "$((x * SCALE)) $((y * SCALE))"
}

game_window() {
    window_of "$@"
}

start_game() {
    # shellcheck disable=SC2046
    xdotool mousemove --window "$1" $(e2e_at "$e2e_start") click 1
}

strike_round() {
    local win=$1 button=${2:-1} args=() hole
    for hole in "${e2e_holes[@]}"; do
        # --delay: otherwise xdotool waits 100 ms after each click.
        # shellcheck disable=SC2207 # two numbers
        args+=(mousemove --window "$win" $(e2e_at "$hole") click --delay 1 "$button")
    done
    xdotool "${args[@]}"
}

kills_key() {
    local s=$SCALE
    import -window "$1" "$2" &&
        convert "$2" -crop "$((e2e_kills[2] * s))x$((e2e_kills[3] * s))+$((e2e_kills[0] * s))+$((e2e_kills[1] * s))" \
            +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

wait_for_kill() {
    local win=$1 rounds=$2 shot before now
    shot=$(mktemp "${TMPDIR:-/tmp}/kakuta-shot.XXXXXX.png")
    e2e_dirs+=("$shot")
    before=$(kills_key "$win" "$shot") || return 1
    for _ in $(seq "$rounds"); do
        strike_round "$win" || return 1
        now=$(kills_key "$win" "$shot") || return 1
        [ "$now" != "$before" ] && return 0
    done
    return 1
}

type_keys() {
    local win=$1
    shift
    # XTEST keys go to the focused window; without a window manager nothing
    # gives it the focus but us.
    xdotool windowfocus --sync "$win" && xdotool key "$@"
}

# WM_DELETE_WINDOW, which xdotool cannot send; xdotool's windowclose destroys
# the window under the program instead.
close_window() {
    /usr/bin/python3 - "$1" <<'EOF'
import ctypes, sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(Event)]
x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
x11.XCloseDisplay(display)
EOF
}
