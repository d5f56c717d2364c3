#!/bin/sh
# Runs one DOS program under DOSBox, headless, and leaves what it wrote.
#
#   run_dosbox.sh [-l LABEL] [-k KEYS | -c] [-m MOUNT]... [-b COMMAND]...
#                 [-a COMMAND]... DRIVE_C RUN PROGRAM [ARGS...]
#
# DRIVE_C is mounted as C: (with the volume label LABEL when given) and is
# the current drive; PROGRAM's folder is D:, RUN/e is E:. With -m, the
# MOUNT lines (imgmount of disk images, say) take the place of that mount
# and DRIVE_C is not used; they must give C:. After the -b commands the
# program runs as
#     D:\PROGRAM ARGS <E:\KEYS.TXT >E:\OUT.TXT
# with KEYS (a file) as its input, empty without -k; with -c its input is
# the keyboard (DOSBox's console) instead. Nothing is written
# into DRIVE_C's parent, so that its stamp, which DOSBox shows for "..",
# stays as it was. Afterwards RUN/e/OUT.TXT holds the output and
# RUN/e/STATUS.TXT the exit status (0 to 9, 9 standing for 9 or more);
# the -a commands run after it.
# The script's own status is DOSBox's, 124 when it had to be stopped.
set -eu

label=
keys=
input='<E:\\KEYS.TXT '
before=
after=
mounts=
while getopts l:k:cb:a:m: opt; do
  case $opt in
    l) label=$OPTARG ;;
    k) keys=$OPTARG ;;
    c) input= ;;
    b) before="$before$OPTARG
" ;;
    a) after="$after$OPTARG
" ;;
    m) mounts="$mounts$OPTARG
" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ -n "$mounts" ]; then drive_c=$1; else drive_c=$(cd "$1" && pwd); fi
run=$2
mkdir -p "$run/e" "$run/home"
run=$(cd "$run" && pwd)
program=$3
shift 3
program_dir=$(cd "$(dirname "$program")" && pwd)
program_name=$(basename "$program")
dosbox=${DOSBOX:-dosbox}
seconds=${DOSBOX_TIMEOUT:-30}

rm -f "$run/e/OUT.TXT" "$run/e/STATUS.TXT" "$run/e"/LEVEL*.TXT
if [ -n "$keys" ]; then cp "$keys" "$run/e/KEYS.TXT"; else : >"$run/e/KEYS.TXT"; fi

mount_c="mount c \"$drive_c\""
[ -n "$label" ] && mount_c="$mount_c -label $label"
[ -n "$mounts" ] && mount_c=$mounts

# DOSBox opens the redirection of an IF line even when the condition fails,
# so each level goes to a file of its own: LEVELn.TXT has text when the
# exit status is n or more.
status_lines=
for n in 1 2 3 4 5 6 7 8 9; do
  status_lines="${status_lines}if errorlevel $n echo $n >E:\\LEVEL$n.TXT
"
done

cat >"$run/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
autolock=false
waitonerror=false
usescancodes=false
[dosbox]
machine=svga_s3
memsize=16
[render]
frameskip=0
[cpu]
core=auto
cputype=auto
cycles=${DOSBOX_CYCLES:-max}
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=true
ems=true
umb=true
keyboardlayout=none
[ipx]
ipx=false
[autoexec]
$mount_c
mount d "$program_dir"
mount e "$run/e"
c:
$before
d:\\$program_name $* $input>E:\\OUT.TXT
$status_lines
$after
exit
CONF

# DOSBox keeps its own configuration under HOME; give it one of its own.
# Stamps are shown in local time: UTC keeps them as the fixtures set them.
HOME="$run/home" TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 "$seconds" "$dosbox" -conf "$run/dosbox.conf" >"$run/dosbox.log" 2>&1 || exit $?

status=0
for n in 1 2 3 4 5 6 7 8 9; do
  if [ -s "$run/e/LEVEL$n.TXT" ]; then status=$n; fi
done
echo $status >"$run/e/STATUS.TXT"
