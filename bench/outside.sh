#!/usr/bin/env bash
# The window as the user meets it: the real program started on an export,
# timed from its start until the closing message is on screen, minus its
# start-up to an empty window; with tovlin-check on the same file in the same
# rounds. Runs on a display of its own, bare and under a window manager.
#   bench/outside.sh BUILD DICT RUNS EXPORT...
#     RUNS    rounds per export, after one that is not counted
#     BUILD   a build folder with tovlin, tovlin.htb and tovlin-check
#     DICT    the dictionary (dict.dat layout) to scan with
# Environment:
#   TOVLIN_WM=openbox      run under openbox (default: both, bare first)
#   TOVLIN_CGROUP_MB=300   also scan the last export in a memory cgroup of this
#                          size and check, under openbox, that the last row
#                          opens and that Save writes what tovlin-check writes
#   TOVLIN_ANSWERS="EXPORT..."
#                          also scan each EXPORT (one with a huge line, say)
#                          while asking the window every 5 ms whether it still
#                          answers, as a window manager asks (_NET_WM_PING),
#                          and print the longest wait for an answer
#   TOVLIN_REVIEW=EXPORT   also, under openbox, scan EXPORT (a long list of
#                          errors) and time from the key press to the detail
#                          dialog on screen (viewable), and from Ctrl+S to
#                          the report put in place (bench/x_probe.cpp)
#   TOVLIN_OUTSIDE_VERBOSE=1
#                          also print each round's times
# Prints one line per export and display: medians of the window and the
# checker, their ratio and the window's peak resident memory.
set -euo pipefail
build=$(realpath "$1")
dict=$(realpath "$2")
runs=$3
shift 3
exports=()
for e in "$@"; do exports+=("$(realpath "$e")"); done

source "$(dirname "$(realpath "$0")")/../scripts/lib.sh"
if [ "${TOVLIN_OUTSIDE_INSIDE:-}" != 1 ]; then
  for wm in ${TOVLIN_WM:-bare openbox}; do
    TOVLIN_OUTSIDE_INSIDE=1 TOVLIN_WM=$wm in_xvfb bash "$0" "$build" "$dict" "$runs" "${exports[@]}"
  done
  exit 0
fi

work=$(mktemp -d /tmp/tovlin-outside.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# A copy of the program in a folder of its own: dict.dat lives beside it.
mkdir -p "$work/bin" "$work/home"
cp "$build/tovlin" "$build/tovlin.htb" "$work/bin/"
cp "$dict" "$work/bin/dict.dat"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
# Presses keys and watches for their result without a process per look.
probe=$work/x_probe
c++ -O2 -o "$probe" "$(dirname "$(realpath "$0")")/x_probe.cpp" -lX11 -ldl

now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# until_window REGEX [SECONDS]: waits for a visible window whose name matches.
until_window() {
  local deadline=$(($(date +%s) + ${2:-600}))
  until xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    [ "$(date +%s)" -lt "$deadline" ] || { echo "no window '$1'" >&2; return 1; }
    sleep 0.005
  done
}

# wait_shown TITLE: waits until a window whose title starts with TITLE (is
# TITLE, when it ends in "$") is on screen with its text drawn. One process
# looks, every few milliseconds; a process per look (xdotool) would take the
# processor from the program it times.
wait_shown() { "$probe" none window "$1" >/dev/null; }

# Starts the program (arguments as given) and waits for what the user waits
# for, a window titled TITLE; leaves the seconds it took in $elapsed and the
# program's pid in $pid.
start_until() {
  local title=$1
  shift
  local s
  s=$(now)
  "$work/bin/tovlin" "$@" >/dev/null 2>&1 &
  pid=$!
  [ $# -eq 0 ] || wait_shown 'Tovlin - '
  wait_shown "$title"
  elapsed=$(echo "$(now) - $s" | bc)
}

stop_program() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

peak_mb() { awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$1/status"; }

time_checker() {
  local s
  s=$(now)
  "$build/tovlin-check" --quiet --dict "$dict" --report /dev/null "$1" 2>/dev/null || true
  elapsed=$(echo "$(now) - $s" | bc)
}

# One round per run and export: the start-up to an empty window, the window on
# the export and the checker on it, one after the other, so that all three
# meet the machine in the same state; this machine's speed drifts over
# minutes. The window goes first in one round and the checker in the next, so
# neither always finds the file just read by the other. The window's time is
# its own round's start-up taken from it.
measure() {
  local label=$1 file
  for file in "${exports[@]}"; do
    local window=() check=() ups=() peak=0 p up
    # A round that is not counted: whichever ran first would otherwise read
    # the export from the disk, and the other from memory.
    start_until 'Tovlin$' "$file"
    stop_program
    time_checker "$file"
    for ((i = 0; i < runs; i++)); do
      start_until 'Tovlin$'
      up=$elapsed
      ups+=("$up")
      stop_program
      if ((i % 2)); then
        time_checker "$file"
        check+=("$elapsed")
      fi
      start_until 'Tovlin$' "$file"
      window+=("$(echo "$elapsed - $up" | bc)")
      p=$(peak_mb "$pid")
      [ "$p" -gt "$peak" ] && peak=$p
      stop_program
      if ! ((i % 2)); then
        time_checker "$file"
        check+=("$elapsed")
      fi
      [ -z "${TOVLIN_OUTSIDE_VERBOSE:-}" ] ||
        echo "  round $i: start-up $up s, window ${window[-1]} s, checker ${check[-1]} s" >&2
    done
    local w c
    w=$(median "${window[@]}")
    c=$(median "${check[@]}")
    printf '%-8s %-40s window %6.3f s  checker %6.3f s  ratio %5.2f  start-up %5.3f s  peak %4d MB\n' \
      "$label" "$(basename "$file")" "$w" "$c" "$(echo "scale=3; $w / $c" | bc)" "$(median "${ups[@]}")" "$peak"
  done
}

# Ctrl+S in a window without a report path: answers Save As with PATH and
# waits for the report to be written.
save_as() {
  xdotool key --clearmodifiers ctrl+s
  until_window '^Сохранение$' 30 || return 1
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key --clearmodifiers Return
  for _ in $(seq 200); do [ -s "$1" ] && break; sleep 0.1; done
  sleep 1
}

# The last export in a memory cgroup: the scan must end with its message, the
# last row open, and Save write what tovlin-check writes.
cgroup_check() {
  local mb=$1 file=${exports[-1]}
  local cg=/sys/fs/cgroup/memory/tovlin-bench-$$
  if ! mkdir "$cg" 2>/dev/null; then
    echo "cgroup: cannot make a memory cgroup here (needs root and cgroup v1 memory)"
    return 0
  fi
  echo $((mb * 1024 * 1024)) >"$cg/memory.limit_in_bytes"
  echo 0 >"$cg/memory.swappiness" 2>/dev/null || true
  local report=$work/report.txt expected=$work/expected.txt
  "$build/tovlin-check" --quiet --dict "$dict" --report "$expected" "$file" 2>/dev/null || true
  local rows
  rows=$(grep -c $'\r$' "$expected" || true)
  sh -c 'echo $$ >"$1/cgroup.procs"; exec "$2" "$3"' sh "$cg" "$work/bin/tovlin" "$file" >/dev/null 2>&1 &
  pid=$!
  local verdict="ok"
  # The main window is "Tovlin" until the scan starts; after that only the
  # closing message is.
  if until_window '^Tovlin - ' 60 && until_window '^Tovlin$' 900; then
    xdotool key --clearmodifiers Return
    sleep 0.5
    xdotool key --clearmodifiers ctrl+End
    sleep 0.3
    xdotool key --clearmodifiers Return
    if until_window "из $rows\$" 30; then
      xdotool key --clearmodifiers Escape
      sleep 0.5
    else
      verdict="the last row did not open"
    fi
    if save_as "$report"; then
      cmp -s "$report" "$expected" || verdict="the saved report differs from tovlin-check's"
    else
      verdict="Save As did not open"
    fi
  else
    verdict="no closing message (killed?)"
  fi
  local peak
  peak=$(($(cat "$cg/memory.max_usage_in_bytes") / 1048576))
  local failcnt
  failcnt=$(cat "$cg/memory.failcnt")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rmdir "$cg" 2>/dev/null || true
  echo "cgroup of $mb MB, $(basename "$file"), $rows errors: $verdict (cgroup peak $peak MB with page cache, limit hits $failcnt)"
}

# Key presses against what the user sees: the detail dialog of the last row
# (Ctrl+End, Enter) three times, then Save (Ctrl+S) three times.
review_timing() {
  local file=$1 report=$work/review-report.txt
  start_until 'Tovlin$' "$file"
  local scan=$elapsed
  xdotool key --clearmodifiers Return
  sleep 1
  local opens=() saves=()
  for ((i = 0; i < 5; i++)); do
    xdotool key --clearmodifiers ctrl+End
    sleep 0.5
    opens+=("$("$probe" Return window "Номер в базе" | tr " " /)")
    sleep 0.3
    xdotool key --clearmodifiers Escape
    sleep 0.5
  done
  # The first Save asks for the file.
  save_as "$report"
  for ((i = 0; i < 5; i++)); do
    # Save puts a new file in the report's place.
    saves+=("$("$probe" ctrl+s replaced "$report")")
    sleep 1
  done
  printf 'review of %s (%s MB report, scan %.2f s): detail dialog of the last row viewable, drawn: %s s; Save %s s\n' \
    "$(basename "$file")" "$(($(stat -c %s "$report") / 1048576))" "$scan" "${opens[*]}" "${saves[*]}"
  stop_program
}

# The longest time the window went without answering while it scanned each
# export, from its first window to the closing message.
answers_timing() {
  local label=$1 file times
  shift
  for file in "$@"; do
    "$work/bin/tovlin" "$file" >/dev/null 2>&1 &
    pid=$!
    wait_shown 'Tovlin - '
    if times=$("$probe" none answers 'Tovlin - ' Tovlin); then
      read -r longest at end <<<"$times"
      printf '%-8s %-40s longest without answering %6.3f s, ending %6.3f s into the scan of %6.3f s, peak %4d MB\n' \
        "$label" "$(basename "$file")" "$longest" "$at" "$end" "$(peak_mb "$pid")"
    else
      echo "$label $(basename "$file"): no closing message"
    fi
    stop_program
  done
}

run_display() {
  local wm=$1
  if [ "$wm" = openbox ]; then
    # Figures said to be under openbox must not be taken without it.
    start_openbox "$work" || { echo "outside.sh: openbox did not take the display" >&2; exit 1; }
  fi
  measure "$wm"
  # shellcheck disable=SC2086  # a list of files
  if [ -n "${TOVLIN_ANSWERS:-}" ]; then answers_timing "$wm" $TOVLIN_ANSWERS; fi
  if [ "$wm" = openbox ] && [ -n "${TOVLIN_CGROUP_MB:-}" ]; then cgroup_check "$TOVLIN_CGROUP_MB"; fi
  if [ "$wm" = openbox ] && [ -n "${TOVLIN_REVIEW:-}" ]; then review_timing "$(realpath "$TOVLIN_REVIEW")"; fi
}

run_display "$TOVLIN_WM"
