#!/bin/sh
# What a refresh of a folder of 99 entries costs TOVA.COM under DOSBox at a
# speed of a slow PC (cycles=3000, about a 286): DOSBox runs it with no key
# but "q", then with N refreshes ("w", Enter) before it, and the difference
# of the wall times over N is the time of one refresh as a user waits for
# it (the scan, the order of the 99 names and the screen drawn anew).
#
#   bench/dosbox_refresh.sh TOVA.COM [N]       (default N: 20)
#
# Environment: RUNS, the runs of each (default 3); DOSBOX_CYCLES (default
# 3000); NAMES=prefix gives the 90 files names that share their first six
# letters (REPORT00.TXT to REPORT89.TXT), the most a name comparison costs.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
com=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
n=${2:-20}
runs=${RUNS:-3}
export DOSBOX_CYCLES="${DOSBOX_CYCLES:-3000}"
export DOSBOX_TIMEOUT=600
command -v dosbox >/dev/null || { echo "dosbox_refresh.sh: no dosbox; tools/deps test installs it" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 7 folders and 90 files of 8.3 names, in an order that is not theirs.
mkdir -p "$work/c/D99"
i=0
while [ "$i" -lt 7 ]; do mkdir "$work/c/D99/DIR$(( (i * 5) % 7 ))"; i=$((i + 1)); done
i=0
while [ "$i" -lt 90 ]; do
    k=$(( (i * 37) % 90 ))
    if [ "${NAMES:-}" = prefix ]; then name=REPORT$(printf %02d "$k"); else name=F$(printf %04d "$k"); fi
    printf x >"$work/c/D99/$name.TXT"
    i=$((i + 1))
done
printf q >"$work/quit.txt"
awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) printf "w\r"; printf "q" }' >"$work/refresh.txt"
# Wall time of one DOSBox run, in seconds.
one_run() {
    start=$(date +%s.%N)
    "$here/../tests/dosbox/run_dosbox.sh" -k "$1" -b 'cd \D99' "$work/c" "$work/run" "$com" >/dev/null
    end=$(date +%s.%N)
    # q ends the program with status 1; anything else is no measurement.
    [ "$(cat "$work/run/e/STATUS.TXT")" = 1 ] || {
        echo "dosbox_refresh.sh: TOVA.COM did not end as q ends it:" >&2
        cat "$work/run/e/OUT.TXT" >&2
        exit 1
    }
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
quit_times=""
refresh_times=""
r=0
while [ "$r" -lt "$runs" ]; do
    quit_times="$quit_times $(one_run "$work/quit.txt")"
    refresh_times="$refresh_times $(one_run "$work/refresh.txt")"
    r=$((r + 1))
done
echo "cycles=$DOSBOX_CYCLES; quit alone:$quit_times s; with $n refreshes:$refresh_times s"
echo "$quit_times|$refresh_times" | awk -F'|' -v n="$n" '{
    q = split($1, a, " "); m = split($2, b, " ")
    for (i = 1; i <= q; i++) sq += a[i]; for (i = 1; i <= m; i++) sm += b[i]
    printf "one refresh of 99 entries: %.0f ms (mean of %d runs each)\n", (sm / m - sq / q) / n * 1000, m
}'
