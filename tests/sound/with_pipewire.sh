#!/bin/sh
# A private PipeWire session (pipewire, wireplumber, pipewire-pulse on its own
# session bus) with a null sink; see with_server.sh.
#   with_pipewire.sh [--recording FILE] [--check SHELL-CMD] [--no-record] [--] COMMAND [ARGS...]
exec "$(dirname "$0")/with_server.sh" pipewire "$@"
