#!/usr/bin/env bash
# Pictures for the README and the help book. Starts the real program under
# Xvfb with a window manager and the Russian locale, drives it with xdotool to
# its main states and writes them into docs/:
#   docs/error-list.png   the error list after a scan, with the closing message
#   docs/progress.png     the progress dialog in the middle of a scan
#   docs/error-detail.png the detail dialog of a listed error
#   docs/dictionary.png   the dictionary editor with a title tip over a long kind
# and, as a first run shows them (the starter dictionary, the sample export):
#   docs/starter-dictionary.png the dictionary editor with the starter dictionary
#   docs/sample-list.png   the sample's errors, with the closing message
#   docs/sample-error.png  the detail dialog of the sample's first error
# A state that does not show is reported; the script then ends with status 1
# after writing the others.
set -euo pipefail
cd "$(dirname "$0")/.."

# The files the program is shown with live here, so that its captions show
# the same paths on every run.
shots=/tmp/tovlin-shots

if [ "${1:-}" != "--inside" ]; then
  source scripts/lib.sh
  ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_TEST_PACKAGES[@]}" "${SHOT_PACKAGES[@]}"
  ensure_locale ru_RU.UTF-8
  build=build/release
  configure_build release
  cmake --build "$build" -j "$JOBS" --target tovlin tovlin_help tovlin-make-export >/dev/null

  rm -rf "$shots"
  mkdir -p "$shots/bin" "$shots/first" "$shots/home"
  trap 'rm -rf "$shots"' EXIT
  # A copy of the program in a folder of its own: dict.dat lives beside it.
  cp "$build/tovlin" "$build/tovlin.htb" "$shots/bin/"
  # A copy as a first run finds it: the starter dictionary and the sample.
  cp "$build/tovlin" "$build/tovlin.htb" res/starter/dict.dat "$shots/first/"
  cp examples/sample.txt "$shots/sample.txt"
  # A realistic export for the list and the detail dialog, and its dictionary
  # beside the program: the synthetic one, after two kinds long enough to be
  # cut off in the editor's list, where the title tip then shows them whole.
  "$build/harness/tovlin-make-export" "$shots/выгрузка.txt" 2 --dict "$shots/bin/dict.dat" \
    --dict-kind 'ПОСТАНОВЛЕНИЕ ПРЕЗИДИУМА ВЕРХОВНОГО СОВЕТА РОССИЙСКОЙ ФЕДЕРАЦИИ' \
    --dict-kind 'ИНФОРМАЦИОННОЕ ПИСЬМО ПРЕЗИДИУМА ВЫСШЕГО АРБИТРАЖНОГО СУДА' >/dev/null
  # A long export of small records for the progress dialog, the sample 1024
  # times over, 400 times: the scan of it lasts a few seconds.
  cp examples/sample.txt "$shots/sample-1024.txt"
  for _ in $(seq 10); do
    cat "$shots/sample-1024.txt" "$shots/sample-1024.txt" >"$shots/sample-next.txt"
    mv "$shots/sample-next.txt" "$shots/sample-1024.txt"
  done
  for _ in $(seq 400); do cat "$shots/sample-1024.txt"; done >"$shots/большая выгрузка.txt"
  rm "$shots/sample-1024.txt"
  mkdir -p docs
  status=0
  # A screen a little lower than the tests', as the pictures were first taken.
  XVFB_SCREEN=1280x960x24
  in_xvfb bash "$0" --inside || status=$?
  exit "$status"
fi

# --- inside Xvfb ---
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE=
export HOME="$shots/home" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
source scripts/lib.sh
start_openbox "$shots" || { echo "screenshots: openbox did not take the display" >&2; exit 1; }
program="$shots/bin/tovlin"
missing=()
pid=

log() { echo "screenshots: $*" >&2; }

# wait_window PATTERN [SECONDS]: the id of the visible window whose title
# matches PATTERN (an extended regular expression), once there is one; fails
# after SECONDS (default 10). The title is the one the window manager shows
# (_NET_WM_NAME): the older WM_NAME may still hold a dialog's first caption.
wait_window() {
  local until=$((SECONDS + ${2:-10})) id= w
  while [ "$SECONDS" -lt "$until" ]; do
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      xdotool getwindowname "$w" 2>/dev/null | grep -qE "$1" && id=$w
    done
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# origin ID: "X Y" of the window's own area (without the window manager's
# frame) on the screen.
origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}'
}

# frame ID: "X Y W H" of the window with its window manager frame: the
# window's ancestor just below the root.
frame() {
  local id=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/{print $4}')
  while parent=$(xwininfo -tree -id "$id" | awk '/Parent window id:/{print $4}') && [ "$parent" != "$root" ]; do
    id=$parent
  done
  xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^  Width/{w=$NF} /^  Height/{h=$NF} END{print x, y, w, h}'
}

# shot NAME ID...: writes docs/NAME.png, the part of the screen that holds the
# frames of the given windows, with a small margin.
shot() {
  local name=$1 x0=100000 y0=100000 x1=0 y1=0 x y w h
  shift
  for id in "$@"; do
    read -r x y w h < <(frame "$id")
    [ "$x" -lt "$x0" ] && x0=$x
    [ "$y" -lt "$y0" ] && y0=$y
    [ $((x + w)) -gt "$x1" ] && x1=$((x + w))
    [ $((y + h)) -gt "$y1" ] && y1=$((y + h))
  done
  x0=$((x0 > 8 ? x0 - 8 : 0)); y0=$((y0 > 8 ? y0 - 8 : 0))
  import -window root -crop "$((x1 - x0 + 8))x$((y1 - y0 + 8))+$x0+$y0" +repage "docs/$name.png"
  log "docs/$name.png"
}

# start [PROGRAM]: starts the program (default $program) and waits for its
# main window, placed near the top left of the screen.
start() {
  "${1:-$program}" >/dev/null 2>&1 &
  pid=$!
  main=$(wait_window '^Tovlin$') || { log "the main window did not show"; exit 1; }
  xdotool windowmove --sync "$main" 30 50
  sleep 0.3
}

# open FILE: File > Open (Ctrl+O) with FILE typed into the file dialog.
open() {
  xdotool windowactivate --sync "$main" key ctrl+o
  local dialog
  dialog=$(wait_window '^Открытие$') || { log "the file dialog did not show"; exit 1; }
  sleep 0.5
  # A "/" opens the dialog's location field.
  xdotool windowactivate --sync "$dialog" type --delay 80 "$1"
  sleep 0.3
  xdotool key Return
  # The scan has begun once the caption names the file.
  main=$(wait_window "^Tovlin - $1\$") || { log "no scan of $1"; exit 1; }
}

# center ID: moves a message box over the middle of the main window.
center() {
  local mx my mw mh bx by bw bh
  read -r mx my mw mh < <(frame "$main")
  read -r bx by bw bh < <(frame "$1")
  xdotool windowmove --sync "$1" $((mx + (mw - bw) / 2)) $((my + (mh - bh) / 2))
  sleep 0.2
}

stop() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
trap 'stop; kill $openbox_pid 2>/dev/null || true' EXIT

# The error list after a scan, with the closing message.
start
open "$shots/выгрузка.txt"
if message=$(wait_window '^Tovlin$' 20); then
  center "$message"
  shot error-list "$main" "$message"
  xdotool windowactivate --sync "$message" key Return
else
  missing+=("error list (no closing message)")
fi
sleep 0.5

# The detail dialog of the third error: the list has the focus; Down moves
# through the rows, Enter opens the selected one.
xdotool windowactivate --sync "$main"
xdotool key Down Down Down Return
if detail=$(wait_window '^Номер в базе:' 5); then
  sleep 0.5
  shot error-detail "$main" "$detail"
  xdotool windowactivate --sync "$detail" key Escape
else
  missing+=("error detail dialog")
fi
sleep 0.3

# open_dictionary: clicks the dictionary editor's toolbar button (the third)
# and waits for the editor. The place is that of this layout (font, toolbar).
open_dictionary() {
  local mx my
  read -r mx my < <(origin "$main")
  xdotool windowactivate --sync "$main"
  xdotool mousemove $((mx + 111)) $((my + 45)) click 1
  dict=$(wait_window '^Словарь видов документов$' 5)
}

# The dictionary editor with the mouse resting on the first kind, too long
# for its column: the title tip shows it whole. The places are those of this
# layout (dialog units).
if open_dictionary; then
  sleep 0.5
  read -r dx dy < <(origin "$dict")
  xdotool mousemove $((dx + 150)) $((dy + 70))
  sleep 0.2
  xdotool mousemove $((dx + 160)) $((dy + 71))
  sleep 0.8
  shot dictionary "$main" "$dict"
  xdotool key Escape
else
  missing+=("dictionary editor")
fi
stop

# A first run: the starter dictionary, then the sample and its first error.
start "$shots/first/tovlin"
if open_dictionary; then
  sleep 0.5
  # The mouse rests on the buttons, away from the list's tips.
  read -r dx dy < <(origin "$dict")
  xdotool mousemove $((dx + 500)) $((dy + 360))
  sleep 0.5
  shot starter-dictionary "$main" "$dict"
  xdotool key Escape
else
  missing+=("starter dictionary")
fi
sleep 0.3
open "$shots/sample.txt"
if message=$(wait_window '^Tovlin$' 20); then
  center "$message"
  shot sample-list "$main" "$message"
  xdotool windowactivate --sync "$message" key Return
else
  missing+=("sample's error list (no closing message)")
fi
sleep 0.5
# Home selects the first row, Enter opens it.
xdotool windowactivate --sync "$main"
xdotool key Home Return
if detail=$(wait_window '^Номер в базе: 102 ' 5); then
  sleep 0.5
  shot sample-error "$main" "$detail"
  xdotool windowactivate --sync "$detail" key Escape
else
  missing+=("sample's error detail dialog")
fi
stop

# The progress dialog in the middle of a long scan: the program is held for
# the picture, then let go.
start
open "$shots/большая выгрузка.txt"
if progress=$(wait_window '^Обработка файла$' 10); then
  sleep 1.6
  kill -STOP "$pid"
  sleep 0.2
  shot progress "$main"
  kill -CONT "$pid"
  wait_window '^Tovlin$' 60 >/dev/null || true
else
  missing+=("progress dialog")
fi
stop

if [ ${#missing[@]} -gt 0 ]; then
  log "not shown: ${missing[*]}"
  exit 1
fi
