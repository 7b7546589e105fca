#!/usr/bin/env bash
# The .deb of this build, by CPack, into OUT_DIR (emptied first); the checks
# after it read it there.
#   make_deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1 out=$2
# Every file and the archive dated alike, also when ctest runs on its own.
here=$(dirname "$0")
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=0
    export SOURCE_DATE_EPOCH
fi
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/cpack" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$out"/cpack/kakuta_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not one kakuta_*.deb: ${debs[*]}"; exit 1; }
mv "${debs[0]}" "$out/"
rm -rf "$out/cpack"
echo "PASS: $(basename "${debs[0]}")"
