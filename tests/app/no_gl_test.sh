#!/usr/bin/env bash
# The window program, started on an X server without a window manager, shows
# its window without loading an OpenGL driver: it draws nothing through
# OpenGL, and loading one to choose a visual costs a tenth of a second and
# 50 MB of memory.
#   no_gl_test.sh PROGRAM   (under a display without a window manager)
set -euo pipefail
program=$1
dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

HOME=$dir XDG_CONFIG_HOME=$dir/.config "$program" &
pid=$!
for _ in $(seq 200); do
  xdotool search --onlyvisible --name '^Tovlin$' >/dev/null 2>&1 && break
  sleep 0.05
done
if ! xdotool search --onlyvisible --name '^Tovlin$' >/dev/null 2>&1; then
  echo "FAIL: no main window within 10 s" >&2
  exit 1
fi
if drivers=$(grep -E 'libGLX_mesa|_dri\.so|libLLVM' "/proc/$pid/maps"); then
  echo "FAIL: the program loaded an OpenGL driver:" >&2
  echo "$drivers" | awk '{print $6}' | sort -u >&2
  exit 1
fi
echo "ok: the window shows with no OpenGL driver loaded"
