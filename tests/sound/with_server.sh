#!/bin/sh
# Runs a command against a private sound server whose only output is a null
# sink, while recording that sink, so sound tests need no sound card and never
# touch the user's own server.
#
#   with_server.sh pulse|pipewire [--recording FILE] [--check SHELL-CMD] [--no-record]
#                  [--] COMMAND [ARGS...]
#
# pulse: a PulseAudio daemon. pipewire: a PipeWire session as a desktop runs
# it (a session bus, pipewire, wireplumber and pipewire-pulse), in its default
# configuration; its null sink is 48 kHz float stereo, so sounds are resampled.
#
# The command and the check see WITH_PULSE_RECORDING (raw s16le, 44100 Hz,
# mono), WITH_PULSE_SINK, WITH_PULSE_RATE, WITH_SOUND_SERVER (pulse or
# pipewire) and WITH_SOUND_CTL (sound_server.sh, to kill, freeze or restart the
# server), and WITH_SOUND_LIVE, the recording as it grows (raw s16le, the
# rate, 2 channels). The check runs after the recorder has stopped, so it
# reads the whole recording. Exit status: the command's, or the check's when the command
# succeeded; 2 when the server cannot be set up.
#
# Every daemon and the temporary folder go away when this ends, however it
# ends: on a signal through the trap, and on SIGKILL (a CTest timeout) through
# a watchdog that outlives us.
set -u

here=$(cd "$(dirname "$0")" && pwd)
server=${1:-}
case $server in
pulse) tools="pulseaudio pactl parec" packages="pulseaudio, pulseaudio-utils" ;;
pipewire)
    tools="dbus-daemon pipewire wireplumber pipewire-pulse pactl parec"
    packages="dbus-daemon, pipewire, wireplumber, pipewire-pulse, pulseaudio-utils"
    ;;
*)
    echo "usage: with_server.sh pulse|pipewire [OPTIONS] [--] COMMAND..." >&2
    exit 2
    ;;
esac
shift
me="with_$server.sh"

recording=
check=
record=1
while [ $# -gt 0 ]; do
    case "$1" in
    --recording) recording=$2; shift 2 ;;
    --check) check=$2; shift 2 ;;
    --no-record) record=0; shift ;;
    --) shift; break ;;
    -*) echo "$me: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: $me [--recording FILE] [--check SHELL-CMD] [--no-record] [--] COMMAND..." >&2
    exit 2
fi

[ $record -eq 1 ] && tools="$tools sox" packages="$packages, sox"
for tool in $tools; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$me: $tool not found (packages $packages)" >&2
        exit 2
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/with_$server.XXXXXX") || exit 2
export WITH_SOUND_SERVER=$server WITH_SOUND_DIR=$work WITH_SOUND_CTL=$here/sound_server.sh
export WITH_PULSE_SINK=kakuta_test WITH_PULSE_RATE=44100
parec_pid=
command_pid=

# Detached twice over, so that a kill of our process tree misses it, and with
# none of our output pipes open.
parent=$$
( (
    trap '' HUP INT TERM
    while kill -0 "$parent" 2>/dev/null; do sleep 0.2; done
    "$WITH_SOUND_CTL" stop
    rm -rf "$work"
) </dev/null >/dev/null 2>&1 & )

# The command's children too: a test's own helpers must not outlive it.
kill_tree() { # PID
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        kill_tree "$child"
    done
    kill "$1" 2>/dev/null
}

cleanup() {
    if [ -n "$command_pid" ]; then
        kill_tree "$command_pid"
        wait "$command_pid" 2>/dev/null
    fi
    if [ -n "$parec_pid" ]; then
        kill "$parec_pid" 2>/dev/null
        wait "$parec_pid" 2>/dev/null
    fi
    "$WITH_SOUND_CTL" stop
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A home and runtime folder of our own: the server finds no other server's
# socket, bus or cookie, and leaves nothing behind.
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE PULSE_RUNTIME_PATH \
    PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR XDG_CONFIG_HOME XDG_STATE_HOME DBUS_SESSION_BUS_ADDRESS
[ "$server" = pipewire ] && export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"

if ! "$WITH_SOUND_CTL" start; then
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $log" && tail -n 20 "$log"; } >&2
    done
    exit 2
fi

if [ -z "$recording" ]; then
    recording="$work/recording.raw"
fi
export WITH_PULSE_RECORDING="$recording" WITH_SOUND_LIVE="$work/stereo.raw"
: >"$recording" || exit 2
# Both channels, and the left one kept after: PipeWire mixes a stereo
# monitor down to mono by adding the channels, which doubles and clips.
if [ $record -eq 1 ]; then
    parec --device="$WITH_PULSE_SINK.monitor" --format=s16le --rate="$WITH_PULSE_RATE" \
        --channels=2 --latency-msec=5 --raw >"$work/stereo.raw" &
    parec_pid=$!
    # A new recording loses its first two seconds or so.
    sleep 2.5
fi

# In the background, so that a signal to us can stop it too.
"$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=

if [ -n "$parec_pid" ]; then
    # Let the last samples of the sound reach the file.
    sleep 0.3
    kill "$parec_pid" 2>/dev/null
    wait "$parec_pid" 2>/dev/null
    parec_pid=
    raw="-t raw -r $WITH_PULSE_RATE -e signed-integer -b 16"
    # shellcheck disable=SC2086
    sox $raw -c 2 "$work/stereo.raw" $raw -c 1 "$recording" remix 1 ||
        echo "$me: cannot keep the left channel of the recording (sox)" >&2
fi

if [ $status -eq 0 ] && [ -n "$check" ]; then
    sh -c "$check"
    status=$?
fi
exit $status
