#!/usr/bin/env bash
# Making a show with the real editor in an X server of its own: a drag paints a whole row,
# Ctrl+Z after New brings ten frames back, a frame travels through the real X clipboard to a
# second editor and to a text file (and text comes back), and frames left unsaved at closing
# come back in a new run with File > Reopen Unsaved Work.
# Usage: making_shows_test.sh EDITOR WM_CLOSE
set -euo pipefail

editor=$(realpath "$1")
wm_close=$(realpath "$2")
source "$(dirname "$0")/../support/x_session.sh"

start_x --wm
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state"
export NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store" "$work/out"
chmod 700 "$work/runtime"
grid_y=33 # Image2 sits right below the toolbar

# The colours at the centres of the 41 lights of grid row $1 of the window whose client
# area starts at $2 $3, one a line.
row_colours() {
  import -window root -crop "481x1+$(($2 + 15))+$(($3 + grid_y + 15 + 12 * $1))" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:]' 'NR > 1 && $1 % 12 == 0' | grep -o '#[0-9A-Fa-f]\{6\}'
}
pixel_is() { [ "$(row_colours "$3" "$1" "$2" | sed -n "$(($4 + 1))p")" = "$5" ]; } # cx cy row column colour
row_is() { [ "$(row_colours "$3" "$1" "$2" | sort -u)" = "$4" ]; }                     # cx cy row colour

# Starts an editor and waits for its blank grid; sets $window, $cx and $cy.
start_editor() {
  local before
  before=$(xdotool search --onlyvisible --name '^Nightglow$' 2>/dev/null || true)
  (cd "$work" && exec "$editor") >>"$work/editor.log" 2>&1 &
  track $!
  window=
  wait_for 60 sh -c "xdotool search --onlyvisible --name '^Nightglow\$' | grep -vxF '${before:-none}' >/dev/null" ||
    fail "no new editor window"
  window=$(xdotool search --onlyvisible --name '^Nightglow$' | grep -vxF "${before:-none}" | head -1)
  window_geometry "$window"
  cx=$win_x
  cy=$((win_y + win_height - 330))
  xdotool windowactivate --sync "$window"
  wait_for 60 pixel_is "$cx" "$cy" 0 0 "#000000" || fail "blank grid not drawn"
}

line_with_row() { # row letter → a frame line of black with that row lit
  local line="" c r
  for ((c = 0; c < 41; c++)); do
    for ((r = 0; r < 20; r++)); do
      if [ "$r" -eq "$1" ]; then line+=$2; else line+=A; fi
    done
  done
  printf '%s' "$line"
}

# --- A drag paints every light of the row, although the pointer jumps there in one move.
start_editor
a=$window ax=$cx ay=$cy
xdotool mousemove --sync $((ax + 15)) $((ay + grid_y + 15)) mousedown 1 \
  mousemove --sync $((ax + 495)) $((ay + grid_y + 15)) mouseup 1
wait_for 60 row_is "$ax" "$ay" 0 "#FFFF00" || fail "the drag left row 0 as: $(row_colours 0 "$ax" "$ay" | sort | uniq -c)"
row_is "$ax" "$ay" 1 "#000000" || fail "the drag painted row 1"

# --- Ten frames, New, Ctrl+Z: the ten frames come back (saved to be counted).
for i in $(seq 10); do xdotool key space; done
xdotool key ctrl+n
wait_for 60 row_is "$ax" "$ay" 0 "#000000" || fail "New did not blank the grid"
xdotool key ctrl+z
wait_for 60 row_is "$ax" "$ay" 0 "#FFFF00" || fail "Ctrl+Z did not bring the picture back"
xdotool key ctrl+shift+s
dialog=$(find_window '^Save As$') || fail "no save dialog"
wait_for 60 sh -c "[ \"\$(xdotool getactivewindow)\" = $dialog ]" || fail "the save dialog never took the focus"
xdotool type --delay 20 "$work/out/ten"
xdotool key Return
row0=$(line_with_row 0 C)
for i in $(seq 10); do printf '%s\r\n' "$row0"; done >"$work/ten.expected"
wait_for 60 cmp -s "$work/ten.expected" "$work/out/ten.ngq" || fail "after Ctrl+Z the scene is $(wc -c <"$work/out/ten.ngq" 2>&1)"

# --- Copy: scene text under both types on the real clipboard, read by xclip as any program would.
xdotool windowactivate --sync "$a" key ctrl+c
printf '%s\r\n' "$row0" >"$work/copied.expected"
wait_for 60 sh -c "xclip -o -selection clipboard -t application/x-nightglow-scene 2>/dev/null | cmp -s - '$work/copied.expected'" ||
  fail "clipboard scene text: $(xclip -o -selection clipboard -t TARGETS 2>&1 | tr '\n' ' ')"
xclip -o -selection clipboard -t text/plain >"$work/out/pasted.txt"
cmp -s "$work/copied.expected" "$work/out/pasted.txt" || fail "the plain text differs"

# --- Paste into a second editor, then a red frame from a text file.
start_editor
b=$window bx=$cx by=$cy
xdotool key ctrl+v
wait_for 60 row_is "$bx" "$by" 0 "#FFFF00" || fail "the second editor did not show the pasted frame"
line_with_row 2 D >"$work/red.txt"
printf '\n' >>"$work/red.txt"
xclip -selection clipboard -quiet -i "$work/red.txt" >/dev/null 2>&1 &
track $!
wait_for 60 sh -c "xclip -o -selection clipboard 2>/dev/null | grep -q D" || fail "xclip does not offer the text"
xdotool windowactivate --sync "$b" key ctrl+v
wait_for 60 row_is "$bx" "$by" 2 "#FF0000" || fail "text pasted from a file not shown: $(row_colours 2 "$bx" "$by" | sort | uniq -c)"
row_is "$bx" "$by" 0 "#000000" || fail "the pasted text frame lit row 0"

# --- Closing: the first editor was saved and leaves nothing; the second keeps its frames.
"$wm_close" "$a"
wait_for 60 sh -c "! xwininfo -id $a >/dev/null 2>&1" || fail "the first editor did not close"
kept() { find "$work/state/nightglow" -name 'unsaved-*.ngq' 2>/dev/null; }
[ -z "$(kept)" ] || fail "a saved document was kept as unsaved work"
"$wm_close" "$b"
wait_for 60 sh -c "[ -n \"\$(find '$work/state/nightglow' -name 'unsaved-*.ngq' -size +0)\" ]" || fail "no unsaved work kept"
[ "$(kept | wc -l)" = 1 ] || fail "unsaved work in $(kept | wc -l) files"
[ "$(stat -c %a "$(kept)")" = 600 ] || fail "unsaved work is not private"
{ printf '%s\r\n' "$row0"; printf '%s\r\n' "$(line_with_row 2 D)"; } >"$work/unsaved.expected"
cmp -s "$work/unsaved.expected" "$(kept)" || fail "unsaved work holds other frames"

start_editor
xdotool key alt+f u Return # the newest left-over is the first entry
wait_for 60 row_is "$cx" "$cy" 0 "#FFFF00" || fail "Reopen Unsaved Work did not show frame 1"
xdotool key Right
wait_for 60 row_is "$cx" "$cy" 2 "#FF0000" || fail "the right arrow did not show frame 2"
echo "PASS: drag paints a row; Ctrl+Z after New brings 10 frames back; X clipboard both ways; unsaved work reopened"
