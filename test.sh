#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. The tests
# start their own display server and sound server where they need one.
source "$(dirname "$0")/tools/setup.sh"
need_packages build run test
build_into "$KAKUTA_ROOT/build"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/kakuta-test.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime

ctest --test-dir "$KAKUTA_ROOT/build" --output-on-failure -j "$(nproc)" "$@"
