#!/bin/sh
# scripts/start.sh (given as $1, beside the scripts it uses), run from another
# folder with a relative file name, in a copy of the checkout whose project is
# a tiny CMake one: its program only tells which file its argument names, the
# build option and the edition of its source that it was built from, and the
# files of its build folder that it holds open (none); a target for the tests
# beside it must not be built. The package step runs against stand-ins for
# dpkg-query, apt-get and sudo, which install what the file "removed" names,
# in a package database of its own ($DPKG_ADMINDIR) whose status file changes
# as dpkg's does. A second start with nothing changed runs no cmake and prints
# nothing; a changed source, CMakeLists.txt or build option builds again
# first, saying so in one line, with exactly the options given, also after
# the tests' set-up built with others or the configuration refused a value
# (that start fails and shows why). Two starts at once take turns: the second
# waits for the first one's build, held here until it waits, and then starts
# that build or builds what changed meanwhile. A failed build shows the
# build's output and starts nothing, and with a build folder of its own
# ($ORVANEL_BUILD_DIR) the program built there is the one started.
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
if(NOT FLAVOUR MATCHES "^[a-z]+$")
    message(FATAL_ERROR "FLAVOUR must be a word in small letters")
endif()
option(BUILD_TESTING "the target for the tests" ON)
set(program ${CMAKE_BINARY_DIR}/bin/orvanel)
add_custom_command(OUTPUT ${program}
    COMMAND sh ${CMAKE_SOURCE_DIR}/src/app/make.sh ${CMAKE_SOURCE_DIR}/src/app/main.sh
            ${FLAVOUR} ${program}
    DEPENDS src/app/make.sh src/app/main.sh)
add_custom_target(orvanel ALL DEPENDS ${program})
if(BUILD_TESTING)
    add_subdirectory(tests)
endif()
EOF
echo 'add_custom_target(tests ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/tests-built)' \
    >"$checkout/tests/CMakeLists.txt"
make_sh='mkdir -p "$(dirname "$3")" && sed "s/@FLAVOUR@/$2/" "$1" >"$3" && chmod +x "$3"'
echo "$make_sh" >"$checkout/src/app/make.sh"
# Each run of the program adds a line to "ran": the file, the build option,
# the edition, and the files of its build folder that it holds open besides
# itself.
cat >"$checkout/src/app/main.sh" <<EOF
#!/bin/sh
edition=1
build=\$(readlink -f "\$(dirname "\$0")/..")
held=\$(for fd in /proc/\$\$/fd/*; do readlink "\$fd"; done 2>/dev/null |
    grep -F "\$build/" | grep -vxF "\$build/bin/orvanel" | tr '\n' ' ')
echo "\$(readlink -f "\$1")|@FLAVOUR@|\$edition|\$held" >>"$work/ran"
EOF
edition=1
edit() {
    edition=$((edition + 1))
    sed -i "s/^edition=.*/edition=$edition/" "$checkout/src/app/main.sh"
}
echo "a source of its own" >"$checkout/src/app/notes.txt"

# Every cmake call goes into cmake.log after the name of the start that made
# it ($which_start); the real one runs it. A build that the test holds (the
# file hold-build) says "built" into the FIFO events once it is done, and
# ends when the test lets go of its lock on the file gate.
real_cmake=$(command -v cmake) || fail "cmake is not installed"
mkfifo "$work/events"
cat >"$work/stand-ins/cmake" <<EOF
#!/bin/sh
echo "\${which_start:-} \$*" >>"$work/cmake.log"
"$real_cmake" "\$@" || exit
if [ "\$1" = --build ] && [ -e "$work/hold-build" ]; then
    rm "$work/hold-build"
    echo built >"$work/events"
    flock "$work/gate" true
fi
EOF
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

# Runs the copy's start.sh from the other folder with the options $1 and the
# display $2 on the file $3 there, as the start named $4.
run_start() {
    (cd "$work/elsewhere" &&
        PATH="$work/stand-ins:$PATH" DPKG_ADMINDIR="$work/dpkg" ORVANEL_CMAKE_ARGS=$1 \
            DISPLAY=$2 WAYLAND_DISPLAY='' which_start=$4 ../checkout/scripts/start.sh "$3")
}
# Starts it with the options $1 and the display $2 on work.ics; what it
# prints goes into out.
start_copy() {
    rm -f "$work/ran" "$work/cmake.log" "$work/apt.log"
    run_start "$1" "$2" work.ics "" >"$work/out" 2>&1
}
show() {
    echo "start.sh printed:"
    cat "$work/out"
}
# Checks, for the case $1, that the program ran on the file $2 of the other
# folder, built with the option $3 from the edition $4 of its source, and
# held nothing of its build folder open.
check_ran() {
    ran=$(grep -F "$(readlink -f "$work/elsewhere/$2")|" "$work/ran" 2>/dev/null) ||
        fail "$1: the program was not started with that folder's $2"
    IFS='|' read -r _ ran_flavour ran_edition ran_held <<RAN
$ran
RAN
    [ "$ran_flavour" = "$3" ] || fail "$1: the program was built with $ran_flavour, not $3"
    [ "$ran_edition" = "$4" ] ||
        fail "$1: the program was built from edition $ran_edition of its source, not $4"
    [ -z "$ran_held" ] || fail "$1: the program holds $ran_held open"
}
# The build of scripts/test.sh: setup.sh with the options that test.sh
# gives it and $1. The tests that it builds are removed again.
set_up() {
    PATH="$work/stand-ins:$PATH" DPKG_ADMINDIR="$work/dpkg" \
        ORVANEL_CMAKE_ARGS="-DBUILD_TESTING=ON $1" scripts/setup.sh >"$work/set-up" 2>&1 ||
        { cat "$work/set-up"; return 1; }
    rm "$checkout/build/tests-built"
}

# A change, the build options of the start after it, whether that start
# builds (or fails, showing the text in the last column), and the build
# option that the program then reports.
while IFS='|' read -r what change options builds flavour; do
    (cd "$checkout" && eval "$change") || fail "$what: could not make the change"
    if [ "$builds" = fails ]; then
        start_copy "$options" :0 && { show; fail "$what: start.sh exited with 0"; }
        grep -qF "$flavour" "$work/out" || { show; fail "$what: start.sh did not show why it failed"; }
        [ -e "$work/ran" ] && fail "$what: the program was started"
        echo "$what: the start fails and shows why"
        continue
    fi
    start_copy "$options" :0 || { status=$?; show; fail "$what: start.sh exited with $status"; }
    check_ran "$what" work.ics "$flavour" "$edition"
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
the tests' set-up with the same options|set_up ""||no|plain
the tests' set-up with another build option|set_up -DFLAVOUR=tested||yes|plain
another build option|:|-DFLAVOUR=spicy|yes|spicy
the same build option again|:|-DFLAVOUR=spicy|no|spicy
that build option left out|:||yes|plain
a value that the configuration refuses|:|-DFLAVOUR=Hot!|fails|FLAVOUR must be a word
then no build option|:||yes|plain
the refused value again|:|-DFLAVOUR=Hot!|fails|FLAVOUR must be a word
then another build option|:|-DFLAVOUR=spicy|yes|spicy
a package removed, installed again|echo xdotool >"$work/removed" && touch "$work/dpkg/status"|-DFLAVOUR=spicy|yes|spicy
EOF
grep -q '^install .* xdotool$' "$work/apt.log" || fail "apt-get did not install xdotool"

# Two starts at once after a change: the test holds the first one's build
# until the second says that it waits, then changes the source again or not.
# Both start the program: the first one the edition it built, the second
# the last edition, built by the first start or by itself.
# Whether the file $1 holds one line, that of a start that builds.
one_building_line() {
    [ "$(grep -c . "$1")" -eq 1 ] && grep -q '^Building' "$1"
}
mkfifo "$work/second.out"
exec 6<>"$work/events" 8>"$work/gate"
while IFS='|' read -r what meanwhile second_builds; do
    flock 8
    edit
    first_edition=$edition
    rm -f "$work/ran" "$work/cmake.log"
    : >"$work/hold-build"
    (run_start "" :0 first.ics first >"$work/first.out" 2>&1
        echo "first ended $?" >"$work/events") 6>&- 8>&- &
    IFS= read -r event <&6
    [ "$event" = built ] || { cat "$work/first.out"; fail "$what: the $event before its build"; }
    run_start "" :0 second.ics second >"$work/second.out" 2>&1 6>&- 8>&- &
    second=$!
    exec 7<"$work/second.out"
    IFS= read -r line <&7
    case $line in
    Waiting*) ;;
    *) fail "$what: the second start did not wait for the first one's build; it printed: $line" ;;
    esac
    eval "$meanwhile"
    flock -u 8
    IFS= read -r event <&6
    [ "$event" = "first ended 0" ] || { cat "$work/first.out"; fail "$what: the $event"; }
    cat <&7 >"$work/out"
    exec 7<&-
    wait "$second" || { status=$?; show; fail "$what: the second start exited with $status"; }
    one_building_line "$work/first.out" ||
        { cat "$work/first.out"; fail "$what: the first start printed more than one line on building"; }
    check_ran "$what, the first start" first.ics plain "$first_edition"
    check_ran "$what, the second start" second.ics plain "$edition"
    if [ "$second_builds" = yes ]; then
        grep -q '^second ' "$work/cmake.log" || fail "$what: the second start did not build"
        one_building_line "$work/out" ||
            { show; fail "$what: the second start printed more than one more line on building"; }
    else
        grep '^second ' "$work/cmake.log" && fail "$what: the second start ran cmake"
        [ -s "$work/out" ] && { show; fail "$what: the second start printed more"; }
    fi
    echo "two starts at once, $what: the second waits, $([ "$second_builds" = yes ] || printf 'no ')build, then the last edition"
done <<'EOF'
nothing changed meanwhile|:|no
the source edited meanwhile|edit|yes
EOF
exec 6<&- 8>&-

# A build that fails shows its own output and starts nothing.
echo 'echo "make.sh: cannot make it" >&2; exit 1' >"$checkout/src/app/make.sh"
start_copy -DFLAVOUR=spicy :0 && fail "start.sh went on after a failed build"
grep -q '^make.sh: cannot make it' "$work/out" || { show; fail "the build's output is not shown"; }
[ -e "$work/ran" ] && fail "the program was started after a failed build"
echo "a failed build shows its output and starts nothing"

# Without a display it builds and says so.
echo "$make_sh" >"$checkout/src/app/make.sh"
start_copy -DFLAVOUR=mild "" && fail "start.sh without a display exited with 0"
grep -q 'no display is available' "$work/out" || { show; fail "start.sh did not say that there is no display"; }
[ -e "$work/ran" ] && fail "the program was started without a display"
(cd "$work/elsewhere" && "$checkout/build/bin/orvanel" work.ics)
check_ran "without a display" work.ics mild "$edition"
echo "without a display it builds and says that there is none"

# A build folder of its own: the program built there is the one started.
(export ORVANEL_BUILD_DIR="$work/other build" && start_copy -DFLAVOUR=other :0) ||
    { status=$?; show; fail "start.sh with a build folder of its own exited with $status"; }
[ -x "$work/other build/bin/orvanel" ] || { show; fail "nothing was built in \$ORVANEL_BUILD_DIR"; }
check_ran "with a build folder of its own" work.ics other "$edition"
echo "with \$ORVANEL_BUILD_DIR the program built there starts"
