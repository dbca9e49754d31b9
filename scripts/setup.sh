#!/bin/sh
# Installs what the build and the tests need on Debian 12 (skipped when
# present) and builds the project into build/ (or $ORVANEL_BUILD_DIR), after
# a start that builds there (see setup_lock).
set -eu
cd "$(dirname "$0")/.."
. scripts/setup-steps.sh

setup_lock
setup_packages
setup_configure >/dev/null
cmake --build "$setup_build" -j"$(nproc)"
