#!/bin/sh
# Makes assets/guha.wav, the cry of a struck 角太: a blade swish followed by
# "ぐはっ" from espeak-ng's Japanese voice.
#
#   tools/make_sound.sh [OUTPUT.wav]
#
# Needs sox and espeak-ng. The sound starts at its first sample, so the delay
# from a strike to the sound is the playback's alone.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../assets/guha.wav"}
rate=44100

for tool in sox espeak-ng; do
    command -v "$tool" >/dev/null 2>&1 || { echo "make_sound.sh: $tool not found" >&2; exit 1; }
done

# The same noise and dither on every run (-R), so the file only changes when
# this script does.
sox() { command sox -R "$@"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/make_sound.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The swish: noise bands that light up one after another from low to high,
# which the ear takes for a sweep. Each band is padded to its start time and
# all are mixed; the first band starts at once with a 2 ms attack.
bands=""
start=0
for centre in 900 1400 2100 3000 4200 5600 7000; do
    sox -n -r $rate -c 1 -b 16 "$work/band$centre.wav" \
        synth 0.05 whitenoise band $centre $((centre / 3)) \
        fade q 0.002 0.05 0.03 pad "$start"
    bands="$bands $work/band$centre.wav"
    start=$(awk "BEGIN { print $start + 0.018 }")
done
# shellcheck disable=SC2086
sox -m $bands "$work/swish.wav" norm -6

# The voice: slow and low for a pained grunt, a little rough, its silences trimmed.
espeak-ng -v ja -s 170 -p 30 -a 180 -w "$work/voice_raw.wav" "ぐはっ"
sox "$work/voice_raw.wav" -r $rate "$work/voice.wav" \
    silence 1 0.005 1% reverse silence 1 0.005 1% reverse \
    pitch -200 overdrive 4 10 norm -3

# The voice comes in as the swish fades; a soft end, no click.
sox "$work/voice.wav" "$work/voice_late.wav" fade q 0.003 0 0.04 pad 0.09
sox -m "$work/swish.wav" "$work/voice_late.wav" -r $rate -c 1 -b 16 -e signed-integer \
    "$work/mixed.wav" norm -1

# Trim a silent start should the mix ever have one.
sox "$work/mixed.wav" -t wavpcm -r $rate -c 1 -b 16 -e signed-integer "$out" \
    silence 1 0.0005 0.5%

# Each strike restarts the sound; a long one would mostly be cut.
length=$(soxi -D "$out")
if awk "BEGIN { exit !($length >= 0.7) }"; then
    echo "make_sound.sh: $out is $length s long, keep it under 0.7 s" >&2
    exit 1
fi
sox "$out" -n stat 2>&1 | grep -E 'Length|Maximum amplitude'
