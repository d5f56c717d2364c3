#!/bin/sh
# The layer check on small trees: it passes downward includes and rejects
# upward, sideways and cross-stack ones, cycles, folders without a rank, and
# the machine's interface included below the core by other than a machine.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The project's own list of core folders, which every small tree carries.
layers=$(dirname "$check")/../src/core_layers.txt

# A tree holding the bottom header, the list of core folders and one file
# per argument pair: path, then the header it includes ("" for none).
make_tree() {
  rm -rf "$work/src"
  mkdir -p "$work/src/dos"
  : > "$work/src/dos/dos.h"
  cp "$layers" "$work/src/core_layers.txt"
  while [ $# -ge 2 ]; do
    mkdir -p "$work/src/$(dirname "$1")"
    if [ -n "$2" ]; then echo "#include \"$2\"" >> "$work/src/$1"; else : >> "$work/src/$1"; fi
    shift 2
  done
}

# expect STATUS TEXT NAME: runs the check on the tree and compares.
expect() {
  out=$("$check" "$work" 2>&1)
  status=$?
  if [ "$status" -ne "$1" ]; then
    echo "FAIL $3: status $status, wanted $1"; echo "$out"; failures=$((failures + 1))
  elif [ -n "$2" ] && ! printf '%s\n' "$out" | grep -qF -- "$2"; then
    echo "FAIL $3: no \"$2\" in:"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok   $3"
  fi
}

make_tree base/text.cpp dos/dos.h screen/grid.cpp base/text.h base/text.h "" \
  screen/grid.h "" screen/cell.cpp grid.h dos/posix/files.cpp host_fs/host_fs.h \
  host_fs/host_fs.h dos_vocabulary/dos_types.h dos_vocabulary/dos_types.h "" tovacmd/main.cpp host_fs/host_fs.h \
  dos/int21/files.cpp dos/dos.h
expect 0 "" "downward includes pass"

make_tree base/text.cpp screen/grid.h screen/grid.h ""
expect 1 "src/base/text.cpp: base (core 1) includes screen (core 3)" "an upward include fails"

make_tree base/text.cpp listing/entry.h listing/entry.h base/text.h base/text.h ""
expect 1 "base and listing include each other" "a cycle is named"

make_tree tovacmd/main.cpp dos/posix/console_output.h dos/posix/console_output.h ""
expect 1 "tovacmd (host 3) includes dos/posix (host 3)" "siblings do not include each other"

make_tree dos/posix/files.cpp listing/entry.h listing/entry.h ""
expect 1 "dos/posix (host 3) includes listing (core 2)" "the host does not include the core"

make_tree dos/int21/files.cpp base/text.h base/text.h ""
expect 1 "dos/int21 (int21 1) includes base (core 1)" "the int 21h layer includes only dos"

make_tree extra/thing.cpp ""
expect 1 "src/extra: no rank" "a folder without a rank fails"

make_tree host_fs/attrs.cpp dos/dos.h
expect 1 "src/host_fs/attrs.cpp: includes dos/dos.h" "the host library does not include the machine"

make_tree host_fs/attrs.cpp dos/dos_types.h dos/dos_types.h ""
expect 1 "src/host_fs/attrs.cpp: includes dos/dos_types.h" "the host library includes nothing of the machine's folder"

make_tree tovacmd/main.cpp dos_vocabulary/dos_types.h dos_vocabulary/dos_types.h "" dos/posix/files.cpp dos/dos.h
expect 0 "" "tovacmd takes the DOS words, the host machine the machine"

# The core's ranks follow the list: reversing two folders reverses the rule.
make_tree screen/grid.cpp base/text.h base/text.h ""
sed -i 's/^base$/SWAP/; s/^screen$/base/; s/^SWAP$/screen/' "$work/src/core_layers.txt"
expect 1 "src/screen/grid.cpp: screen (core 1) includes base (core 3)" "the core's order comes from its list"

make_tree screen/grid.cpp dos/dos.h
echo 'void f() { dos_write("x", 1); }' >> "$work/src/screen/grid.cpp"
expect 1 "src/screen/grid.cpp:2: writes with dos_write; the core writes through base" "only base writes"

make_tree base/text.cpp dos/dos.h screen/grid.cpp base/text.h base/text.h ""
echo 'void put_raw(const char* t) { dos_write(t, 1); }' >> "$work/src/base/text.cpp"
echo 'void f() { put_raw("x"); dos_write_error("x", 1); }' >> "$work/src/screen/grid.cpp"
expect 0 "" "base writes, the rest write through it"

make_tree base/text.cpp ""
rm "$work/src/core_layers.txt"
expect 1 "src/core_layers.txt: missing" "a tree without the list fails"

make_tree listing/scan.cpp ../startup/settings.h startup/settings.h ""
expect 1 "listing (core 2) includes startup (core 7)" "a relative name is followed"

make_tree screen/grid.h "" base/text.cpp ""
echo '#include <screen/grid.h>' >> "$work/src/base/text.cpp"
echo '#include <stdio.h>' >> "$work/src/base/text.cpp"
expect 1 "src/base/text.cpp: base (core 1) includes screen (core 3)" "an include in angle brackets counts too"

make_tree base/text.h "" screen/grid.cpp ""
echo '#include <base/text.h>' >> "$work/src/screen/grid.cpp"
echo '#include <string>' >> "$work/src/screen/grid.cpp"
expect 0 "" "a system header in angle brackets is not a folder of src"

[ "$failures" -eq 0 ]
