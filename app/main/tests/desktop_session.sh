#!/usr/bin/env bash
# The program on a desktop: its own X server (Xvfb on a free display) with a
# window manager (openbox), a fresh data folder, and the program driven through
# X input only (xdotool). A first start with the legend and the aspect palette
# above the main window; a place and a person recorded; a natal chart with its
# data windows above it; a planet clicked for its text window; the chart built
# anew after Colours with its data windows above it; the main menu reached from
# the chart; the natal report printed to PDF and read back; Help
# in its window; exit and a second start. Stacking is read from the window
# manager's _NET_CLIENT_LIST_STACKING. A screenshot of each step goes to the
# output folder. Exits 77 (skipped) when there is no Xvfb.
# Usage: desktop_session.sh PROGRAM OUTPUT_DIR
set -euo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v Xvfb > /dev/null; then
  echo "Xvfb is not installed: skipped"
  exit 77
fi
for tool in openbox xdotool xprop xwininfo xwd pdftotext python3; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
started=$SECONDS
xvfb="" wm="" app=""
stop() {  # stops a process this script started and reaps it
  if [ -n "$1" ] && kill -0 "$1" 2> /dev/null; then
    kill "$1" 2> /dev/null || true
    wait "$1" 2> /dev/null || true
  fi
}
cleanup() {
  stop "$app"
  stop "$wm"
  stop "$xvfb"
  rm -rf "$work"
}
trap cleanup EXIT
step=0
note() { echo "[$((SECONDS - started))s] $*"; }
fail() {
  echo "FAIL: $*" >&2
  shot failure || true
  [ -f "$work/veroz.log" ] && sed 's/^/veroz: /' "$work/veroz.log" >&2
  exit 1
}

# Polls a command until it succeeds; fails after the timeout (seconds).
wait_for() {
  local what=$1 timeout=$2
  shift 2
  local deadline=$((SECONDS + timeout))
  until "$@" > /dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

# The visible top-level window of exactly this title (an extended regex).
window() { xdotool search --onlyvisible --name "^($1)\$" 2> /dev/null | head -1; }
shown() { [ -n "$(window "$1")" ]; }
gone() { [ -z "$(window "$1")" ]; }
wait_window() {
  wait_for "the window \"$1\"" "${2:-10}" shown "$1"
  window "$1"
}

# The managed windows bottom to top, as decimal ids.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr ',' '\n' |
    while read -r id; do [ -n "$id" ] && printf '%d\n' "$id"; done
}
stack_names() {
  stacking | while read -r id; do printf '%s < ' "$(xdotool getwindowname "$id" 2> /dev/null)"; done
}
# True when window $2 is stacked above window $1.
is_above() {
  local low=-1 high=-1 i=0 id
  for id in $(stacking); do
    [ "$id" = "$1" ] && low=$i
    [ "$id" = "$2" ] && high=$i
    i=$((i + 1))
  done
  [ $low -ge 0 ] && [ $high -gt $low ]
}
expect_above() {
  is_above "$1" "$2" || fail "\"$(xdotool getwindowname "$2")\" is not above \"$(xdotool getwindowname "$1")\": $(stack_names)"
}
rebuilt() {
  local now
  now=$(window 'Chart Data')
  [ -n "$now" ] && [ "$now" != "$1" ]
}
rebuilt_chart() {
  local now
  now=$(window 'Radix:  Test, Anna')
  [ -n "$now" ] && [ "$now" != "$1" ]
}
active() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p' | xargs printf '%d\n'; }

# A screenshot: the screen, each window laid over it from the bottom up.
shot() {
  step=$((step + 1))
  local name
  name=$(printf '%02d-%s' "$step" "$1")
  xwd -root -silent > "$work/$name.root.xwd"
  local files=() id
  for id in $(stacking); do
    xwd -id "$id" -silent > "$work/$name.$id.xwd" 2> /dev/null && files+=("$work/$name.$id.xwd")
  done
  python3 "$here/xwdtopng.py" "$out/$name.png" "$work/$name.root.xwd" "${files[@]}"
  rm -f "$work/$name".*.xwd
}

# Left, top, right and bottom of a window's frame on the screen.
frame() {
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))"
}
overlap() {
  read -r l1 t1 r1 b1 <<< "$(frame "$1")"
  read -r l2 t2 r2 b2 <<< "$(frame "$2")"
  [ "$l1" -lt "$r2" ] && [ "$l2" -lt "$r1" ] && [ "$t1" -lt "$b2" ] && [ "$t2" -lt "$b1" ]
}

keys() { xdotool key --delay 30 "$@"; }
type_text() { xdotool type --delay 10 "$1"; }
focus() {
  xdotool windowactivate --sync "$1" > /dev/null 2>&1 || true
  wait_for "the focus on \"$(xdotool getwindowname "$1")\"" 5 test "$(active)" = "$1"
}

start_program() {
  QT_QPA_PLATFORM=xcb VEROZ_HOME="$work/home" "$program" > "$work/veroz.log" 2>&1 &
  app=$!
}
exit_program() {
  focus "$(window 'Vaduzadi 2\.0')"
  keys alt+f e
  local deadline=$((SECONDS + 10))
  while kill -0 "$app" 2> /dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end"
    sleep 0.05
  done
  wait "$app" || fail "the program ended with $?"
  app=""
}

# --- The X server and the window manager.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
wait_for "the X server" 10 test -s "$work/display"
export DISPLAY=":$(head -1 "$work/display")"
openbox > "$work/openbox.log" 2>&1 &
wm=$!
wait_for "the window manager" 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
note "X server $DISPLAY with openbox"

# --- First start: the legend and the aspect palette above the main window,
# also after a click on it.
start_program
main=$(wait_window 'Vaduzadi 2\.0' 20)
legend=$(wait_window Legend)
palette=$(wait_window Aspects)
wait_for "the legend above the main window" 5 is_above "$main" "$legend"
expect_above "$main" "$palette"
xdotool mousemove --window "$main" 700 500 click 1
wait_for "the focus on the main window" 5 test "$(active)" = "$main"
expect_above "$main" "$legend"
expect_above "$main" "$palette"
shot first-start
note "first start: $(stack_names)"

# --- A place, then a person born there.
focus "$main"
keys alt+r l
places=$(wait_window 'Record Places')
focus "$places"
type_text "Bern"
keys Tab && type_text "7" && keys Tab && type_text "26"
keys Tab Tab Tab && type_text "46" && keys Tab && type_text "57"
keys Tab Tab Tab && type_text "CH"
shot place
keys alt+s alt+o
wait_for "the place dialog to close" 10 gone 'Record Places'

keys alt+r p
persons=$(wait_window 'Record Persons')
focus "$persons"
# Tab goes from each field to the next.
type_text "Test, Anna" && keys Tab && type_text "Bern" && keys Tab && type_text "21.03.1990"
keys Tab && type_text "06.00"
shot person
keys alt+s alt+o
wait_for "the person dialog to close" 10 gone 'Record Persons'
note "place and person recorded"

# --- A natal chart, its data windows above it and beside each other.
keys alt+h n
choose=$(wait_window 'Natal Chart')
focus "$choose"
keys ctrl+a && type_text "Test, Anna" && keys Return
chart=$(wait_window 'Radix:  Test, Anna')
data=$(wait_window 'Chart Data')
aspects=$(wait_window 'Aspektarian')
wait_for "the data window above the chart" 5 is_above "$chart" "$data"
expect_above "$chart" "$aspects"
expect_above "$main" "$chart"
overlap "$data" "$aspects" && fail "the data window and the aspectarian cover each other"
shot natal-chart
note "natal chart: $(stack_names)"

# A click on the chart off the planets rebuilds its data windows, above it and
# without taking the focus from it.
focus "$chart"
xdotool mousemove --window "$chart" 5 5 click 1
wait_for "the rebuilt data window" 5 rebuilt "$data"
data=$(window 'Chart Data')
aspects=$(window 'Aspektarian')
wait_for "the rebuilt data window above the chart" 5 is_above "$chart" "$data"
expect_above "$chart" "$aspects"
[ "$(active)" = "$chart" ] || fail "the rebuilt data windows took the focus: $(xdotool getwindowname "$(active)")"

# --- A planet: the Sun of this birth stands some 19 degrees below the
# ascendant on the left; the points around it are tried, then the whole wheel.
planets='Sun|Moon|Mercury|Venus|Mars|Jupiter|Saturn|Uranus|Neptune|Pluto|Northern Node'
eval "$(xdotool getwindowgeometry --shell "$chart" | grep -E '^(WIDTH|HEIGHT)=')"
points=$(python3 - "$WIDTH" "$HEIGHT" << 'EOF2'
import math, sys
w, h = int(sys.argv[1]), int(sys.argv[2])
near = [(r, a) for r in (64, 61, 67, 58, 70) for a in range(190, 212, 2)]
wheel = [(r, a) for r in (64, 60, 68) for a in range(0, 360, 3)]
for r, a in near + wheel:
    radius = min(w, h) / 2 * r / 100
    print(int(w / 2 + radius * math.cos(math.radians(a))), int(h / 2 - radius * math.sin(math.radians(a))))
EOF2
)
found=""
while read -r px py; do
  xdotool mousemove --window "$chart" "$px" "$py" click 1
  if shown "$planets"; then found=$(window "$planets"); break; fi
done <<< "$points"
[ -n "$found" ] || fail "no planet answered a click"
text=$found
wait_for "the text window above the chart" 5 is_above "$chart" "$text"
overlap "$chart" "$text" && fail "the text window covers the chart"
shot planet-text
note "text window \"$(xdotool getwindowname "$text")\""
focus "$text"
keys Escape
wait_for "Escape to close the text window" 5 gone "$planets"

# --- Colours, OK: the chart is built anew, its data windows above it, and a
# click on it keeps them there.
focus "$main"
keys alt+o l
colours=$(wait_window 'Select Colors for Aspects and Planets')
focus "$colours"
keys alt+o
wait_for "the colours dialog to close" 10 gone 'Select Colors for Aspects and Planets'
wait_for "the rebuilt chart" 10 rebuilt_chart "$chart"
chart=$(window 'Radix:  Test, Anna')
data=$(wait_window 'Chart Data')
aspects=$(wait_window 'Aspektarian')
wait_for "the data window above the rebuilt chart" 5 is_above "$chart" "$data"
expect_above "$chart" "$aspects"
expect_above "$main" "$chart"
xdotool mousemove --window "$chart" 5 5 click 1
wait_for "the rebuilt data window" 5 rebuilt "$data"
wait_for "the data window above the chart after a click" 5 is_above "$chart" "$(window 'Chart Data')"
expect_above "$chart" "$(window 'Aspektarian')"
shot colours-rebuilt
note "colours: $(stack_names)"

# --- The main menu's letters from the chart window.
focus "$chart"
keys alt+h n
choose=$(wait_window 'Natal Chart')
shot menu-from-chart
keys Escape
wait_for "the natal chart dialog to close" 5 gone 'Natal Chart'

# --- The natal report printed to PDF and read back. The printer is the WIN.INI
# entry of the data folder.
pdf="$out/natal.pdf"
ini="$work/home/WIN.INI"
touch "$ini"
{ grep -v '^device=' "$ini" || true; } | sed "s|^\[windows\]\$|[windows]\ndevice=PDF file,PDF,$pdf|" > "$ini.new"
grep -q '^\[windows\]' "$ini.new" || printf '[windows]\ndevice=PDF file,PDF,%s\n' "$pdf" >> "$ini.new"
mv "$ini.new" "$ini"
focus "$chart"
keys alt+u p
print=$(wait_window 'Print Natal Chart')
focus "$print"
shot print-dialog
keys alt+o
wait_for "the report" 30 test -s "$pdf"
wait_for "the printing to end" 30 gone 'Printing \.\.\.'
pdftotext -layout "$pdf" "$work/natal.txt"
grep -q "Natal Chart *Anna Test" "$work/natal.txt" || fail "the report does not name the person"
note "report printed: $(grep -c . "$work/natal.txt") lines"

# --- Help in its own window.
focus "$main"
keys alt+i h
help=$(wait_window 'Vaduzadi 2\.0 Help.*')
shot help
focus "$help"
keys Escape
wait_for "Escape to close the help window" 5 gone 'Vaduzadi 2\.0 Help.*'

# --- Exit and a second start with the windows as they were left.
exit_program
grep -qi '^PlanetTable=on' "$work/home/Veroz.INI" || fail "the chart data switch was not kept"
note "exit"
start_program
main=$(wait_window 'Vaduzadi 2\.0' 20)
legend=$(wait_window Legend)
palette=$(wait_window Aspects)
wait_for "the legend above the main window" 5 is_above "$main" "$legend"
expect_above "$main" "$palette"
shot second-start
exit_program
grep -qi '^PlanetTable=on' "$work/home/Veroz.INI" || fail "a session without a chart turned the chart data switch off"
note "second start and exit: done in $((SECONDS - started)) s"
