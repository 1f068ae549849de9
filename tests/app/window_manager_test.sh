#!/usr/bin/env bash
# The window program under a window manager (openbox), started on an export so
# small that the scan is over at once: its closing message must stand above
# the main window, where the user sees it, not under it, where the main
# window would only seem to hang. A race with the manager's mapping of the
# main window, so tried several times.
#   window_manager_test.sh PROGRAM   (under a display of its own)
set -euo pipefail
program=$1
dir=$(mktemp -d)
pid= openbox_pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
export HOME=$dir XDG_CONFIG_HOME=$dir/.config
printf '$$\r\n' >"$dir/small.txt"
source "$(dirname "$(realpath "$0")")/../../scripts/lib.sh"
start_openbox "$dir" || {
  echo "FAIL: openbox did not take the display in three starts" >&2
  xprop -root _NET_SUPPORTING_WM_CHECK >&2 || true
  exit 1
}

# first_visible REGEX: the first visible window whose name matches, within
# 10 s; empty when there is none.
first_visible() {
  local w
  for _ in $(seq 200); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) && [ -n "$w" ] && break
    sleep 0.05
  done
  echo "$w"
}

for run in $(seq 10); do
  "$program" "$dir/small.txt" >/dev/null 2>&1 &
  pid=$!
  # The main window is "Tovlin" until the scan starts, then "Tovlin - FILE";
  # after that only the closing message is "Tovlin".
  main=$(first_visible '^Tovlin - ')
  box=$(first_visible '^Tovlin$')
  if [ -z "$box" ] || [ -z "$main" ]; then
    echo "FAIL (run $run): no closing message or no main window" >&2
    exit 1
  fi
  # Give the manager time to raise whatever it raises.
  sleep 0.5
  # Bottom first: the message must come after the main window. The manager
  # lists a window it manages a moment after mapping it.
  order="" stacking=""
  for _ in $(seq 50); do
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o '0x[0-9a-f]*' || true)
    order=""
    for w in $stacking; do
      [ $((w)) -eq "$main" ] && order="${order}m"
      [ $((w)) -eq "$box" ] && order="${order}b"
    done
    [ ${#order} -eq 2 ] && break
    sleep 0.1
  done
  stacking=$(echo $stacking)
  if [ "$order" != "mb" ]; then
    if [ -z "$stacking" ]; then
      kill -0 "$openbox_pid" 2>/dev/null && state="still runs" || state="is gone"
      echo "FAIL (run $run): openbox lists no windows; it $state" >&2
      exit 1
    fi
    echo "FAIL (run $run): the closing message stands under the main window (stacking $stacking)" >&2
    exit 1
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  # The next run starts once the manager is done with this one's windows.
  for _ in $(seq 100); do xdotool search --onlyvisible --name '^Tovlin' >/dev/null 2>&1 || break; sleep 0.05; done
  sleep 0.3
done
echo "ok: the closing message stood above the main window in every run"
