#!/bin/sh
# Installs what is missing (see setup.sh) and starts the program. The program
# is built first when it has not been built here yet, or when a source, a
# CMakeLists.txt or the build options ($ORVANEL_CMAKE_ARGS) changed since: the
# program alone, not the tests, with its output shown only when it fails, and
# with exactly those options. Starts and set-ups of one build folder take
# turns at checking and building it (see setup_lock). File names are taken
# in the folder where the command was given. With the packages and the build
# unchanged it runs two small commands (flock, find) before the program, no
# more.
set -eu
caller=$PWD
case $0 in
*/*) cd "${0%/*}/.." ;;
*) cd .. ;;
esac
checkout=$PWD
. scripts/setup-steps.sh

# The packages are asked for only when the package database changed since
# they were all found installed: this file's time is the start of that query.
packages_found=$setup_build/start-packages
# What the last build here was made from: the options, and the time and size
# of the CMake cache that they gave (CMake writes it only when it changes). The
# file's time is that build's start, so that a source changed while it ran
# builds again.
stamp=$setup_build/start-stamp
cache=$setup_build/CMakeCache.txt

packages() {
    # shellcheck disable=SC3013 # -ot: dash's test has it
    [ -f "$packages_found" ] &&
        [ "${DPKG_ADMINDIR:-/var/lib/dpkg}/status" -ot "$packages_found" ] && return 0
    : >"$packages_found.new"
    setup_packages
    if [ -z "$setup_missing" ]; then
        mv "$packages_found.new" "$packages_found"
    else
        rm -f "$packages_found.new"
    fi
}
made_from() {
    printf '%s\n' "$setup_cmake_args"
    find "$cache" -printf '%T@ %s\n'
}
# Whether the CMake cache is still the one that the last build here left,
# made from the options given now: a set-up with other options, or a
# configure that failed, changes it.
same_options() {
    [ -f "$stamp" ] && [ "$(made_from 2>/dev/null)" = "$(cat "$stamp")" ]
}
# The same, and no source newer than the stamp, in one find: the cache's line
# comes first. The sources are the program's and the CMake files that its
# configuration reads; a folder counts too, as a file removed from it changes
# its time.
up_to_date() {
    [ -z "$setup_missing" ] && [ -x "$setup_build/bin/orvanel" ] && [ -f "$stamp" ] || return 1
    { IFS= read -r made_args && IFS= read -r made_cache; } <"$stamp" || return 1
    [ "$made_args" = "$setup_cmake_args" ] &&
        [ "$(find "$cache" CMakeLists.txt src tools tests bench -samefile "$cache" \
            -printf '%T@ %s\n' -o -newer "$stamp" \
            \( -path src -o -path 'src/*' -o -name CMakeLists.txt \) -print -quit 2>/dev/null)" = \
            "$made_cache" ]
}
build() {
    echo "Building the program in $setup_build/ (the first time takes several minutes)..."
    log=$setup_build/start-build.log
    # Other options, or a cache that something else changed, are configured
    # on a new cache: an option no longer given takes its default again. The
    # rest of the folder stays, with CMake's record of which build rules
    # changed. A changed CMakeLists.txt alone makes the build configure itself.
    configure=:
    if ! same_options; then
        rm -f "$cache"
        configure=setup_configure
    fi
    : >"$stamp.started"
    if ! { $configure && cmake --build "$setup_build" --target orvanel -j"$(nproc)"; } \
        >"$log" 2>&1; then
        cat "$log" >&2
        echo "The build failed; its output is above and in $log." >&2
        exit 1
    fi
    # Put in place whole, with the build's start as its time.
    made_from >"$stamp.new"
    touch -r "$stamp.started" "$stamp.new"
    mv -f "$stamp.new" "$stamp"
    rm -f "$stamp.started"
}

setup_lock
setup_missing=""
packages
up_to_date || build

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Orvanel is built ($setup_build/bin/orvanel) but no display is available:" \
         "run this command from a desktop session, or under xvfb-run." >&2
    exit 1
fi
case $setup_build in
/*) program=$setup_build/bin/orvanel ;;
*) program=$checkout/$setup_build/bin/orvanel ;;
esac
cd "$caller"
# The program runs without the lock: a second start hands its file over.
exec "$program" "$@" 9>&-
