#!/usr/bin/env bash
# A fresh staged install of the build, as `DESTDIR=STAGE cmake --install`.
#   stage.sh BUILD_DIR STAGE
set -euo pipefail
build=$1 stage=$2
# cmake --install rewrites BUILD_DIR/install_manifest.txt; keep the one of a
# real install, which uninstalling reads.
manifest=$build/install_manifest.txt
saved=$(mktemp)
trap 'if [ -s "$saved" ]; then cp "$saved" "$manifest"; else rm -f "$manifest"; fi; rm -f "$saved"' EXIT
[ ! -f "$manifest" ] || cp "$manifest" "$saved"
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build"
