#!/bin/sh
# scripts/start.sh (given as $1, beside the scripts it uses), run from another
# folder with a relative file name, in a copy of the checkout whose project is
# a tiny CMake one: its program only tells which file its argument names and
# the build option it was built with; a target for the tests beside it must
# not be built. The package step runs against stand-ins for dpkg-query,
# apt-get and sudo, which install what the file "removed" names, in a package
# database of its own ($DPKG_ADMINDIR) whose status file changes as dpkg's
# does. A second start with nothing changed runs no cmake and prints nothing;
# a changed source, CMakeLists.txt or build option builds again first, saying
# so in one line; a failed build shows the build's output and starts
# nothing, and with a build folder of its own ($ORVANEL_BUILD_DIR) the program
# built there is the one started.
set -u
# The build folder of the calling run (a sanitizer build, say) is not the copy's.
unset ORVANEL_BUILD_DIR
start=$1
fail() {
    echo "FAIL: $*"
    exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-start.XXXXXX")
trap 'rm -rf "$work"' EXIT
checkout=$work/checkout
mkdir -p "$checkout/scripts" "$checkout/src/app" "$checkout/tests" "$work/elsewhere" \
    "$work/stand-ins" "$work/dpkg"
cp "$(dirname "$start")"/*.sh "$checkout/scripts/"
cp "$start" "$checkout/scripts/start.sh"
for folder in checkout elsewhere; do
    printf 'BEGIN:VCALENDAR\nEND:VCALENDAR\n' >"$work/$folder/work.ics"
done

cat >"$checkout/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(Tiny NONE)
set(FLAVOUR plain CACHE STRING "what the program says it was built with")
set(program ${CMAKE_BINARY_DIR}/bin/orvanel)
add_custom_command(OUTPUT ${program}
    COMMAND sh ${CMAKE_SOURCE_DIR}/src/app/make.sh ${CMAKE_SOURCE_DIR}/src/app/main.sh
            ${FLAVOUR} ${program}
    DEPENDS src/app/make.sh src/app/main.sh)
add_custom_target(orvanel ALL DEPENDS ${program})
add_subdirectory(tests)
EOF
echo 'add_custom_target(tests ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/tests-built)' \
    >"$checkout/tests/CMakeLists.txt"
make_sh='mkdir -p "$(dirname "$3")" && sed "s/@FLAVOUR@/$2/" "$1" >"$3" && chmod +x "$3"'
echo "$make_sh" >"$checkout/src/app/make.sh"
printf '#!/bin/sh\nreadlink -f "$1" >"%s"\necho @FLAVOUR@ >"%s"\n' "$work/opened" "$work/flavour" \
    >"$checkout/src/app/main.sh"
echo "a source of its own" >"$checkout/src/app/notes.txt"

# Every cmake call goes into cmake.log; the real one runs it.
real_cmake=$(command -v cmake) || fail "cmake is not installed"
printf '#!/bin/sh\necho "$*" >>"%s"\nexec "%s" "$@"\n' "$work/cmake.log" "$real_cmake" \
    >"$work/stand-ins/cmake"
cat >"$work/stand-ins/dpkg-query" <<EOF
#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE...
shift 2
for package; do
    grep -qx -e "\$package" "$work/removed" || printf 'ii  %s\n' "\$package"
done
EOF
cat >"$work/stand-ins/apt-get" <<EOF
#!/bin/sh
echo "\$*" >>"$work/apt.log"
[ "\$1" = install ] || exit 0
for package; do
    grep -vx -e "\$package" "$work/removed" >"$work/removed.new"
    mv "$work/removed.new" "$work/removed"
done
touch "$work/dpkg/status"
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$work/stand-ins/sudo"
chmod +x "$work/stand-ins"/*
: >"$work/removed"
: >"$work/dpkg/status"

# Starts the copy from the other folder with the options $1 and the display
# $2; what it prints goes into out.
start_copy() {
    rm -f "$work/opened" "$work/flavour" "$work/cmake.log" "$work/apt.log"
    (cd "$work/elsewhere" &&
        PATH="$work/stand-ins:$PATH" DPKG_ADMINDIR="$work/dpkg" ORVANEL_CMAKE_ARGS=$1 \
            DISPLAY=$2 WAYLAND_DISPLAY='' \
            ../checkout/scripts/start.sh work.ics) >"$work/out" 2>&1
}
show() {
    echo "start.sh printed:"
    cat "$work/out"
}

# A change, the build options of the start after it, whether that start
# builds, and the build option that the program then reports.
while IFS='|' read -r what change options builds flavour; do
    (cd "$checkout" && eval "$change") || fail "$what: could not make the change"
    start_copy "$options" :0 || { status=$?; show; fail "$what: start.sh exited with $status"; }
    [ -s "$work/opened" ] || { show; fail "$what: the program was not started"; }
    opened=$(cat "$work/opened")
    [ "$opened" = "$(readlink -f "$work/elsewhere/work.ics")" ] ||
        fail "$what: the program was handed $opened"
    [ "$(cat "$work/flavour")" = "$flavour" ] ||
        fail "$what: the program was built with $(cat "$work/flavour"), not $flavour"
    if [ "$builds" = yes ]; then
        [ -s "$work/cmake.log" ] || fail "$what: nothing was built"
        # One line besides the package step's.
        if [ "$(grep -cv '^Installing:' "$work/out")" -ne 1 ] || ! grep -q '^Building' "$work/out"; then
            show
            fail "$what: start.sh printed more than one line on building"
        fi
    else
        [ -e "$work/cmake.log" ] && { cat "$work/cmake.log"; fail "$what: cmake ran"; }
        [ -s "$work/out" ] && { show; fail "$what: start.sh printed something"; }
    fi
    [ -e "$checkout/build/tests-built" ] && fail "$what: the tests were built"
    echo "$what: $([ "$builds" = yes ] || printf 'no ')build, then the program with that folder's work.ics"
done <<'EOF'
the first start|:||yes|plain
a second start with nothing changed|:||no|plain
a source touched|touch src/app/notes.txt||yes|plain
a source removed|rm src/app/notes.txt||yes|plain
a CMakeLists.txt touched|touch tests/CMakeLists.txt||yes|plain
nothing changed|:||no|plain
another build option|:|-DFLAVOUR=spicy|yes|spicy
the same build option again|:|-DFLAVOUR=spicy|no|spicy
a package removed, installed again|echo xdotool >"$work/removed" && touch "$work/dpkg/status"|-DFLAVOUR=spicy|yes|spicy
EOF
grep -q '^install .* xdotool$' "$work/apt.log" || fail "apt-get did not install xdotool"

# A build that fails shows its own output and starts nothing.
echo 'echo "make.sh: cannot make it" >&2; exit 1' >"$checkout/src/app/make.sh"
start_copy -DFLAVOUR=spicy :0 && fail "start.sh went on after a failed build"
grep -q '^make.sh: cannot make it' "$work/out" || { show; fail "the build's output is not shown"; }
[ -e "$work/opened" ] && fail "the program was started after a failed build"
echo "a failed build shows its output and starts nothing"

# Without a display it builds and says so.
echo "$make_sh" >"$checkout/src/app/make.sh"
start_copy -DFLAVOUR=mild "" && fail "start.sh without a display exited with 0"
grep -q 'no display is available' "$work/out" || { show; fail "start.sh did not say that there is no display"; }
[ -e "$work/opened" ] && fail "the program was started without a display"
[ "$("$checkout/build/bin/orvanel" /dev/null && cat "$work/flavour")" = mild ] ||
    fail "the program was not built again"
echo "without a display it builds and says that there is none"

# A build folder of its own: the program built there is the one started.
(export ORVANEL_BUILD_DIR="$work/other build" && start_copy -DFLAVOUR=other :0) ||
    { status=$?; show; fail "start.sh with a build folder of its own exited with $status"; }
[ "$(cat "$work/flavour")" = other ] && [ -x "$work/other build/bin/orvanel" ] ||
    { show; fail "the program of \$ORVANEL_BUILD_DIR was not the one started"; }
[ "$(cat "$work/opened")" = "$(readlink -f "$work/elsewhere/work.ics")" ] ||
    fail "with a build folder of its own the program was handed $(cat "$work/opened")"
echo "with \$ORVANEL_BUILD_DIR the program built there starts"
