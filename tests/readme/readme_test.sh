#!/bin/sh
# Runs the shell blocks of the README, then of the pages of docs/, as a
# reader of a fresh clone would, in order, each with "q" on standard input
# (the key that quits Tova): as the user running the test and, when that is
# root, once more as nobody in a clone of its own. A block preceded by
# "<!-- illustration: why -->" is not run; "<!-- status N: why -->" says
# the block ends with status N; a block marked "<!-- after ./check: why -->"
# runs where ./check would have left its build folder: here a folder of the
# reader's own that holds the test lists of the tree the test runs from and
# links to its test programs, so that nothing is built again and nothing is
# written into that tree. A block marked "<!-- uninstall: why -->" runs
# last, once what the other blocks made is checked, and must take away the
# programs they installed.
#   readme_test.sh SOURCE_DIR TESTED_BUILD_DIR
set -eu
top=$1 tested=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v git >/dev/null && git -C "$top" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "not a git checkout: a fresh clone's files cannot be told apart" >&2; exit 77; }
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"

# The blocks, numbered, each with its mark ("" for a plain run).
awk -v dir="$work" '
  /^<!-- (illustration|status [0-9]+|after \.\/check|uninstall)/ { mark = $2 == "status" ? "status " $3 : $2; sub(/:$/, "", mark); next }
  /^```sh$/ { n++; file = dir "/block" n ".sh"; printf "%s\n", mark > (dir "/block" n ".mark"); inside = 1; mark = ""; next }
  /^```/ && inside { inside = 0; close(file); next }
  inside { print > file; next }
  /[^ ]/ { mark = "" }
' "$top/README.md" "$top"/docs/*.md
blocks=$(ls "$work" | grep -c '^block[0-9]*\.sh$' || true)
[ "$blocks" -gt 0 ] || fail "no shell blocks found in README.md"
grep -qx uninstall "$work"/block*.mark || fail "README.md has no uninstall block"
printf 'q' > "$work/keys"

# A fresh clone: the tracked files as they stand in the working tree.
make_clone() {
  mkdir -p "$1"
  (cd "$top" && git ls-files -z --cached --others --exclude-standard --deduplicate |
     xargs -0 sh -c 'for f do [ -e "$f" ] && printf "%s\0" "$f"; done; :' sh | xargs -0 cp -p --parents -t "$1")
}

# The test lists of the tested tree and links to its programs, as ./check
# leaves build-check.
make_check_tree() {
  (cd "$tested" && find . -name CTestTestfile.cmake) | while IFS= read -r f; do
    mkdir -p "$1/${f%/*}"
    cp "$tested/$f" "$1/$f"
  done
  for program in "$tested"/tests/*; do
    if [ -f "$program" ] && [ -x "$program" ]; then ln -s "$program" "$1/tests/"; fi
  done
}

# run_block N STATUS: block N, which must end with STATUS, as $user in
# $clone with $home.
run_block() {
  first=$(head -n 1 "$work/block$1.sh")
  echo "block $1${user:+ as $user}: $first"
  status=0
  if [ -n "$user" ]; then
    (cd "$clone" && setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
       env -i PATH="$PATH" HOME="$home" LC_ALL=C.UTF-8 TERM=dumb sh -eu "$work/block$1.sh" \
       < "$work/keys" > "$work/out" 2>&1) || status=$?
  else
    (cd "$clone" && env HOME="$home" TERM=dumb sh -eu "$work/block$1.sh" < "$work/keys" > "$work/out" 2>&1) ||
      status=$?
  fi
  if [ "$status" != "$2" ]; then
    tail -n 30 "$work/out" >&2
    fail "block $1${user:+ as $user} ended with status $status, not $2: $first"
  fi
  # The first ./run in a fresh clone builds, and shows how far it is.
  if [ -z "$run_seen" ] && grep -q '\./run' "$work/block$1.sh"; then
    run_seen=yes
    grep -q '^\[ *[0-9]*%\]' "$work/out" || fail "block $1${user:+ as $user}: ./run showed no build progress"
  fi
}

# run_blocks CLONE HOME USER: every block in order, as USER ("" for the
# caller), in CLONE; the uninstall blocks last.
run_blocks() {
  clone=$1 home=$2 user=$3
  run_seen=""
  i=1
  while [ "$i" -le "$blocks" ]; do
    mark=$(cat "$work/block$i.mark")
    first=$(head -n 1 "$work/block$i.sh")
    want=0
    case $mark in
      illustration) echo "block $i (an illustration, not run): $first"; i=$((i + 1)); continue ;;
      uninstall) i=$((i + 1)); continue ;;
      "status "*) want=${mark#status } ;;
      after) [ -d "$clone/build-check" ] || fail "no build-check in $clone" ;;
    esac
    run_block "$i" "$want"
    i=$((i + 1))
  done
  # What the blocks promise to have made.
  for made in build/tova build/tovacmd build/TOVA.COM "$home/.local/bin/tova" "$home/.local/bin/tovacmd"; do
    case $made in /*) path=$made ;; *) path=$clone/$made ;; esac
    [ -x "$path" ] || [ -f "$path" ] || fail "${user:-the caller}: $made was not made"
  done
  ls "$clone"/build/tova_*.deb >/dev/null 2>&1 || fail "${user:-the caller}: no Debian package in build/"
  i=1
  while [ "$i" -le "$blocks" ]; do
    [ "$(cat "$work/block$i.mark")" = uninstall ] && run_block "$i" 0
    i=$((i + 1))
  done
  for gone in bin/tova bin/tovacmd share/man/man1/tova.1.gz share/man/man1/tovacmd.1.gz share/doc/tova; do
    [ ! -e "$home/.local/$gone" ] || fail "${user:-the caller}: the uninstall block left ~/.local/$gone"
  done
}

make_clone "$work/clone"
make_check_tree "$work/clone/build-check"
mkdir -p "$work/home"
run_blocks "$work/clone" "$work/home" ""

if [ "$(id -u)" = 0 ]; then
  other=nobody
  id "$other" >/dev/null 2>&1 || { echo "no user $other to run the blocks as" >&2; exit 77; }
  make_clone "$work/other/clone"
  make_check_tree "$work/other/clone/build-check"
  mkdir -p "$work/other/home"
  chown -R "$other" "$work/other"
  chmod 755 "$work/other"
  run_blocks "$work/other/clone" "$work/other/home" "$other"
fi
echo "README blocks ok"
