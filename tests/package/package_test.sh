#!/bin/sh
# Builds the Debian package from a build tree, unpacks it into a scratch
# root and runs the unpacked tova through one copy batch, so that the
# package is known to hold a working pair of programs that find each other.
# Checks first that a plain install puts the same files in the usual places,
# and last that lintian finds no error or warning in the package. Skipped
# (status 77) after the rest when LINTIAN is not given or man is missing.
#   package_test.sh CMAKE CPACK BUILD_DIR [LINTIAN]
set -eu
cmake=$1
cpack=$2
build=$3
lintian=${4:-}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tova-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$cmake" --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
for path in bin/tova bin/tovacmd share/man/man1/tova.1.gz share/man/man1/tovacmd.1.gz \
    share/doc/tova/copyright share/doc/tova/changelog.gz; do
    [ -f "$scratch/prefix/$path" ] || fail "cmake --install left out $path"
done

# Packaged into the scratch directory: the build tree stays as it is.
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
    {
        cat "$scratch/cpack.log" >&2
        find "$scratch/out" -name PreinstallOutput.log -exec tail -n 30 {} + >&2
        fail "cpack failed"
    }
set -- "$scratch"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one .deb, found: $*"
deb=$1

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tova ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture is '$(field Architecture)'"
[ -n "$(field Version)" ] || fail "no Version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
summary=$(printf '%s\n' "$description" | head -n 1)
[ -n "$summary" ] || fail "no Description summary"
[ "$(printf '%s\n' "$description" | wc -l)" -gt 1 ] || fail "Description has no long text"
# What dpkg-shlibdeps found the two programs linked against, each with a
# version.
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1; do
    printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//' |
        awk -v want="$library" '$1 == want && $2 == "(>=" && $3 ~ /^[0-9][^)]*\)$/ { found = 1 } END { exit !found }' ||
        fail "Depends '$depends' lacks a versioned $library"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/tova ./usr/bin/tovacmd \
    ./usr/share/man/man1/tova.1.gz ./usr/share/man/man1/tovacmd.1.gz \
    ./usr/share/doc/tova/copyright ./usr/share/doc/tova/changelog.gz; do
    printf '%s\n' "$contents" | grep -qx "$path" || fail "$path is not in the package"
done

root=$scratch/root
dpkg -x "$deb" "$root"
for program in tova tovacmd; do
    [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
done
# What could not be checked here; the test is skipped at the end for it.
unchecked=""
if command -v man > /dev/null; then
    for page in tova tovacmd; do
        warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 > /dev/null)
        [ -z "$warnings" ] || fail "$page.1: $warnings"
    done
else
    unchecked="the man pages (man not found)"
fi

# One batch in a directory that lists ., .., SUB and A.TXT: three moves to
# A.TXT, Enter selects it, "c" with the parameter "sub", any key runs the
# line, any key closes the batch, "q" quits. COMSPEC is unset, so only the
# tovacmd beside the tova in BIN_DIR can make the copy.
#   copy_batch NAME BIN_DIR
copy_batch() {
    name=$1
    tova=$2/tova
    work=$scratch/work-$name
    mkdir -p "$work/sub"
    printf 'packaged copy\r\n' > "$work/a.txt"
    touch -d '2021-03-04 05:06:08' "$work/a.txt"
    status=0
    (cd "$work" &&
        printf '666\rcsub\ryxq' |
        env -u COMSPEC -u TOVA_DRIVES -u TOVA_CURDIRS PATH=/usr/bin:/bin \
            timeout 60 "$tova" > "$scratch/screen-$name" 2> "$scratch/errors-$name") || status=$?
    screen=$scratch/screen-$name
    [ "$status" -eq 1 ] || { cat "$scratch/errors-$name" >&2; fail "$name: tova ended with status $status, not 1"; }
    [ -f "$work/sub/a.txt" ] || fail "$name: nothing was copied; tova wrote: $(tr -d '\033' < "$screen" | tail -c 600)"
    cmp -s "$work/a.txt" "$work/sub/a.txt" || fail "$name: the copy differs from its source"
    [ "$(stat -c %Y "$work/sub/a.txt")" = "$(stat -c %Y "$work/a.txt")" ] || fail "$name: the copy lost its stamp"
    grep -aq 'copy   A.TXT  sub' "$screen" || fail "$name: the composed line was not shown"
    grep -aq '1 file(s) copied' "$screen" || fail "$name: tovacmd did not report the copy"
    if grep -aq "Can't find COMMAND.COM" "$screen"; then fail "$name: tova did not find tovacmd"; fi
    [ ! -s "$scratch/errors-$name" ] || fail "$name: tova wrote errors: $(cat "$scratch/errors-$name")"
}

copy_batch package "$root/usr/bin"
copy_batch install "$scratch/prefix/bin"

if [ -n "$lintian" ]; then
    "$lintian" "$deb" > "$scratch/lintian.log" 2>&1 || true
    if grep -q '^[EW]:' "$scratch/lintian.log"; then
        cat "$scratch/lintian.log" >&2
        fail "lintian reports errors or warnings"
    fi
    grep -q '^tova: ' "$root/usr/share/lintian/overrides/tova" || fail "no lintian override in the package"
else
    unchecked="${unchecked:+$unchecked, }the package by lintian (lintian not found)"
fi
if [ -n "$unchecked" ]; then
    echo "SKIPPED: not checked: $unchecked (tools/deps test installs what is missing)" >&2
    exit 77
fi
echo "ok: $(basename "$deb"), Depends: $depends"
