#!/bin/sh
# Installs what the build and the tests need on Debian 12 (skipped when
# present) and builds the project into build/ (or $ORVANEL_BUILD_DIR).
set -eu
cd "$(dirname "$0")/.."

packages="cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql libgl-dev
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus libsecret-tools
  libenchant-2-dev hunspell-en-us
  mariadb-server mariadb-client libmariadb-dev
  xvfb xauth imagemagick xdotool xclip xdg-utils openbox
  clang-14 libclang-rt-14-dev python3"

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
    $as_root apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
fi

build=${ORVANEL_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORVANEL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
