#!/bin/sh
# What choosing a code page costs at start: tova in an empty folder (the
# root of its drive C:, so that no folder above it is read) with
# TOVA_CODEPAGE=850 (the default) and with ascii (no code page), its peak
# resident set (/usr/bin/time -f %M, address-space randomisation off) and
# its time to quit after the first screen (hyperfine, q from a pipe);
# with a second tova (an older build) beside it, that one too, in the same
# run. Prints markdown rows: figure, tova, reference, target, met.
#   bench/code_page_start.sh TOVA [OLD_TOVA]
# RUNS sets the hyperfine runs (default 300).
set -eu
tova=$(realpath "$1")
old=${2:+$(realpath "$2")}
runs=${RUNS:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
cd "$work/empty"
export TOVA_DRIVES="C=$work/empty"

norandom=""
setarch -R true 2>/dev/null && norandom="setarch -R"
# Peak resident set in KiB of PROGRAM in CODE_PAGE: the least of five runs.
peak_rss() {
    best=""
    for _ in 1 2 3 4 5; do
        kib=$( (printf q | TOVA_CODEPAGE=$2 $norandom /usr/bin/time -f %M "$1" 2>&1 >/dev/null) | tail -n 1)
        if [ -z "$best" ] || [ "$kib" -lt "$best" ]; then best=$kib; fi
    done
    echo "$best"
}
q_pipe() { printf "sh -c 'printf q | TOVA_CODEPAGE=%s %s >/dev/null'" "$2" "$1"; }

set -- --command-name "850" "$(q_pipe "$tova" 850)" --command-name "ascii" "$(q_pipe "$tova" ascii)"
[ -n "$old" ] && set -- "$@" --command-name "old 850" "$(q_pipe "$old" 850)" \
    --command-name "old ascii" "$(q_pipe "$old" ascii)"
hyperfine --shell=none --warmup 10 --runs "$runs" --ignore-failure --style none --export-csv "$work/start.csv" "$@" \
    >/dev/null
# The median (steadier than the mean on a shared machine), then mean ± sd.
ms() { awk -F, -v c="$1" '$1 == c { printf "%.2f ms (%.2f ± %.2f)", $4 * 1000, $2 * 1000, $3 * 1000 }' "$work/start.csv"; }

m850=$(peak_rss "$tova" 850)
mascii=$(peak_rss "$tova" ascii)
met=$(awk -v a="$m850" -v b="$mascii" 'BEGIN { print (a <= 1.10 * b) ? "yes" : "**no**" }')
ratio=$(awk -v a="$m850" -v b="$mascii" 'BEGIN { printf "%.2f", a / b }')
old_rss=""
old_time=""
if [ -n "$old" ]; then
    old_rss="; the old build: 850 $(peak_rss "$old" 850) KiB, ascii $(peak_rss "$old" ascii) KiB"
    old_time="; the old build: 850 $(ms "old 850"), ascii $(ms "old ascii")"
fi
printf '| %s | %s | %s | %s | %s |\n' "peak RSS at start, code page 850 (empty folder)" "$m850 KiB" \
    "ascii $mascii KiB (850/ascii $ratio)$old_rss" "≤ 1.10 × ascii" "$met"
printf '| %s | %s | %s | %s | %s |\n' "start to quit, code page 850 (empty folder)" "$(ms 850)" \
    "ascii $(ms ascii)$old_time" "diagnostic" "—"
