#!/usr/bin/env bash
# Debian's own check of the package, pedantic and experimental tags shown:
# any error or warning fails. Overrides belong in the package, each with its
# reason.
#   lintian.sh DEB
set -uo pipefail
deb=$1
# Lintian says it should not run as root, on stderr; the tags are on stdout.
tags=$(lintian --info --display-experimental --pedantic --no-cfg "$deb" 2>/dev/null)
status=$?
[ -z "$tags" ] || printf '%s\n' "$tags"
if [ $status -ne 0 ] || grep -Eq '^[EW]: ' <<<"$tags"; then
    echo "FAIL: lintian found errors or warnings (exit $status)"
    exit 1
fi
echo "PASS: lintian $(lintian --print-version): $(grep -c . <<<"$tags") tags, none an error or warning"
