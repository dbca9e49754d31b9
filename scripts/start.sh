#!/bin/sh
# Sets up and builds (see setup.sh), then starts the program. File names are
# taken in the folder where the command was given.
set -eu
checkout=$(cd "$(dirname "$0")/.." && pwd)
"$checkout/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Orvanel is built (build/bin/orvanel) but no display is available:" \
         "run this command from a desktop session, or under xvfb-run." >&2
    exit 1
fi
exec "$checkout/build/bin/orvanel" "$@"
