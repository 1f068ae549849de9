#!/usr/bin/env bash
# The window program given an export named in 1251 (not UTF-8) on its command
# line opens that very file. The export is a FIFO, so the test sees the open:
# a writer's open of a FIFO returns only once a reader has it open.
# On a display without a window manager, as here, it has started without
# loading an OpenGL driver: it draws nothing through OpenGL, and a driver
# loaded to choose a visual costs a tenth of a second and 50 MB.
#   command_line_test.sh PROGRAM   (under a display)
set -euo pipefail
program=$1
dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

export=$dir/$(printf '\xcf\xf0\xe8\xea\xe0\xe7').txt  # "Приказ.txt" in 1251
mkfifo "$export"
"$program" "$export" &
pid=$!
if ! timeout 20 bash -c 'printf "\$5\r\nA\r\n" >"$1"' _ "$export"; then
  echo "FAIL: the program did not open $(printf '%q' "$export") within 20 s" >&2
  exit 1
fi
# It read the export to its end and still runs, showing its summary.
kill -0 "$pid"
echo "ok: the program opened the file by its bytes"
if drivers=$(grep -E 'libGLX_mesa|_dri\.so|libLLVM' "/proc/$pid/maps"); then
  echo "FAIL: the program loaded an OpenGL driver:" >&2
  echo "$drivers" | awk '{print $6}' | sort -u >&2
  exit 1
fi
echo "ok: no OpenGL driver loaded"
