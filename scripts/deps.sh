#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Runs as root, or through sudo.
set -euo pipefail

packages=(
    ccache
    chromium
    clang
    clang-format
    cmake
    firefox-esr
    g++
    git
    gstreamer1.0-plugins-base
    gstreamer1.0-plugins-good
    libbenchmark-dev
    libclang-rt-14-dev
    libgtest-dev
    libqt5multimedia5-plugins
    libqt5svg5-dev
    libsqlite3-dev
    ninja-build
    nodejs
    python3
    qtbase5-dev
    qtkeychain-qt5-dev
    qtmultimedia5-dev
    xauth
    xvfb
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# npm comes with some builds of nodejs and as a package of its own with Debian's.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
