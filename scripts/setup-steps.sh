# Sourced by setup.sh and start.sh in the checkout's folder: the Debian 12
# packages that the build and the tests need, and how the build is configured.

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
    $as_root apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $setup_missing
}

setup_configure() {
    # shellcheck disable=SC2086
    cmake -S . -B "$setup_build" $setup_cmake_args
}
