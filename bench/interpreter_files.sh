#!/bin/sh
# The interpreter over many files, beside the programs that do the least
# the same work can cost, with hyperfine (and strace for the calls):
#   - system calls per copied file (strace -c -f), in the steady state: the
#     calls of COPY of 2,000 files less those of 1,000, over 1,000;
#   - COPY of 10,000 files of 4 KiB into an empty folder against
#     `cp --preserve=timestamps ... && sync -f DST` (within 3x);
#   - REN of 10,000 files against rename_loop, rename(2) of each file with
#     the folder read once (within 3x);
#   - the same COPY and REN of 20,000 files beside 10,000 (at most double);
#   - COPY of one 1 GiB file against `cp --preserve=timestamps`, and against
#     cp followed by `sync -f` (within 1.25x of cp).
# Every run starts from a folder synced to disk (hyperfine --prepare), so
# that no run pays for the one before.
#   bench/interpreter_files.sh BUILD-DIR [results.md]
# BUILD-DIR holds tovacmd and bench/rename_loop (run_all.sh builds them).
# Prints the table rows (and appends them to results.md when given). Needs
# hyperfine and strace; says so and exits 0 without figures when one is
# missing. INTERPRETER_RUNS sets the hyperfine runs (default 5);
# TOVACMD_BEFORE names an older tovacmd to time beside the COPY of 10,000
# files and of 1 GiB.
set -eu
build=$(cd "$1" && pwd)
results=${2:-}
runs=${INTERPRETER_RUNS:-5}
for p in hyperfine strace python3; do
    if ! command -v "$p" >/dev/null 2>&1; then
        echo "interpreter_files.sh: skipped, missing $p" >&2
        exit 0
    fi
done
tovacmd="$build/tovacmd"
rename_loop="$build/bench/rename_loop"
work="$build/interpreter-work"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

emit() {
    printf '| %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$5"
    [ -z "$results" ] || printf '| %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$5" >>"$results"
}
met() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "yes" : "**no**" }'; }
# Twice the files at most twice the time; where the reference itself takes
# more, the file system's own growth is said beside the verdict.
doubling() {
    awk -v a="$1" -v p="$2" 'BEGIN {
        if (a <= 2) print "yes"; else if (a <= p) print "**no**, within the reference'"'"'s own " p; else print "**no**" }'
}


# Folders of COUNT files of SIZE bytes named f00000.txt ...
make_files() {
    python3 - "$1" "$2" "$3" "$4" <<'PY'
import os, sys
folder, count, size, ext = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
os.makedirs(folder, exist_ok=True)
data = os.urandom(size)
for i in range(count):
    with open(os.path.join(folder, "f%05d.%s" % (i, ext)), "wb") as f:
        f.write(data)
PY
}

# A script per command, so that no quoting is shared with hyperfine; its
# path is one word (the work folder's path holds no blank).
script() {
    name=$1
    shift
    printf '#!/bin/sh\ncd "%s" || exit 1\n%s\n' "$work" "$*" >"$work/$name.sh"
    chmod +x "$work/$name.sh"
    echo "$work/$name.sh"
}
# tovacmd (or the program given second) on the command line, C: the work folder.
on_drives() { printf 'TOVA_DRIVES="C=%s" exec "%s" /c "%s" >/dev/null' "$work" "${2:-$tovacmd}" "$1"; }
# hyperfine's arguments for the older tovacmd running the same line, if any.
set_before() {
    if [ -n "${TOVACMD_BEFORE:-}" ]; then
        before_args="--command-name before $(script "before$1" "$(on_drives "$2" "$TOVACMD_BEFORE")")"
    else
        before_args=""
    fi
}
before_text() { [ -z "${TOVACMD_BEFORE:-}" ] || echo "; tovacmd before $(shown "$1" before)"; }

# hyperfine's mean of a command in a CSV, and its text.
mean() { awk -F, -v c="$2" '$1 == c { print $2 }' "$1"; }
shown() { awk -F, -v c="$2" '$1 == c { printf "%.3f ± %.3f s", $2, $3 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== interpreter over many files: making the folders" >&2
for count in 1000 2000 10000 20000; do
    make_files "$work/s$count" "$count" 4096 txt
    make_files "$work/r$count" "$count" 0 dat
done
head -c 1073741824 /dev/urandom >"$work/big.bin"

# 1. Calls per copied file.
echo "== system calls per copied file: strace -c -f" >&2
calls() {
    rm -rf "$work/d$1" && mkdir "$work/d$1"
    (cd "$work" && TOVA_DRIVES="C=$work" strace -c -f -o "$work/calls$1.txt" "$tovacmd" /c "copy S$1\\*.TXT D$1" \
        >/dev/null)
    # % time, seconds, usecs/call, calls, [errors,] syscall
    awk '$NF == "total" { print $4 }' "$work/calls$1.txt"
}
c1000=$(calls 1000)
c2000=$(calls 2000)
per_file=$(awk -v a="$c1000" -v b="$c2000" 'BEGIN { printf "%.1f", (b - a) / 1000 }')
top=$(awk 'NR > 2 && $NF != "total" && $1 !~ /^-/ { print $NF ":" $4 }' "$work/calls2000.txt" |
    sort -t: -k2 -rn | head -n 8 | tr '\n' ' ')
emit "system calls per copied file, steady state (COPY of 2,000 less 1,000 files, over 1,000)" "$per_file" \
    "1,000 files: $c1000 calls, 2,000 files: $c2000 calls; for 2,000: $top" "≤ 15" "$(met "$per_file" 15)"

# 2. COPY of many small files against cp and one sync of the folder.
copy_rows() {
    n=$1
    csv="$work/copy$n.csv"
    prepare="sh -c 'rm -rf $work/d$n && mkdir $work/d$n && sync -f $work'"
    # The older tovacmd only beside 10,000 files: it may take minutes.
    before_args=""
    [ "$n" -ne 10000 ] || set_before "copy$n" "copy S$n\\*.TXT D$n"
    # shellcheck disable=SC2086 # before_args is words on purpose
    hyperfine --shell=none --warmup 1 --runs "$runs" --style none --export-csv "$csv" --prepare "$prepare" \
        --command-name tovacmd "$(script "copy$n" "$(on_drives "copy S$n\\*.TXT D$n")")" \
        --command-name cp "$(script "cp$n" "cp --preserve=timestamps s$n/* d$n/ && sync -f d$n")" $before_args >/dev/null
}
echo "== COPY of 10,000 and 20,000 files of 4 KiB against cp && sync -f: hyperfine" >&2
copy_rows 10000
copy_rows 20000
t10=$(mean "$work/copy10000.csv" tovacmd)
c10=$(mean "$work/copy10000.csv" cp)
t20=$(mean "$work/copy20000.csv" tovacmd)
c20=$(mean "$work/copy20000.csv" cp)
r=$(ratio "$t10" "$c10")
emit "COPY of 10,000 files of 4 KiB into an empty folder" "$(shown "$work/copy10000.csv" tovacmd)" \
    "cp --preserve=timestamps && sync -f $(shown "$work/copy10000.csv" cp); tovacmd/cp $r$(before_text "$work/copy10000.csv")" \
    "≤ 3 × cp" "$(met "$r" 3)"
r=$(ratio "$t20" "$t10")
emit "COPY of 20,000 files beside 10,000" "$(shown "$work/copy20000.csv" tovacmd)" \
    "10,000 files $(shown "$work/copy10000.csv" tovacmd); 20,000/10,000 $r (cp: $(ratio "$c20" "$c10"))" \
    "≤ 2" "$(doubling "$r" "$(ratio "$c20" "$c10")")"

# 3. REN against rename(2) of each file.
ren_rows() {
    n=$1
    csv="$work/ren$n.csv"
    prepare="sh -c '$rename_loop $work/r$n .bak .dat && sync -f $work'"
    hyperfine --shell=none --warmup 1 --runs "$runs" --style none --export-csv "$csv" --prepare "$prepare" \
        --command-name tovacmd "$(script "ren$n" "$(on_drives "ren R$n\\*.DAT *.BAK")")" \
        --command-name rename_loop "$(script "loop$n" "exec $rename_loop r$n .dat .bak")" >/dev/null
}
echo "== REN of 10,000 and 20,000 files against a rename(2) loop: hyperfine" >&2
ren_rows 10000
ren_rows 20000
t10=$(mean "$work/ren10000.csv" tovacmd)
l10=$(mean "$work/ren10000.csv" rename_loop)
t20=$(mean "$work/ren20000.csv" tovacmd)
l20=$(mean "$work/ren20000.csv" rename_loop)
r=$(ratio "$t10" "$l10")
emit "REN of 10,000 files" "$(shown "$work/ren10000.csv" tovacmd)" \
    "rename_loop $(shown "$work/ren10000.csv" rename_loop); tovacmd/loop $r" "≤ 3 × loop" "$(met "$r" 3)"
r=$(ratio "$t20" "$t10")
emit "REN of 20,000 files beside 10,000" "$(shown "$work/ren20000.csv" tovacmd)" \
    "10,000 files $(shown "$work/ren10000.csv" tovacmd); 20,000/10,000 $r (loop: $(ratio "$l20" "$l10"))" \
    "≤ 2" "$(doubling "$r" "$(ratio "$l20" "$l10")")"

# 4. One big file: the new file synced once, cp not at all (and cp with a sync).
echo "== COPY of one 1 GiB file against cp: hyperfine" >&2
csv="$work/big.csv"
prepare="sh -c 'rm -rf $work/dbig && mkdir $work/dbig && sync -f $work'"
set_before big "copy BIG.BIN DBIG"
# shellcheck disable=SC2086 # before_args is words on purpose
hyperfine --shell=none --warmup 1 --runs "$runs" --style none --export-csv "$csv" --prepare "$prepare" $before_args \
    --command-name tovacmd "$(script big "$(on_drives "copy BIG.BIN DBIG")")" \
    --command-name cp "$(script bigcp "cp --preserve=timestamps big.bin dbig/")" \
    --command-name "cp && sync -f" "$(script bigcps "cp --preserve=timestamps big.bin dbig/ && sync -f dbig")" >/dev/null
r=$(ratio "$(mean "$csv" tovacmd)" "$(mean "$csv" cp)")
emit "COPY of one 1 GiB file" "$(shown "$csv" tovacmd)" \
    "cp $(shown "$csv" cp); cp && sync -f $(shown "$csv" "cp && sync -f"); tovacmd/cp $r$(before_text "$csv")" \
    "≤ 1.25 × cp" "$(met "$r" 1.25)"
