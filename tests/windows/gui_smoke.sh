#!/usr/bin/env bash
# quindle.exe under Wine on a virtual X display, with the real Windows platform plugin:
#   gui_smoke.sh QUINDLE_EXE [WINE64 [BUILD_IMAGE_EXE]]
# 1. Started alone, the start window comes up, stays up, and Alt+F4 ends the program (code 0).
# 2. Given a built gta-vc.exe (when BUILD_IMAGE_EXE is given), as a shortcut or a drop on the
#    program's icon passes it, the main window comes up instead (it is 29 pixels taller), and
#    closing it asks whether to save; "No" ends the program.
set -euo pipefail
exe=$(realpath "$1")
wine=${2:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
build_image=${3:+$(realpath "$3")}
title="Quindle beta 7"
main_window_taller_by=29

wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver)

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*" >&2; [[ -f $work/out.log ]] && cat "$work/out.log" >&2; exit 1; }

# A display number of Xvfb's own choosing, so tests running side by side never meet.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=:$(cat "$work/display")
# The real platform, not the offscreen one the other Windows tests use.
unset WINEQT_QPA_PLATFORM
# A Wine prefix of this test's own, set up on this display: Wine ties a prefix's desktop to the
# display it was set up with, and the shared one of the test run has none (its programs could
# create no window at all).
export WINEPREFIX=$work/prefix
mkdir "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1 </dev/null

visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true; }
window_height() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'; }

# Starts quindle.exe from its own folder with the given arguments and waits for its window.
start_quindle() {
  (cd "$(dirname "$exe")" && exec "$wine" "./$(basename "$exe")" "$@") >"$work/out.log" 2>&1 &
  app_pid=$!
  window=
  for _ in $(seq 120); do
    window=$(visible_window "$title")
    [[ -n $window ]] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "quindle.exe ended before its window came up"
    sleep 0.5
  done
  fail "no window \"$title\" within 60 s"
}

# Waits for the program to end; it must end with code 0.
expect_end() {
  for _ in $(seq 60); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.5; done
  kill -0 "$app_pid" 2>/dev/null && fail "quindle.exe did not end: $1"
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=
  [[ $rc == 0 ]] || fail "quindle.exe ended with exit code $rc"
}

press_on() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key --window "$1" "$2"
}

start_quindle
start_height=$(window_height "$window")
echo "start window up: X window $window, height $start_height"
sleep 5
kill -0 "$app_pid" 2>/dev/null || fail "quindle.exe ended on its own"
[[ -n $(visible_window "$title") ]] || fail "the start window went away"
echo "still up after 5 s"
press_on "$window" alt+F4
expect_end "after Alt+F4 on the start window"
echo "closed with Alt+F4, exit code 0"

[[ -n $build_image ]] || exit 0
(cd "$work" && "$wine" "$build_image" gta-vc.exe reference)
start_quindle 'Z:'"$(echo "$work/gta-vc.exe" | tr / '\\')"
sleep 2
window=$(visible_window "$title")
height=$(window_height "$window")
echo "given gta-vc.exe: window height $height"
(( height == start_height + main_window_taller_by )) ||
  fail "the window shown is $height high: not the main window (start window $start_height + $main_window_taller_by)"
press_on "$window" alt+F4
question=
for _ in $(seq 40); do
  question=$(xdotool search --onlyvisible --name "gta-vc\\.exe" 2>/dev/null | head -n1 || true)
  [[ -n $question ]] && break
  sleep 0.5
done
[[ -n $question ]] || fail "no close question after Alt+F4 on the main window"
press_on "$question" n
expect_end "after declining to save"
echo "the main window opened the given file; its close question ended the program"
