#!/bin/sh
# A private PulseAudio with a null sink; see with_server.sh.
#   with_pulse.sh [--recording FILE] [--check SHELL-CMD] [--no-record] [--] COMMAND [ARGS...]
exec "$(dirname "$0")/with_server.sh" pulse "$@"
