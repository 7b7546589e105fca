#!/usr/bin/env bash
# Without a display the game says so in one line and exits with status 1.
#   no_display.sh KAKUTA
set -uo pipefail
kakuta=$1
export XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kakuta-nodisplay.XXXXXX")
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
status=0
for display in "" ":4711"; do
    err=$(env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY="$display" "$kakuta" 2>&1 >/dev/null)
    code=$?
    lines=$(printf '%s\n' "$err" | grep -c .)
    if [ "$code" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q 'graphical display' <<<"$err" ||
        { [ -n "$display" ] && ! grep -qF "$display" <<<"$err"; }; then
        echo "FAIL with DISPLAY='$display': status $code, said:"
        printf '%s\n' "$err"
        status=1
    else
        echo "ok with DISPLAY='$display': $err"
    fi
done
exit $status
