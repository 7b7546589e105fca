#!/usr/bin/env bash
# Two builds of the same sources in different folders give the same package,
# byte for byte: the sources as this build has them are copied (times kept),
# built again with the build folder in the same place within them, and
# packaged with the same SOURCE_DATE_EPOCH (make_deb.sh).
#   reproducible.sh SOURCE_DIR BUILD_DIR DEB
set -euo pipefail
src=$(realpath "$1") build=$(realpath "$2") deb=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
inside=$(realpath --relative-to="$src" "$build")
if [[ $inside == ..* ]]; then
    echo "SKIP: the build folder is outside the sources; a second build cannot stand where it does"
    exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kakuta-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy=$work/another/place/kakuta
mkdir -p "$copy"
# The files the build reads: everything but build folders and git's own.
tar -C "$src" --anchored --exclude=./.git --exclude='./build*' -cf - . | tar -C "$copy" -xf -
cmake -G Ninja -S "$copy" -B "$copy/$inside" -Wno-dev >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
cmake --build "$copy/$inside" --target kakuta kakuta_docs >"$work/build.log" 2>&1 ||
    { tail -n 30 "$work/build.log"; exit 1; }
"$here/make_deb.sh" "$copy/$inside" "$work/deb" >/dev/null
second=$(echo "$work"/deb/kakuta_*.deb)
if ! cmp "$deb" "$second"; then
    mkdir "$work/a" "$work/b"
    dpkg-deb -R "$deb" "$work/a"
    dpkg-deb -R "$second" "$work/b"
    diff -r "$work/a" "$work/b" || true
    echo "FAIL: the second build's package differs"
    exit 1
fi
echo "PASS: $(basename "$deb") the same from $build and from a copy ($(sha256sum <"$deb" | cut -c1-16))"
