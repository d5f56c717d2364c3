#!/bin/sh
# The first screen of a folder of 10,000 entries on an NTFS volume through
# ntfs-3g (FUSE), where every extended attribute read is a call to the
# volume: tova against `ls -U`, with hyperfine. Each entry has a long name
# and a short name, as Windows makes them. Needs root, /dev/fuse, ntfs-3g
# and hyperfine; says so and exits 0 without a figure when one is missing.
#   bench/ntfs_first_screen.sh tova [results.md]
# Prints one table row (and appends it to results.md when given).
set -eu
tova=$1
results=${2:-}
count=10000
missing=""
[ "$(id -u)" -eq 0 ] || missing="root"
[ -w /dev/fuse ] || missing="$missing /dev/fuse"
for p in mkntfs ntfs-3g hyperfine /usr/bin/python3; do
    command -v "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "ntfs_first_screen.sh: skipped, missing:$missing" >&2
    exit 0
fi
work=$(mktemp -d)
trap 'umount "$work/mnt" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/mnt"
truncate -s 256M "$work/v.img"
mkntfs -F -Q "$work/v.img" >/dev/null 2>&1
ntfs-3g "$work/v.img" "$work/mnt"
/usr/bin/python3 - "$work/mnt/folder" "$count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.mkdir(folder)
for i in range(count):
    path = os.path.join(folder, "Quarterly report %05d.xlsx" % i)
    open(path, "w").close()
    os.setxattr(path, "system.ntfs_dos_name", ("Q%05d~1.XLS" % i).encode())
PY
# A fresh mount, so that nothing is cached from making the folder.
umount "$work/mnt"
ntfs-3g "$work/v.img" "$work/mnt"
csv="$work/first.csv"
(cd "$work/mnt/folder" && hyperfine --shell=none --warmup 3 --runs 30 --ignore-failure --style none \
    --export-csv "$csv" \
    --command-name tova "sh -c 'printf q | $tova >/dev/null'" \
    --command-name "ls -U" "sh -c 'printf q | ls -U >/dev/null'" >/dev/null)
shown=$(cd "$work/mnt/folder" && printf q | "$tova" | grep -c 'Q0000[0-9]~1' || true)
row=$(awk -F, -v shown="$shown" '
    $1 == "tova" { t = $2; text = sprintf("%.1f ± %.1f ms", $2 * 1000, $3 * 1000) }
    $1 == "ls -U" { l = $2; ref = sprintf("ls -U %.1f ± %.1f ms", $2 * 1000, $3 * 1000) }
    END { printf "| first screen, 10,000 entries on ntfs-3g, each with its short name | %s | %s; short names shown: %s | < 200 ms | %s |\n",
          text, ref, (shown > 0 ? "yes" : "**no**"), (t < 0.2 && shown > 0) ? "yes" : "**no**" }' "$csv")
echo "$row"
[ -z "$results" ] || echo "$row" >>"$results"
