#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
source "$(dirname "$0")/tools/setup.sh"
need_packages build run
build_into "$KAKUTA_ROOT/build"
# The game reads guha.wav from its current folder.
cd "$KAKUTA_ROOT/build/app"
exec ./kakuta "$@"
