#!/usr/bin/env bash
# Every program and library in the package passes hardening-check, and the build's own
# binary shows in its debug information that every part of it was compiled
# with Debian's hardening flags (hardening-check finds stack-clash probes
# only in functions with large or variable frames, and says "unknown" when
# there are none).
# A library that copies only blocks of sizes known at run time has no call
# that fortify can check, and hardening-check says "no" for it whatever the
# flags: fortify is checked in the programs only.
#   hardening.sh DEB BUILT_BINARY...
set -uo pipefail
deb=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/kakuta-hardening.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
dpkg-deb -x "$deb" "$work/root"
programs=0
# Debian 13's hardening-check asks every binary for AArch64's branch
# protection, which no other architecture has.
skip=()
[ "$(dpkg --print-architecture)" = arm64 ] ||
    ! grep -q nobranchprotection "$(command -v hardening-check)" || skip=(--nobranchprotection)
while IFS= read -r -d '' file; do
    file -b "$file" | grep -q '^ELF' || continue
    programs=$((programs + 1))
    only=()
    [[ $file != *.so ]] || only=(--nofortify)
    report=$(hardening-check "${skip[@]}" "${only[@]}" "$file")
    code=$?
    printf '%s\n' "$report"
    [ $code -eq 0 ] || { echo "FAIL: hardening-check failed ${file#"$work/root"}"; status=1; }
    grep -v -e '^/' -e 'Stack clash protection: unknown' -e ': .*(ignored)$' \
        <<<"$report" | grep -qv ': yes' &&
        { echo "FAIL: a line above is not yes"; status=1; }
done < <(find "$work/root" -type f -print0)
[ $programs -gt 0 ] || { echo "FAIL: no program in the package"; status=1; }

# DW_AT_producer holds each unit's compiler switches.
units=0
for built in "$@"; do
    producers=$(readelf --debug-dump=info "$built" 2>/dev/null | grep -A1 'DW_AT_producer' |
        grep -o 'GNU C++[^"]*')
    [ -n "$producers" ] || { echo "FAIL: $built has no debug information to check"; exit 1; }
    units=$((units + $(grep -c . <<<"$producers")))
    for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection -O2; do
        lacking=$(grep -vc -- "$flag" <<<"$producers")
        [ "$lacking" -eq 0 ] ||
            { echo "FAIL: $lacking units of $(basename "$built") lack $flag"; status=1; }
    done
done
[ $status -eq 0 ] && echo "PASS: $programs program(s) and libraries clean; all $units compilation units hardened"
exit $status
