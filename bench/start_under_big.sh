#!/bin/sh
# A start in a small folder whose parent holds a great many entries, beside
# the same start in a folder of the same depth whose parent holds two, in
# one run (hyperfine):
#   - tova to its first screen and `q`, in an empty folder;
#   - `tovacmd /c ver` in the same empty folder;
#   - a batch of 10 files (`t`, type, with no questions) run by tova, each
#     line a new interpreter.
# The subfolders have 8.3 names, so that their DOS names need no read of
# the big parent: the targets are the start within 3x, the batch within
# 2x of the peer.
#   bench/start_under_big.sh [build-dir] [count] [results.md]
# (default build-perf beside this script, 1000000). The folders are made
# once under $TOVA_SCAN_DIRS (default <build-dir>/scan-dirs): B<count>
# holds count long names ("Report 0000001.text") and the subfolders empty
# and batch; P<count> holds only those two. RUNS sets the hyperfine runs
# (default 20); TOVA_BEFORE names a build folder of an older tova and
# tovacmd, timed beside in the same run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build-perf"}
count=${2:-1000000}
results=${3:-}
runs=${RUNS:-20}
for p in hyperfine python3; do
    command -v "$p" >/dev/null 2>&1 || { echo "start_under_big: $p is missing; no figure" >&2; exit 0; }
done
if [ ! -x "$build/tova" ] || [ ! -x "$build/tovacmd" ]; then
    cmake -S "$here/.." -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j4 --target tova tovacmd >/dev/null
fi
build=$(cd "$build" && pwd)
dirs=${TOVA_SCAN_DIRS:-"$build/scan-dirs"}
mkdir -p "$dirs"
dirs=$(cd "$dirs" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The big parent is made under another name and renamed when whole.
python3 - "$dirs" "$count" <<'PY'
import os, sys
dirs, count = sys.argv[1], int(sys.argv[2])
for name, entries in (("B%d" % count, count), ("P%d" % count, 0)):
    final = os.path.join(dirs, name)
    if os.path.isdir(final):
        continue
    making = final + ".making"
    os.makedirs(os.path.join(making, "empty"), exist_ok=True)
    os.makedirs(os.path.join(making, "batch"), exist_ok=True)
    for i in range(10):
        with open(os.path.join(making, "batch", "f%d.txt" % i), "w") as f:
            f.write("file %d\n" % i)
    for i in range(entries):
        os.close(os.open(os.path.join(making, "Report %07d.text" % i), os.O_CREAT | os.O_WRONLY, 0o644))
    os.rename(making, final)
PY
big="$dirs/B$count"
peer="$dirs/P$count"

# Past "." and "..", Enter on each of the 10 files, `t` with no parameter,
# `g` for no more questions, a key after the batch, `q`.
printf '66\r\r\r\r\r\r\r\r\r\rt\ng q' >"$work/batch.keys"
# tova ends with status 1 at `q`, so hyperfine is told to ignore it; the
# batch is seen to type every file once before it is timed.
for folder in "$big" "$peer"; do
    typed=$(cd "$folder/batch" && "$build/tova" <"$work/batch.keys" | tr -d '\033' | grep -o 'file [0-9]' | sort -u | wc -l)
    [ "$typed" -eq 10 ] || { echo "start_under_big: the batch typed $typed files of 10 in $folder" >&2; exit 1; }
done

emit() {
    printf '| %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$5"
    [ -z "$results" ] || printf '| %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$5" >>"$results"
}

# measure NAME TARGET-RATIO COMMAND-TEMPLATE: the template's %D is the
# folder, %T the tova and %C the tovacmd timed.
measure() {
    name=$1 target=$2 template=$3
    set --
    for build_dir in "$build" ${TOVA_BEFORE:+"$TOVA_BEFORE"}; do
        label=now
        [ "$build_dir" = "$build" ] || label=before
        for where in big peer; do
            folder=$big
            [ "$where" = peer ] && folder=$peer
            sub=empty
            case "$name" in *batch*) sub="batch" ;; esac
            command=$(printf '%s' "$template" | sed -e "s|%D|$folder/$sub|g" -e "s|%T|$build_dir/tova|g" \
                -e "s|%C|$build_dir/tovacmd|g" -e "s|%K|$work/batch.keys|g")
            set -- "$@" --command-name "$label $where" "sh -c '$command'"
        done
    done
    csv="$work/$(echo "$name" | tr -c 'a-z0-9\n' _).csv"
    hyperfine --shell=none --warmup 2 --runs "$runs" --ignore-failure --style none --export-csv "$csv" "$@" >/dev/null 2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; exit 1; }
    ms() { awk -F, -v c="$1" '$1 == c { printf "%.2f ± %.2f ms", $2 * 1000, $3 * 1000 }' "$csv"; }
    ratio() { awk -F, -v a="$1" -v b="$2" '$1 == a { x = $2 } $1 == b { y = $2 } END { printf "%.2f", x / y }' "$csv"; }
    now=$(ratio "now big" "now peer")
    before=""
    [ -z "${TOVA_BEFORE:-}" ] || before="; before: $(ms "before big") against $(ms "before peer") ($(ratio "before big" "before peer")x)"
    verdict=$(awk -v r="$now" -v t="$target" 'BEGIN { print (r <= t) ? "met" : "**not met**" }')
    emit "$name, subfolder of $count entries" "$(ms "now big") (${now}x)" "the same in a folder of 2: $(ms "now peer")$before" \
        "≤ ${target}x: $verdict" "\`bench/start_under_big.sh\` ($runs runs)"
}

measure "tova first screen and q" 3 'cd %D && printf q | %T >/dev/null'
measure "tovacmd /c ver" 3 'cd %D && %C /c ver >/dev/null'
measure "tova batch of 10 files (t)" 2 'cd %D && %T <%K >/dev/null'
