#!/bin/sh
# tools/deps waits while another package manager holds the package lock,
# for a bounded time, instead of failing at once. apt-get, dpkg-query and
# id are stand-ins on PATH: the packages all count as missing, the user as
# root, and apt-get fails for the lock the first times it is called.
#   deps_test.sh SOURCE_DIR
set -eu
top=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat > "$work/bin/id" <<'STUB'
#!/bin/sh
echo 0
STUB
# Fails for the lock while the count in $LOCKED_TRIES lasts; records each
# call's arguments.
cat > "$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >> "$WORK/calls"
left=$(cat "$WORK/locked")
if [ "$left" -gt 0 ]; then
  echo $((left - 1)) > "$WORK/locked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
STUB
chmod +x "$work/bin"/*

run_deps() {
  : > "$work/calls"
  echo "$1" > "$work/locked"
  status=0
  env PATH="$work/bin:$PATH" WORK="$work" TOVA_APT_LOCK_WAIT="$2" TOVA_APT_LOCK_POLL=0.1 \
    sh "$top/tools/deps" build > "$work/out" 2>&1 || status=$?
}

# Held for three tries: waited for, then the update and the install run.
run_deps 3 30
[ "$status" = 0 ] || { cat "$work/out" >&2; fail "tools/deps ended with $status while the lock was held three times"; }
[ "$(grep -c '^-o DPkg::Lock::Timeout=30 update' "$work/calls")" = 4 ] || fail "update not tried again: $(cat "$work/calls")"
grep -q '^-o DPkg::Lock::Timeout=30 install -y -q --no-install-recommends  *cmake' "$work/calls" ||
  fail "no install after the lock: $(cat "$work/calls")"
grep -q 'holds the lock; waiting' "$work/out" || fail "the wait was not said: $(cat "$work/out")"

# Held for good: the wait is bounded and apt-get's own refusal is shown.
run_deps 1000000 1
[ "$status" = 100 ] || fail "tools/deps ended with $status, not apt-get's 100, once the wait was over"
grep -q 'Could not get lock' "$work/out" || fail "apt-get's refusal was not shown: $(cat "$work/out")"
grep -q ' install ' "$work/calls" && fail "installed although the update never ran"
echo "deps lock wait ok"
