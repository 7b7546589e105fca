#!/bin/sh
# Runs a command against a private PulseAudio whose only output is a null sink,
# while recording that sink, so sound tests need no sound card and never touch
# the user's own server.
#
#   with_pulse.sh [--recording FILE] [--check SHELL-CMD] [--no-record] [--] COMMAND [ARGS...]
#
# The command and the check see WITH_PULSE_RECORDING (raw s16le, 44100 Hz,
# mono), WITH_PULSE_SINK and WITH_PULSE_RATE. The check runs after the recorder
# has stopped, so it reads the whole recording. Exit status: the command's, or
# the check's when the command succeeded.
set -u

recording=
check=
record=1
while [ $# -gt 0 ]; do
    case "$1" in
    --recording) recording=$2; shift 2 ;;
    --check) check=$2; shift 2 ;;
    --no-record) record=0; shift ;;
    --) shift; break ;;
    -*) echo "with_pulse.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: with_pulse.sh [--recording FILE] [--check SHELL-CMD] [--no-record] [--] COMMAND..." >&2
    exit 2
fi

for tool in pulseaudio pactl parec; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "with_pulse.sh: $tool not found (packages pulseaudio, pulseaudio-utils)" >&2
        exit 2
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/with_pulse.XXXXXX") || exit 2
parec_pid=
pulse_pid=
command_pid=

cleanup() {
    if [ -n "$command_pid" ]; then
        kill "$command_pid" 2>/dev/null
        wait "$command_pid" 2>/dev/null
    fi
    if [ -n "$parec_pid" ]; then
        kill "$parec_pid" 2>/dev/null
        wait "$parec_pid" 2>/dev/null
    fi
    # The daemon forks away from us, so stop it by the pid it wrote.
    if [ -z "$pulse_pid" ] && [ -f "$work/runtime/pulse/pid" ]; then
        pulse_pid=$(cat "$work/runtime/pulse/pid" 2>/dev/null)
    fi
    if [ -n "$pulse_pid" ]; then
        kill "$pulse_pid" 2>/dev/null
        i=0
        while kill -0 "$pulse_pid" 2>/dev/null && [ $i -lt 50 ]; do
            sleep 0.1
            i=$((i + 1))
        done
        kill -9 "$pulse_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A home and runtime folder of our own: the daemon finds no other server's
# socket or cookie, and leaves nothing behind.
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE
export WITH_PULSE_SINK=kakuta_test WITH_PULSE_RATE=44100

# -n: none of the default modules, in particular no suspend-on-idle, which
# would make the first sound after a pause late by more than a second.
if ! pulseaudio -D -n --exit-idle-time=-1 --use-pid-file=yes \
    --log-target=file:"$work/pulse.log" \
    --load="module-native-protocol-unix" \
    --load="module-null-sink sink_name=$WITH_PULSE_SINK" 2>>"$work/pulse.log"; then
    echo "with_pulse.sh: pulseaudio did not start:" >&2
    cat "$work/pulse.log" >&2
    exit 2
fi
pulse_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null)

i=0
until pactl info >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then
        echo "with_pulse.sh: pulseaudio does not answer" >&2
        exit 2
    fi
    sleep 0.05
done
pactl set-default-sink "$WITH_PULSE_SINK" || exit 2

if [ -z "$recording" ]; then
    recording="$work/recording.raw"
fi
export WITH_PULSE_RECORDING="$recording"
: >"$recording" || exit 2
if [ $record -eq 1 ]; then
    parec --device="$WITH_PULSE_SINK.monitor" --format=s16le --rate="$WITH_PULSE_RATE" \
        --channels=1 --latency-msec=5 --raw >"$recording" &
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
fi

if [ $status -eq 0 ] && [ -n "$check" ]; then
    sh -c "$check"
    status=$?
fi
exit $status
