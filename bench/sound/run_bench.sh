#!/bin/sh
# Runs the strike sound benchmark against a private PulseAudio null sink.
#   bench/sound/run_bench.sh BENCH_SOUND_BINARY [--rounds N] [--silence S] [--length MS]
# The bench records the sink itself (it needs the times of the reads), so the
# wrapper's own recorder is not started.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
    echo "usage: run_bench.sh BENCH_SOUND_BINARY [OPTIONS...]" >&2
    exit 2
fi
exec "$here/../../tests/sound/with_pulse.sh" --no-record -- "$@"
