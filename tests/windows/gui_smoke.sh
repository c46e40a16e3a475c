#!/usr/bin/env bash
# quindle.exe under Wine on a virtual X display, with the real Windows platform plugin: the start
# window must come up, stay up, and end the program cleanly when closed (Alt+F4).
#   gui_smoke.sh QUINDLE_EXE [WINE64]
# Run inside the Windows test environment (scripts/wine-env): one Wine prefix for the run.
set -euo pipefail
exe=$1
wine=${2:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
title="Quindle beta 7"

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number of Xvfb's own choosing, so tests running side by side never meet.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

# The real platform, not the offscreen one the other Windows tests use.
unset WINEQT_QPA_PLATFORM
(cd "$(dirname "$exe")" && exec "$wine" "./$(basename "$exe")") >"$work/out.log" 2>&1 &
app_pid=$!

window=
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
  [[ -n $window ]] && break
  kill -0 "$app_pid" 2>/dev/null || { echo "quindle.exe ended before its window came up" >&2; cat "$work/out.log" >&2; exit 1; }
  sleep 0.5
done
[[ -n $window ]] || { echo "no window \"$title\" within 60 s" >&2; exit 1; }
echo "start window up: X window $window, $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

sleep 5
kill -0 "$app_pid" 2>/dev/null || { echo "quindle.exe ended on its own" >&2; exit 1; }
xdotool search --onlyvisible --name "^$title\$" >/dev/null || { echo "the start window went away" >&2; exit 1; }
echo "still up after 5 s"

# Closing the start window before anything is opened ends the program normally.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+F4
for _ in $(seq 60); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.5; done
if kill -0 "$app_pid" 2>/dev/null; then echo "quindle.exe did not end after Alt+F4" >&2; exit 1; fi
rc=0; wait "$app_pid" || rc=$?
app_pid=
[[ $rc == 0 ]] || { echo "quindle.exe ended with exit code $rc" >&2; exit 1; }
echo "closed with Alt+F4, exit code 0"
