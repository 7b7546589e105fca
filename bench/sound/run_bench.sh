#!/bin/sh
# Runs the strike sound benchmark against each private sound server's null
# sink, each in its default configuration, one row set per server.
#   bench/sound/run_bench.sh BENCH_SOUND_BINARY [--rounds N] [--silence S] [--length MS]
# BENCH_SERVERS picks the servers (default "pulse pipewire"; PipeWire through
# pipewire-pulse, as a desktop runs it). The bench records the sink itself (it
# needs the times of the reads), so the wrapper's own recorder is not started.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
    echo "usage: run_bench.sh BENCH_SOUND_BINARY [OPTIONS...]" >&2
    exit 2
fi
status=0
for server in ${BENCH_SERVERS:-pulse pipewire}; do
    echo "=== server: $server"
    "$here/../../tests/sound/with_$server.sh" --no-record -- "$@" || status=$?
done
exit $status
