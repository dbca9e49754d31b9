# Sourced by setup.sh and start.sh in the checkout's folder: the Debian 12
# packages that the build and the tests need, how the build is configured, and
# the lock that keeps two of them from building in one folder at once.

packages="cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql libgl-dev
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus libsecret-tools
  libenchant-2-dev hunspell-en-us
  mariadb-server mariadb-client libmariadb-dev
  xvfb xauth imagemagick xdotool xclip xdg-utils openbox
  clang-14 libclang-rt-14-dev python3"

setup_build=${ORVANEL_BUILD_DIR:-build}
setup_cmake_args="-DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORVANEL_CMAKE_ARGS:-}"

# Installs the packages that are not installed, with sudo unless run as root;
# their names go into $setup_missing (empty when all were there). One
# dpkg-query for all of them: it reads the package database once.
setup_packages() {
    # shellcheck disable=SC2086,SC2016
    setup_missing=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' $packages 2>/dev/null |
        awk -v wanted="$packages" '$1 ~ /^.i$/ { installed[$2] = 1 }
            END {
                n = split(wanted, name)
                for (i = 1; i <= n; i++)
                    if (!(name[i] in installed))
                        printf " %s", name[i]
            }')
    [ -n "$setup_missing" ] || return 0
    echo "Installing:$setup_missing"
    if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
    # A service that a package starts must not hold the build folder's lock.
    $as_root apt-get update -q 9>&-
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends \
        $setup_missing 9>&-
}

setup_configure() {
    # shellcheck disable=SC2086
    cmake -S . -B "$setup_build" $setup_cmake_args
}

# Takes the build folder's lock on descriptor 9 and holds it until the script
# ends or closes that descriptor: one start or set-up at a time checks and
# builds there, and one that has to wait says so.
setup_lock() {
    [ -d "$setup_build" ] || mkdir -p "$setup_build"
    exec 9>"$setup_build/build.lock"
    flock -n 9 && return 0
    echo "Waiting for another start or set-up to finish its build in $setup_build/..."
    flock 9
}
