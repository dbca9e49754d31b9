#!/bin/sh
# Paired runs of the reader against libical on one calendar: ics-rows --count
# (every row and cell made) and libical_walk take turns, so that both see the
# machine alike; each pair gives a ratio, libical's time over the reader's.
# Prints every pair and the median ratio.
#
#   bench/compare_libical.sh BUILD_DIR FILE [PAIRS]
set -eu
build=$1
file=$2
pairs=${3:-10}
rows="$build/bin/ics-rows"
walk="$build/bin/libical_walk"
[ -x "$walk" ] || { echo "no $walk: install libical-dev and build again (bench/README.md)" >&2; exit 1; }
now() { date +%s%N; }
# One run of each first, so that the file is in the page cache for both.
"$rows" --count "$file" >/dev/null
"$walk" "$file" >/dev/null
ratios=$(mktemp)
trap 'rm -f "$ratios"' EXIT
for _ in $(seq "$pairs"); do
    t0=$(now)
    "$rows" --count "$file" >/dev/null
    t1=$(now)
    "$walk" "$file" >/dev/null
    t2=$(now)
    awk -v a=$((t1 - t0)) -v b=$((t2 - t1)) 'BEGIN {
        printf "ics-rows %.3f s   libical %.3f s   ratio %.2f\n", a / 1e9, b / 1e9, b / a }'
    awk -v a=$((t1 - t0)) -v b=$((t2 - t1)) 'BEGIN { print b / a }' >>"$ratios"
done
sort -n "$ratios" | awk '{ r[NR] = $1 } END {
    m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "median ratio %.2f over %d pairs\n", m, NR }'
