#!/bin/sh
# Every performance figure of tova in one run on one machine, each beside
# its reference point, printed as a table (and kept in the build directory
# as bench-results.md):
#   1. first screen in directories of 1,000 to 1,000,000 entries, tova
#      against `ls -U`, a program that only reads the directory
#      (read_dir_only) and one that also makes the two calls per listed
#      entry that tova cannot do without (read_dir_stat), side by side with
#      hyperfine; and their peak resident memory (/usr/bin/time -f %M);
#   2. write calls per key and bytes per cursor move (strace);
#   3. instructions per cursor move and per refresh cycle (callgrind), as
#      diagnostics, and the time a key takes (hyperfine);
#   4. peak resident memory after 100 and after 10,000 refresh cycles;
#   5. the size of TOVA.COM;
#   6. the interpreter over many files (interpreter_files.sh): system calls
#      per copied file, COPY and REN of 10,000 and 20,000 files against cp
#      with a sync and a rename(2) loop, COPY of one 1 GiB file against cp;
#   7. the first screen of 10,000 entries on an ntfs-3g volume;
#   9. a start of tova and of `tovacmd /c ver` in an empty subfolder of a
#      folder of 1,000,000 entries, and a batch of 10 files there, beside
#      the same in a folder of 2 (start_under_big.sh);
#   and the inner costs from Google Benchmark (scan_bench, listing_bench).
#
#   bench/run_all.sh [build-dir]       (default: build-perf beside bench/)
#
# Environment: TOVA_SCAN_DIRS, where the big directories are made and kept
# (default: scan-dirs in the build directory; the directories of
# build-hostfs/scan-dirs serve as well); RUNS, the hyperfine runs for the
# directories of 100,000 entries (default 40; five times as many for 1,000,
# 10 for 1,000,000).
# Needs cmake, g++, libbenchmark-dev, hyperfine, time, strace and valgrind;
# tools/deps bench installs them (as root) or names them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-"$root/build-perf"}
mkdir -p "$build"
build=$(cd "$build" && pwd)
dirs=${TOVA_SCAN_DIRS:-"$build/scan-dirs"}
runs=${RUNS:-40}
big_runs=10
export TOVA_SCAN_DIRS="$dirs"
mkdir -p "$dirs"
work="$build/bench-work"
rm -rf "$work"
mkdir -p "$work"
results="$build/bench-results.md"

"$root/tools/deps" bench

echo "== building in $build (RelWithDebInfo)" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tova tovacmd scan_bench listing_bench read_dir_only read_dir_stat \
    rename_loop tova_com >/dev/null
tova="$build/tova"
floor="$build/bench/read_dir_only"
stat_floor="$build/bench/read_dir_stat"

# Google Benchmark first: scan_bench makes the big directories, listing_bench
# the directory of 99 entries, when they are missing.
echo "== inner costs (Google Benchmark); the big directories are made on the first run" >&2
"$build/bench/scan_bench" --benchmark_out="$work/scan_bench.json" --benchmark_out_format=json >"$work/scan_bench.txt"
"$build/bench/listing_bench" --benchmark_out="$work/listing_bench.json" --benchmark_out_format=json >"$work/listing_bench.txt"
d99="$dirs/D99"

# Keys come from a pipe, output goes to /dev/null. Every command gets the
# same shell and the same pipe, so that they weigh on all alike; hyperfine
# then runs the shell itself (--shell=none) rather than subtracting an
# estimate of it.
q_pipe() { printf "sh -c 'printf q | %s >/dev/null'" "$1"; }

# Peak resident memory of a command with keys "q" from a pipe, in KiB.
# Address-space randomisation moves the resident set by up to 200 KiB from
# one run to the next; without it (setarch -R) the figure repeats exactly.
norandom=""
setarch -R true 2>/dev/null && norandom="setarch -R"
peak_rss() {
    (printf q | $norandom /usr/bin/time -f %M "$@" 2>&1 >/dev/null) | tail -n 1
}

row() { printf '| %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$5" >>"$results"; }
pass() { if [ "$1" -ne 0 ]; then echo yes; else echo "**no**"; fi; }

: >"$results"
{
    echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(uname -srm), $(nproc) CPUs;"
    echo "build: RelWithDebInfo (-O2 -g) in $(basename "$build"); tova $(du -k "$tova" | cut -f1) KiB."
    echo
    echo "| Figure | Tova | Reference | Target | Met |"
    echo "|---|---|---|---|---|"
} >>"$results"

# 1. The first screen.
echo "== first screen: hyperfine, tova against ls -U and read_dir_only" >&2
for kind in S L; do
    for count in 1000 100000 1000000; do
        dir="$dirs/$kind$count"
        [ -d "$dir" ] || { echo "run_all.sh: missing $dir" >&2; exit 1; }
        n=$runs
        # A first screen of 1,000 entries takes a few milliseconds, as long
        # as the scatter of process start: many more runs.
        [ "$count" -le 1000 ] && n=$((runs * 5))
        [ "$count" -ge 1000000 ] && n=$big_runs
        csv="$work/first_$kind$count.csv"
        (cd "$dir" && hyperfine --shell=none --warmup 3 --runs "$n" --ignore-failure --style none \
            --export-csv "$csv" \
            --command-name tova "$(q_pipe "$tova")" \
            --command-name "ls -U" "$(q_pipe "ls -U")" \
            --command-name read_dir_only "$(q_pipe "$floor")" \
            --command-name read_dir_stat "$(q_pipe "$stat_floor")" >/dev/null)
        # command,mean,stddev,median,user,system,min,max (seconds)
        ms() { awk -F, -v c="$1" '$1 == c { printf "%.2f ± %.2f ms", $2 * 1000, $3 * 1000 }' "$csv"; }
        mean() { awk -F, -v c="$1" '$1 == c { print $2 }' "$csv"; }
        t_tova=$(mean tova)
        t_ls=$(mean "ls -U")
        met=$(awk -v a="$t_tova" -v b="$t_ls" 'BEGIN { print (a <= b) ? 1 : 0 }')
        ratio=$(awk -v a="$t_tova" -v b="$t_ls" -v f="$(mean read_dir_only)" -v g="$(mean read_dir_stat)" \
            'BEGIN { printf "tova/ls %.2f; read_dir_only %.2f ms; read_dir_stat %.2f ms", a / b, f * 1000, g * 1000 }')
        kind_text="8.3 names"
        [ "$kind" = L ] && kind_text="long names, one alias family"
        row "first screen, $count entries ($kind_text)" "$(ms tova)" "ls -U $(ms "ls -U"); $ratio" \
            "≤ ls -U" "$(pass "$met")"
        m_tova=$(cd "$dir" && peak_rss "$tova")
        m_ls=$(cd "$dir" && peak_rss ls -U)
        m_floor=$(cd "$dir" && peak_rss "$floor")
        echo "$m_tova" >>"$work/rss_$kind"
        row "peak RSS, $count entries ($kind)" "$m_tova KiB" "ls -U $m_ls KiB; read_dir_only $m_floor KiB" \
            "< 4096 KiB" "$(pass "$([ "$m_tova" -lt 4096 ] && echo 1 || echo 0)")"
    done
    # Bounded: ten times the entries, no more memory (a family of long
    # names fills its room of 2 x 1296 names by 100,000 entries).
    sizes=$(paste -sd/ "$work/rss_$kind")
    growth=$(awk 'NR == 2 { a = $1 } NR == 3 { print $1 - a }' "$work/rss_$kind")
    row "peak RSS growth from 100,000 to 1,000,000 entries ($kind)" "$growth KiB" \
        "1,000 / 100,000 / 1,000,000 entries: $sizes KiB" "≤ 64 KiB" \
        "$(pass "$([ "$growth" -le 64 ] && echo 1 || echo 0)")"
done

# 2. One write per key, and the bytes of a cursor move. The listing of D99
# starts with "." and ".." and fills 19 rows and 4 cells; from entry 0 the
# keys are: four moves right in the row, a move right onto the next row,
# down, up, a move left back onto the row above, and one left in the row.
echo "== writes per key: strace" >&2
keys=666662844
trace="$work/writes.strace"
(cd "$d99" && printf '%sq' "$keys" | strace -qq -e trace=read,write -e signal=none -s 0 -o "$trace" "$tova" >/dev/null) || true
# A cell drawn with its information line: save, the line's colour, four
# fields after four absolute moves on line 1, restore, save, the cell's
# colour, the 12-character name, restore.
cell=$((3 + 7 + (8 + 4) + (8 + 15) + (8 + 8) + (8 + 8) + 3 + 3 + 7 + 12 + 3))
awk -v keys="$keys" -v cell="$cell" '
    /^read\(0,/ { reads++; next }
    /^write\(1,/ {
        n = $NF + 0
        if (reads == 0) { first = n; next }
        count[reads]++
        bytes[reads] += n
    }
    END {
        worst = 0
        for (k = 1; k <= reads; k++) if (count[k] != 1) worst = 1
        printf "%d %d %d", reads, worst, first
        for (k = 1; k <= length(keys); k++) printf " %d", bytes[k]
        printf "\n"
    }' "$trace" >"$work/writes.txt"
read -r reads bad first b1 b2 b3 b4 b5 b6 b7 b8 b9 <"$work/writes.txt"
row "write calls per key ($(printf %s "$keys" | wc -c) moves and q)" \
    "$([ "$bad" -eq 0 ] && echo 1 || echo "more than 1")" "first screen: one write of $first bytes" "1" \
    "$(pass "$([ "$bad" -eq 0 ] && echo 1 || echo 0)")"
step=5   # "\e[15C" or "\e[15D"
line=4   # "\e[1B" or "\e[1A"
wrap=$((4 * step + line))
bytes_row() {
    budget=$((2 * cell + $3))
    row "bytes of a cursor move: $1" "$2" "two cell draws ($cell each) and the move ($3)" "≤ $budget" \
        "$(pass "$([ "$2" -le "$budget" ] && echo 1 || echo 0)")"
}
bytes_row "right in the row" "$b1" "$step"
bytes_row "right onto the next row" "$b5" "$wrap"
bytes_row "down" "$b6" "$line"
bytes_row "up" "$b7" "$line"
bytes_row "left onto the row above" "$b8" "$wrap"
bytes_row "left in the row" "$b9" "$step"
# The same keys with standard output on a terminal: still one write a key,
# the same bytes.
printf '%sq' "$keys" >"$work/writes.keys"
(cd "$d99" && script -qfec "strace -qq -e trace=read,write -e signal=none -s 0 -o '$work/writes-terminal.strace' '$tova' < '$work/writes.keys'" /dev/null >/dev/null) || true
awk '/^read\(0,/ { reads++; next }
    /^write\(1,/ { if (reads > 0) count[reads]++; bytes += $NF }
    END { bad = 0; for (k = 1; k <= reads; k++) if (count[k] != 1) bad = 1; print bad }' \
    "$work/writes-terminal.strace" >"$work/writes-terminal.txt"
read -r bad_terminal <"$work/writes-terminal.txt"
row "write calls per key, output on a terminal" "$([ "$bad_terminal" -eq 0 ] && echo 1 || echo "more than 1")" "" "1" \
    "$(pass "$([ "$bad_terminal" -eq 0 ] && echo 1 || echo 0)")"

# 3. Instructions, from callgrind, on the real binary with keys from a pipe:
# the difference between runs with and without the work, divided by it.
echo "== instructions: callgrind" >&2
instructions() {
    (cd "$d99" && sh -c "$1" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tova" 2>&1 >/dev/null) |
        awk '/Collected :/ { print $NF }'
}
# 10,000 moves: across each row and back, down the first column and up.
moves=$(awk 'BEGIN {
    cycle = ""
    for (i = 0; i < 98; i++) cycle = cycle "6"
    for (i = 0; i < 98; i++) cycle = cycle "4"
    for (i = 0; i < 19; i++) cycle = cycle "2"
    for (i = 0; i < 19; i++) cycle = cycle "8"
    out = ""
    while (length(out) < 10000) out = out cycle
    print substr(out, 1, 10000)
}')
printf '%sq' "$moves" >"$work/moves.keys"
cycles() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "w\r"; printf "q" }' >"$work/cycles$1.keys"; }
for n in 10 100 110 10000; do cycles "$n"; done
i_quit=$(instructions "printf q")
i_moves=$(instructions "cat '$work/moves.keys'")
i_c10=$(instructions "cat '$work/cycles10.keys'")
i_c110=$(instructions "cat '$work/cycles110.keys'")
per_move=$(((i_moves - i_quit) / 10000))
per_cycle=$(((i_c110 - i_c10) / 100))
row "instructions per cursor move (10,000 moves, 99 entries)" "$per_move" "start and quit alone: $i_quit" "diagnostic" "—"
# The same moves with standard output on a terminal (script's), where the
# console keeps its shadow of the screen for painting it again.
instructions_on_terminal() {
    (cd "$d99" && script -qfec "valgrind --tool=callgrind --callgrind-out-file=/dev/null '$tova' < '$1'" /dev/null) |
        tr -d '\r' | awk '/Collected :/ { print $NF }'
}
printf q >"$work/quit.keys"
t_quit=$(instructions_on_terminal "$work/quit.keys")
t_moves=$(instructions_on_terminal "$work/moves.keys")
per_move_terminal=$(((t_moves - t_quit) / 10000))
row "instructions per cursor move, output on a terminal (the screen's shadow kept)" "$per_move_terminal" \
    "start and quit alone: $t_quit" "diagnostic" "—"
row "instructions per refresh cycle (w, Enter; 110 - 10 cycles)" "$per_cycle" "scan, order, grid, header of 99 entries" \
    "diagnostic" "—"

# 3a. The time a key takes, as a user waits for it: 10,000 moves against
# "q" alone, with output on a pipe and on a terminal (script's), where the
# shadow of the screen is kept too.
echo "== time per key: hyperfine" >&2
key_time() {
    # $1 label, $2 and $3 the commands for "q" alone and for the moves
    csv="$work/key_time_$4.csv"
    (cd "$d99" && hyperfine --shell=none --warmup 2 --runs 20 --ignore-failure --style none --export-csv "$csv" \
        --command-name quit "$2" --command-name moves "$3" >/dev/null)
    per_key=$(awk -F, '$1 == "quit" { q = $2 } $1 == "moves" { m = $2 } END { printf "%.1f", (m - q) / 10000 * 1e6 }' "$csv")
    spread=$(awk -F, '$1 == "moves" { m = sprintf("10,000 moves %.1f ± %.1f ms", $2 * 1000, $3 * 1000) }
        $1 == "quit" { q = sprintf("q alone %.1f ms", $2 * 1000) } END { print m "; " q }' "$csv")
    row "$1" "$per_key µs" "$spread" "≤ 1,000 µs" "$(pass "$(awk -v t="$per_key" 'BEGIN { print (t <= 1000) ? 1 : 0 }')")"
}
key_time "time per key (cursor moves, output on a pipe)" "sh -c '$tova < $work/quit.keys >/dev/null'" \
    "sh -c '$tova < $work/moves.keys >/dev/null'" pipe
key_time "time per key (cursor moves, output on a terminal)" "script -qfec '$tova < $work/quit.keys' /dev/null" \
    "script -qfec '$tova < $work/moves.keys' /dev/null" terminal

# 4. Memory over refresh cycles.
echo "== memory over refresh cycles" >&2
rss_cycles() { (cd "$d99" && $norandom /usr/bin/time -f %M "$tova" <"$work/cycles$1.keys" 2>&1 >/dev/null) | tail -n 1; }
r100=$(rss_cycles 100)
r10000=$(rss_cycles 10000)
growth=$((r10000 - r100))
row "peak RSS after 100 / 10,000 refresh cycles" "$r100 / $r10000 KiB" "growth $growth KiB" "≤ 64 KiB growth" \
    "$(pass "$([ "$growth" -le 64 ] && echo 1 || echo 0)")"

# 5. The DOS program.
com_size=$(cat "$build/TOVA.COM.size" 2>/dev/null || wc -c <"$build/TOVA.COM")
row "TOVA.COM size" "$com_size bytes" "the 16-bit DOS program" "< 32,768 bytes" \
    "$(pass "$([ "$com_size" -lt 32768 ] && echo 1 || echo 0)")"

# 5b. What the default code page costs at start, against ascii.
echo "== code page at start: 850 against ascii" >&2
"$here/code_page_start.sh" "$tova" >>"$results" 2>/dev/null

# 6. The interpreter over many files, each row beside the least the same
# work can cost (TOVACMD_BEFORE names an older tovacmd to time beside the
# COPY rows).
echo "== the interpreter over many files: strace and hyperfine" >&2
"$here/interpreter_files.sh" "$build" "$results"

# 7. The first screen on an NTFS volume (ntfs-3g), where each extended
# attribute read is a call through FUSE.
echo "== first screen on ntfs-3g: hyperfine" >&2
"$here/ntfs_first_screen.sh" "$tova" "$results"

# 9. A start in an empty subfolder of a folder of 1,000,000 entries, and a
# batch of 10 files there, beside the same in a folder of 2.
echo "== starts below a big folder: hyperfine" >&2
"$here/start_under_big.sh" "$build" 1000000 "$results"

# The inner costs.
{
    echo
    echo "Inner costs (Google Benchmark, wall time per iteration):"
    echo
    echo '```'
    grep -E '^(first_scan|refresh_listing|listing_order)' "$work/scan_bench.txt" "$work/listing_bench.txt" |
        sed 's/^[^:]*://'
    echo '```'
} >>"$results"

cat "$results"
