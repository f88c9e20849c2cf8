#!/usr/bin/env bash
# The editor as a user meets it: in an X server of its own, driven with xdotool. Paints a
# few cells, keeps them as frames with Space, saves through the real file dialog, compares
# the saved bytes with the scene expected, then closes the window while it plays.
# Usage: run_e2e.sh EDITOR WM_CLOSE
set -euo pipefail

editor=$1
wm_close=$2
work=$(mktemp -d)
xvfb_pid=
editor_pid=

cleanup() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/editor.log" ] && sed 's/^/editor: /' "$work/editor.log" >&2
  exit 1
}

# Waits until a command succeeds, for up to $1 tenths of a second.
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# A display number of our own: derived from our process id, clear of the low numbers that
# people and other test runs pick by hand; the next one is tried when it is taken.
start_xvfb() {
  local first=$((200 + $$ % 700))
  for n in $(seq "$first" $((first + 20))); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if wait_for 100 test -e "/tmp/.X11-unix/X$n" && kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  fail "no free display for Xvfb"
}

pixel() { # x y → #RRGGBB of the screen
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

click() { # x y button, in client-area coordinates
  xdotool mousemove --sync $((client_x + $1)) $((client_y + $2)) click "$3"
}

start_xvfb
unset QT_QPA_PLATFORM
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store" "$work/out"
chmod 700 "$work/runtime"

"$editor" >"$work/editor.log" 2>&1 &
editor_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Nightglow$' | head -1) || fail "no editor window"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The client area is the 523 × 330 below the menu bar; the window opens at that size.
[ "$WIDTH" -eq 523 ] || fail "window width $WIDTH"
client_x=$X
client_y=$((Y + HEIGHT - 330))
grid_y=33 # Image2 sits right below the toolbar

# The first activation draws the blank grid: the ring of cell (0, 0) turns silver.
wait_for 150 pixel_is $((client_x + 15)) $((client_y + grid_y + 10)) "#C0C0C0" || fail "blank grid not drawn"
pixel_is $((client_x + 11 + 20)) $((client_y + 312 + 6)) "#FFFF00" || fail "palette strip not drawn"

# Frame 1: cell (0, 0) yellow. Frame 2: cell (1, 0) red too. Frame 3: cell (0, 0) black again.
click 15 $((grid_y + 15)) 1
xdotool key space
click $((11 + 37)) $((312 + 6)) 1 # the red swatch of the palette strip
click 27 $((grid_y + 15)) 1
xdotool key shift+space
click 15 $((grid_y + 15)) 3
xdotool key space
wait_for 50 pixel_is $((client_x + 27)) $((client_y + grid_y + 15)) "#FF0000" || fail "cell (1, 0) not painted red"

blank=$(printf 'A%.0s' $(seq 820))
set_cell() { # line index letter
  local line=$1
  printf '%s' "${line:0:$2}$3${line:$(($2 + 1))}"
}
frame1=$(set_cell "$blank" 0 C)
frame2=$(set_cell "$frame1" 20 D)
frame3=$(set_cell "$blank" 20 D)
printf '%s\r\n%s\r\n%s\r\n' "$frame1" "$frame2" "$frame3" >"$work/expected.ngq"

# Save As through the toolbar's Save button and the real dialog; the name gets ".ngq".
click $((50 + 11)) 14 1
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Save As$' | head -1) || fail "no save dialog"
timeout 10 xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
xdotool type --delay 20 "$work/out/scene"
sleep 0.3
xdotool key Return
wait_for 100 test -s "$work/out/scene.ngq" || fail "nothing saved"
sleep 0.3
cmp "$work/expected.ngq" "$work/out/scene.ngq" || fail "saved scene differs from the expected bytes"

# Closing the window while it plays ends the program after the current pass.
click $((272 + 11)) 14 1
sleep 0.5
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended during playback"
"$wm_close" "$window" || fail "could not ask the window to close"
for _ in $(seq 100); do
  kill -0 "$editor_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$editor_pid" 2>/dev/null && fail "the editor did not end after its window closed"
status=0
wait "$editor_pid" || status=$?
editor_pid=
[ "$status" -eq 0 ] || fail "the editor ended with status $status"
echo "PASS: 3 frames saved as $(wc -c <"$work/expected.ngq") bytes, editor closed during playback"
