#!/usr/bin/env bash
# Installs what is missing, builds the game, and starts it.
source "$(dirname "$0")/tools/setup.sh"
need_display
need_packages build run
build_targets "$KAKUTA_ROOT/build" kakuta
# The game reads guha.wav from its current folder.
cd "$KAKUTA_ROOT/build/app"
exec ./kakuta "$@"
