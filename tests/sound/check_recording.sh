#!/bin/sh
# Checks that a recording made by with_pulse.sh holds the sound: loud enough,
# and sounding (from its first to its last audible sample) as long as the
# file plus the given extra time, such as the delay before a restart.
#
#   check_recording.sh SOUND.wav [EXTRA_SECONDS [TOLERANCE_SECONDS]]
#
# The recording is $WITH_PULSE_RECORDING (raw s16le mono at $WITH_PULSE_RATE).
set -eu

sound=$1
extra=${2:-0}
tolerance=${3:-0.06}
recording=${WITH_PULSE_RECORDING:?run this as the check of with_pulse.sh}
rate=${WITH_PULSE_RATE:-44100}
raw="-t raw -r $rate -e signed-integer -b 16 -c 1"

# From the first to the last sample above 1 % of full scale.
audible_length() {
    # shellcheck disable=SC2086
    sox "$@" -n silence 1 1 1% reverse silence 1 1 1% reverse stat 2>&1 |
        awk '/^Length \(seconds\)/ { print $3 }'
}
peak() {
    # shellcheck disable=SC2086
    sox "$@" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'
}

# shellcheck disable=SC2086
recorded=$(audible_length $raw "$recording")
expected=$(audible_length "$sound")
# shellcheck disable=SC2086
recorded_peak=$(peak $raw "$recording")
sound_peak=$(peak "$sound")
recorded=${recorded:-0}

echo "check_recording: heard ${recorded} s, expected ${expected} s + ${extra} s; peak ${recorded_peak} of ${sound_peak}"
awk -v r="$recorded" -v e="$expected" -v x="$extra" -v t="$tolerance" \
    -v rp="$recorded_peak" -v sp="$sound_peak" 'BEGIN {
    if (rp < sp / 2) { print "check_recording: the sound is missing or too quiet"; exit 1 }
    d = r - (e + x)
    if (d < -t || d > t) { print "check_recording: the sound is cut or too long"; exit 1 }
}'
