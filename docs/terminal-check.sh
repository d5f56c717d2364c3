#!/bin/sh
# Asks terminals what they make of the cursor save and restore that tova's
# screen rests on: ESC[s / ESC[u, and DEC's ESC 7 / ESC 8 beside them.
# Each check moves the cursor, saves, moves away, restores and asks the
# terminal where its cursor is (ESC[6n).
#   docs/terminal-check.sh            runs the check in tmux, GNU screen
#                                     and xterm (under Xvfb), where present
#   docs/terminal-check.sh probe FILE the check itself, in the current
#                                     terminal; the answers go to FILE
set -eu

here=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

# The cursor position the terminal reports, as "line;column".
where() {
    printf '\033[6n' > /dev/tty
    reply=""
    while :; do
        c=$(dd bs=1 count=1 2> /dev/null < /dev/tty)
        [ -z "$c" ] && break
        [ "$c" = R ] && break
        reply="$reply$c"
    done
    printf '%s' "${reply#*[}"
}

probe() {
    out=$1
    old=$(stty -g < /dev/tty)
    stty raw -echo min 0 time 30 < /dev/tty
    printf '\033[2J\033[H' > /dev/tty
    # ESC[s at 3;5, away to 10;20, ESC[u.
    printf '\033[3;5H\033[s\033[10;20Haway\033[u' > /dev/tty
    csi=$(where)
    # ESC 7 at 5;7, away, ESC 8.
    printf '\033[5;7H\0337\033[12;20Haway\0338' > /dev/tty
    dec=$(where)
    # A second ESC[s replaces the first.
    printf '\033[7;5H\033[s\033[8;9H\033[s\033[15;1H\033[u' > /dev/tty
    again=$(where)
    # Relative moves after a restore, as tova makes them between cells.
    printf '\033[2;1H\033[s\033[H\033[42Cinfo\033[u\033[15C\033[1B' > /dev/tty
    moved=$(where)
    stty "$old" < /dev/tty
    {
        echo "ESC[s ESC[u: $csi (want 3;5)"
        echo "ESC7 ESC8: $dec (want 5;7)"
        echo "second ESC[s: $again (want 8;9)"
        echo "restore then moves: $moved (want 3;16)"
    } > "$out"
}

verdict() {
    name=$1
    file=$2
    if [ ! -s "$file" ]; then
        echo "$name: no answer"
        return
    fi
    sed "s/^/$name: /" "$file"
}

wait_for() {
    tries=0
    while [ ! -s "$1" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
}

if [ "${1:-}" = probe ]; then
    probe "$2"
    exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if command -v tmux > /dev/null; then
    tmux -L tova-check -f /dev/null new-session -d -x 80 -y 24 "sh '$here' probe '$scratch/tmux'; sleep 1"
    wait_for "$scratch/tmux"
    tmux -L tova-check kill-server 2> /dev/null || true
    verdict "tmux $(tmux -V | cut -d' ' -f2)" "$scratch/tmux"
fi

if command -v screen > /dev/null; then
    TERM=xterm screen -D -m -S tova-check sh "$here" probe "$scratch/screen" &
    wait_for "$scratch/screen"
    wait
    verdict "screen $(screen -v | awk '{print $3}')" "$scratch/screen"
fi

if command -v xterm > /dev/null && command -v Xvfb > /dev/null; then
    display=:97
    Xvfb $display -screen 0 1024x768x24 > /dev/null 2>&1 &
    xvfb=$!
    sleep 1
    DISPLAY=$display xterm -geometry 80x24 -e sh "$here" probe "$scratch/xterm" &
    xterm_pid=$!
    wait_for "$scratch/xterm"
    wait $xterm_pid 2> /dev/null || true
    kill $xvfb 2> /dev/null || true
    wait $xvfb 2> /dev/null || true
    verdict "xterm $(xterm -v | sed 's/.*(\([0-9]*\)).*/\1/')" "$scratch/xterm"
fi
