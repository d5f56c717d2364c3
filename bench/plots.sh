#!/bin/sh
# The benchmarks as pictures, each series measured beside the others with
# hyperfine in one run on one machine:
#   bench/plots/first_screen.png  the first screen against the folder's
#       size: tova, `ls -U` and `ls` with keys from a pipe and output to
#       /dev/null, as in run_all.sh; tova and nnn on a terminal, which nnn
#       needs (bench/on_terminal.cpp: a fresh pseudo-terminal of 80x25, the
#       key typed once, every byte read and dropped), the same for both;
#   bench/plots/copy.png  COPY of files of 4 KiB against their number:
#       tovacmd against `cp --preserve=timestamps`, into an empty folder.
# The figures are kept beside the pictures (first_screen.csv, copy.csv:
# series, size, mean and standard deviation in seconds), so that
#   bench/plots.sh [build-dir]     measures, keeps and draws (default build-dir: build-perf)
#   bench/plots.sh --draw          draws again from the kept figures
# Environment: TOVA_SCAN_DIRS, where the folders F<count> are made and kept
# (default: scan-dirs in the build directory); SIZES and COPY_COUNTS, the
# points; RUNS, the hyperfine runs of a point (default 20; 5 from 300,000
# entries and for 10,000 copies); JOBS, the build's jobs. Needs gnuplot (gnuplot-nox) besides what
# run_all.sh needs, and nnn for its series (left out, with a message,
# where it cannot be had); tools/deps bench installs them (as root).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
out="$here/plots"
mkdir -p "$out"

# One picture: $1 name, $2 the figures, $3 title, $4 x label, $5 y label,
# $6 the y unit's factor from seconds; each series a line with error bars.
draw() {
    name=$1 csv=$2 title=$3 xlabel=$4 ylabel=$5 factor=$6
    measured=$(sed -n 's/^# //p' "$csv" | head -n 1)
    plots=""
    n=0
    for series in $(awk -F, '!/^#/ { print $1 }' "$csv" | awk '!seen[$0]++' | tr ' ' '~'); do
        shown=$(echo "$series" | tr '~' ' ')
        data="< awk -F, -v s='$shown' '\$1 == s { print \$2, \$3 * $factor, \$4 * $factor }' '$csv'"
        n=$((n + 1))
        plots="$plots${plots:+, }\"$data\" using 1:2:3 with yerrorlines linestyle $n title '$shown'"
    done
    gnuplot <<EOF
set terminal pngcairo size 900,600 font "DejaVu Sans,11"
set output "$out/$name.png"
set title "$title\n$measured" noenhanced
# Dark, distinct colours; the series on a terminal dashed.
set style line 1 linecolor rgb "#1f4e9c" linewidth 2 pointtype 7
set style line 2 linecolor rgb "#2a8a2a" linewidth 2 pointtype 5
set style line 3 linecolor rgb "#b8860b" linewidth 2 pointtype 9
set style line 4 linecolor rgb "#1f4e9c" linewidth 2 pointtype 6 dashtype 2
set style line 5 linecolor rgb "#b22222" linewidth 2 pointtype 4 dashtype 2
set xlabel "$xlabel"
set ylabel "$ylabel"
set logscale xy
set format x "10^{%T}"
set grid xtics ytics mxtics mytics
set key top left box opaque width 2
set pointsize 1.2
plot $plots
EOF
    echo "plots.sh: $out/$name.png" >&2
}

draw_all() {
    draw first_screen "$out/first_screen.csv" "First screen against the folder's size" \
        "entries in the folder (8.3 names, empty files)" "time to the first screen and quit (ms)" 1000
    draw copy "$out/copy.csv" "COPY of files of 4 KiB into an empty folder" \
        "files copied (one command)" "time of the whole command (s)" 1
}

if [ "${1:-}" = "--draw" ]; then
    draw_all
    exit 0
fi

build=${1:-"$root/build-perf"}
mkdir -p "$build"
build=$(cd "$build" && pwd)
dirs=${TOVA_SCAN_DIRS:-"$build/scan-dirs"}
runs=${RUNS:-20}
sizes=${SIZES:-"1000 3000 10000 30000 100000 300000 1000000"}
copy_counts=${COPY_COUNTS:-"1 10 100 1000 10000"}
work="$build/plots-work"
rm -rf "$work"
mkdir -p "$work" "$dirs"

"$root/tools/deps" bench
echo "== building in $build (RelWithDebInfo)" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target tova tovacmd on_terminal >/dev/null
tova="$build/tova"
tovacmd="$build/tovacmd"

nnn=$(command -v nnn || true)
[ -n "$nnn" ] || echo "plots.sh: nnn is not installed (apt-get install nnn); its series is left out" >&2

# The commit measured, marked when the tree differs from it.
commit=$(git -C "$root" rev-parse --short=12 HEAD 2>/dev/null || echo unknown)
[ -z "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ] || commit="$commit+changes"
stamp="commit $commit, measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(uname -srm), $(nproc) CPUs, load $(cut -d' ' -f1 /proc/loadavg)"

# A folder of count empty files with 8.3 names, made once and kept.
make_folder() {
    dir="$dirs/F$1"
    [ -f "$dir/.complete" ] && return 0
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "F%07d.TXT\n", i }' | xargs touch)
    : >"$dir/.complete"
}

runs_for() { if [ "$1" -ge "$2" ]; then echo 5; else echo "$runs"; fi; }

# hyperfine's CSV (command,mean,stddev,...) as series,size,mean,stddev.
keep() { awk -F, -v size="$2" 'NR > 1 { print $1 "," size "," $2 "," $3 }' "$1"; }

# The first screen. Keys come from a pipe or are typed on the terminal;
# nnn keeps its settings in a home of its own.
mkdir -p "$work/home"
on_terminal() { printf "sh -c 'HOME=%s TERM=xterm %s q %s'" "$work/home" "$build/bench/on_terminal" "$1"; }
q_pipe() { printf "sh -c 'printf q | %s >/dev/null'" "$1"; }
echo "# $stamp" >"$work/first_screen.csv"
for size in $sizes; do
    echo "== first screen, $size entries" >&2
    make_folder "$size"
    set -- --command-name tova "$(q_pipe "$tova")" --command-name "ls -U" "$(q_pipe "ls -U")" \
        --command-name ls "$(q_pipe ls)" --command-name "tova (terminal)" "$(on_terminal "$tova")"
    [ -n "$nnn" ] && set -- "$@" --command-name "nnn (terminal)" "$(on_terminal "$nnn")"
    (cd "$dirs/F$size" && hyperfine --shell=none --warmup 2 --runs "$(runs_for "$size" 300000)" --ignore-failure \
        --style none --export-csv "$work/first_$size.csv" "$@" >/dev/null)
    keep "$work/first_$size.csv" "$size" >>"$work/first_screen.csv"
done

# COPY: each run into an empty folder, the emptying not timed.
echo "# $stamp" >"$work/copy.csv"
for count in $copy_counts; do
    echo "== COPY of $count files" >&2
    dir="$work/copy$count"
    mkdir -p "$dir/d"
    (cd "$dir" && awk -v n="$count" 'BEGIN { for (i = 1; i <= n; i++) printf "f%05d.txt\n", i }' |
        while read -r name; do head -c 4096 /dev/urandom >"$name"; done)
    printf '#!/bin/sh\ncd "%s" && TOVA_DRIVES="C=%s;D=%s/d" exec "%s" /c "copy *.TXT D:"\n' \
        "$dir" "$dir" "$dir" "$tovacmd" >"$work/copy$count.tovacmd"
    printf '#!/bin/sh\ncd "%s" && exec cp --preserve=timestamps ./*.txt d/\n' "$dir" >"$work/copy$count.cp"
    hyperfine --shell=none --warmup 1 --runs "$(runs_for "$count" 10000)" --style none \
        --prepare "sh -c 'rm -rf $dir/d && mkdir $dir/d'" --export-csv "$work/copy_$count.csv" \
        --command-name tovacmd "sh $work/copy$count.tovacmd" --command-name cp "sh $work/copy$count.cp" >/dev/null
    keep "$work/copy_$count.csv" "$count" >>"$work/copy.csv"
    rm -rf "$dir"
done

cp "$work/first_screen.csv" "$work/copy.csv" "$out/"
draw_all
