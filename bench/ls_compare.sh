#!/bin/sh
# Times `ls -U` on the directories scan_bench scans, and runs scan_bench,
# so that both figures come from one run on one machine.
#   bench/ls_compare.sh [build-dir]     (default: build-hostfs beside this script)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build-hostfs"}
bench="$build/bench/scan_bench"
dirs="$build/scan-dirs"

# scan_bench makes the directories it needs on its first run.
"$bench" --benchmark_out="$build/scan_bench.json" --benchmark_out_format=json

for kind in S L; do
    for count in 1000 100000 1000000; do
        dir="$dirs/$kind$count"
        [ -d "$dir" ] || { echo "missing $dir" >&2; exit 1; }
        hyperfine --warmup 2 --min-runs 5 --style basic \
            --export-json "$build/ls_$kind$count.json" \
            --command-name "ls -U $kind$count" "ls -U '$dir' >/dev/null"
    done
done
