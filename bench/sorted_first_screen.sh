#!/bin/sh
# The first screen of a folder of 1,000,000 entries, which tova lists in
# its own order (directories first, then by host name), beside `ls`
# sorting the same folder, `ls -U` reading it unsorted and a bare
# getdents64 loop (read_dir_only): hyperfine for the times, /usr/bin/time
# for the peak resident set of each.
#   bench/sorted_first_screen.sh [build-dir] [count]
# (default build-perf beside this script, 1000000). The folders are made
# once under $TOVA_SCAN_DIRS (default <build-dir>/scan-dirs), named and
# filled as scan_bench makes them: S<count> of 8.3 names, L<count> of long
# names of one alias family.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build-perf"}
count=${2:-1000000}
dirs=${TOVA_SCAN_DIRS:-"$build/scan-dirs"}
runs=${RUNS:-10}
for p in hyperfine /usr/bin/time python3; do
    command -v "$p" >/dev/null 2>&1 || { echo "sorted_first_screen: $p is missing; no figure" >&2; exit 0; }
done
if [ ! -x "$build/tova" ] || [ ! -x "$build/bench/read_dir_only" ]; then
    cmake -S "$here/.." -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j4 --target tova read_dir_only >/dev/null
fi
build=$(cd "$build" && pwd)
tova="$build/tova"
mkdir -p "$dirs"
dirs=$(cd "$dirs" && pwd)

make_folder() {
    [ -d "$dirs/$1" ] && return 0
    python3 - "$dirs/$1" "$2" "$3" <<'PY'
import os, sys
final, count, long_names = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"
work = final + ".making"
os.makedirs(work, exist_ok=True)
for i in range(count):
    name = "Report %07d.text" % i if long_names else "%08d" % i
    os.close(os.open(os.path.join(work, name), os.O_CREAT | os.O_WRONLY, 0o644))
os.rename(work, final)
PY
}

for kind in S L; do
    long=0
    [ "$kind" = L ] && long=1
    make_folder "$kind$count" "$count" "$long"
    dir="$dirs/$kind$count"
    echo "== $kind$count: $(cd "$dir" && ls -U | head -3 | tr '\n' ' ')..."
    (cd "$dir" && hyperfine --shell=none --warmup 2 --runs "$runs" --ignore-failure --style basic \
        --export-json "$build/sorted_first_screen_$kind$count.json" \
        --command-name "tova first screen" "sh -c 'printf q | $tova >/dev/null'" \
        --command-name "ls (sorted)" "sh -c 'ls >/dev/null'" \
        --command-name "ls -U" "sh -c 'ls -U >/dev/null'" \
        --command-name "getdents64 loop" "sh -c '$build/bench/read_dir_only .'")
    for what in "$tova" "ls" "ls -U"; do
        kib=$(cd "$dir" && printf q | /usr/bin/time -f %M $what 2>&1 >/dev/null | tail -1)
        echo "peak resident set, $what: $kib KiB"
    done
done
