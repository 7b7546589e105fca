#!/usr/bin/env bash
# Sourced by play.sh, test.sh and bench.sh: installs the Debian packages a
# step needs (only the missing ones) and builds into a folder.
#
#   need_packages build|run|test|bench
#   build_into DIR [CMAKE-ARGS...]

set -euo pipefail

readonly KAKUTA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

declare -A KAKUTA_PACKAGES=(
    [build]="cmake ninja-build g++ pkg-config qt6-base-dev qt6-multimedia-dev libsndfile1-dev
            qt6-base-private-dev"
    [run]="libqt6gui6 qt6-qpa-plugins fonts-ipafont-gothic libsndfile1 pulseaudio-utils"
    [test]="xvfb xauth xdotool x11-utils imagemagick pulseaudio pulseaudio-utils sox strace
            python3 desktop-file-utils appstream dpkg-dev file"
    [root]="debootstrap"
    [bench]="xvfb xauth xdotool x11-utils imagemagick pulseaudio pulseaudio-utils sox time valgrind
             libxcb-damage0-dev"
)

need_packages() {
    local missing=() pkg
    for group in "$@"; do
        for pkg in ${KAKUTA_PACKAGES[$group]}; do
            dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
                missing+=("$pkg")
        done
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends \
        "${missing[@]}"
}

build_into() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -G Ninja -S "$KAKUTA_ROOT" -B "$dir" -Wno-dev "$@"
    fi
    cmake --build "$dir"
}
