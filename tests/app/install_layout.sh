#!/bin/sh
# What `cmake --install` puts in place for a desktop: the program, its desktop
# entry for calendar files, its icons and the file type.
set -u
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/orvanel" ] || fail "bin/orvanel is missing"
entry=$(ls "$prefix"/share/applications/*.desktop 2>/dev/null | head -n 1)
[ -n "$entry" ] || fail "no desktop entry"
id=$(basename "$entry" .desktop)
for line in '[Desktop Entry]' 'Type=Application' 'Exec=orvanel %F' "Icon=$id" 'MimeType=text/calendar;'; do
    grep -qxF "$line" "$entry" || fail "the desktop entry lacks: $line"
done
for size in 64x64 128x128; do
    [ -s "$prefix/share/icons/hicolor/$size/apps/$id.png" ] || fail "no $size icon"
done
grep -q 'type="text/calendar"' "$prefix/share/mime/packages/$id.xml" || fail "no text/calendar type"
grep -q 'pattern="\*\.ics"' "$prefix/share/mime/packages/$id.xml" || fail "no *.ics pattern"
echo "installed: $id"
