#!/usr/bin/env bash
# Every program in the package passes hardening-check, and the build's own
# binary shows in its debug information that every part of it was compiled
# with Debian's hardening flags (hardening-check finds stack-clash probes
# only in functions with large or variable frames, and says "unknown" when
# there are none).
#   hardening.sh DEB BUILT_BINARY
set -uo pipefail
deb=$1 built=$2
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
    report=$(hardening-check "${skip[@]}" "$file")
    code=$?
    printf '%s\n' "$report"
    [ $code -eq 0 ] || { echo "FAIL: hardening-check failed ${file#"$work/root"}"; status=1; }
    grep -v -e '^/' -e 'Stack clash protection: unknown' -e '^ Branch Protection: .*(ignored)$' \
        <<<"$report" | grep -qv ': yes' &&
        { echo "FAIL: a line above is not yes"; status=1; }
done < <(find "$work/root" -type f -perm -u+x -print0)
[ $programs -gt 0 ] || { echo "FAIL: no program in the package"; status=1; }

# DW_AT_producer holds each unit's compiler switches.
producers=$(readelf --debug-dump=info "$built" 2>/dev/null | grep -A1 'DW_AT_producer' |
    grep -o 'GNU C++[^"]*')
[ -n "$producers" ] || { echo "FAIL: $built has no debug information to check"; exit 1; }
units=$(grep -c . <<<"$producers")
for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection -O2; do
    lacking=$(grep -vc -- "$flag" <<<"$producers")
    [ "$lacking" -eq 0 ] || { echo "FAIL: $lacking of $units compilation units lack $flag"; status=1; }
done
[ $status -eq 0 ] && echo "PASS: $programs program(s) clean; all $units compilation units hardened"
exit $status
