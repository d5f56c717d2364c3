#!/bin/sh
# A text file as DOS reads it: code page 437 (a character it lacks becomes
# the nearest it has, or "?") and CR LF line ends.
#   freedos_text.sh IN OUT
set -eu
iconv -f UTF-8 -t CP437//TRANSLIT < "$1" | sed 's/\r*$/\r/' > "$2.part"
mv "$2.part" "$2"
