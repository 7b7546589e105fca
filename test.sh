#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. The tests
# start their own display server and sound server where they need one.
source "$(dirname "$0")/tools/setup.sh"
need_packages build run test
build=${KAKUTA_BUILD_DIR:-$KAKUTA_ROOT/build}
asan=${KAKUTA_ASAN_BUILD_DIR:-$KAKUTA_ROOT/build-asan}
build_into "$build"
# The same code with AddressSanitizer, UBSan and LeakSanitizer, for the unit
# tests, the monkey and the soak.
build_into "$asan" -DKAKUTA_SANITIZE=ON -DKAKUTA_BUILD_BENCH=OFF

runtime=$(mktemp -d "${TMPDIR:-/tmp}/kakuta-test.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime

# Any sanitizer report ends the test that made it, and so fails it.
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$KAKUTA_ROOT/tests/robustness/lsan.supp:print_suppressions=0 \
    ctest --test-dir "$asan" --output-on-failure -j "$(nproc)" -L unit "$@" || status=$?
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?
exit "$status"
