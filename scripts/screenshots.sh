#!/usr/bin/env bash
# Takes the pictures in docs/ from the real programs in an X server of their own: the editor
# showing a scene, the editor with its frame strip at zoom 2 and at zoom 3, the editor with its
# Draw tool bar and a selection moved partly off the grid, the screen saver's settings dialog,
# the full-screen player (/s), the full-screen show (--fullscreen) on a 1920 × 1080 screen, and
# the editor's Live Output dialog.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default build; the programs must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
docs=$PWD/docs
source tests/support/x_session.sh
source tests/support/store.sh
mkdir -p "$docs"

# Rings of colour around the middle of the 41 x 20 grid, one letter a light, column by
# column; the second frame moves them outwards by one ring.
rings() { # FRAMES → a scene of that many frames, each ring one further out than before
  awk -v frames="$1" 'BEGIN {
    colours = "BCDEFGHI"
    for (f = 0; f < frames; f++) {
      line = ""
      for (c = 0; c < 41; c++)
        for (r = 0; r < 20; r++) {
          d = sqrt((c - 20) ^ 2 + (r - 9.5) ^ 2)
          line = line substr(colours, (int(d / 1.5) + 8 - f) % 8 + 1, 1)
        }
      printf "%s\r\n", line
    }
  }'
}
scene=$work/rings.ngq
rings 2 >"$scene"
# Cell (0, 0) of frame 1: the colour the pictures wait for.
first=$(head -c1 "$scene")
declare -A rgb=([B]="#FFFFFF" [C]="#FFFF00" [D]="#FF0000" [E]="#0000FF" [F]="#008000" [G]="#800000" [H]="#800080" [I]="#FF00FF")

start_x --size 1920x1080
export HOME=$work XDG_RUNTIME_DIR=$work/runtime NIGHTGLOW_REGISTRY=$work/registry.reg
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"

# The editor with the scene opened from its command line, as the file manager does it.
"$build/editor/nightglow-editor" "$scene" >"$work/editor.log" 2>&1 &
editor=$!
track "$editor"
window=$(find_window '^Nightglow$') || fail "no editor window"
window_geometry "$window"
x=$win_x
y=$((win_y + win_height - 330))
wait_for 60 pixel_is $((x + 15)) $((y + 33 + 15)) "${rgb[$first]}" || fail "the editor shows no scene"
import -window "$window" "$docs/editor.png"
kill "$editor"
wait "$editor" 2>/dev/null || true

# Eight frames of rings moving outwards, shown at zoom 2 with the frame strip under them.
rings 8 >"$work/rings8.ngq"
write_dwords "$NIGHTGLOW_REGISTRY" 'Software\Quorvane\Nightglow\Editor' FrameStrip 1 Zoom 2
"$build/editor/nightglow-editor" "$work/rings8.ngq" >"$work/editor-strip.log" 2>&1 &
editor=$!
track "$editor"
window=$(find_window '^Nightglow$') || fail "no zoomed editor window"
window_geometry "$window"
x=$win_x
# The grid image starts below the menu bar and the 33-pixel toolbar; at zoom 2 bitmap pixel
# (15, 15) of cell (0, 0) is screen pixel (30, 30) from there; the menu bar's height is
# looked for.
top=$win_y
shown_rings() {
  local y
  for y in $(seq $((top + 40)) $((top + 100))); do
    pixel_is $((x + 31)) "$y" "${rgb[$first]}" && return 0
  done
  return 1
}
wait_for 60 shown_rings || fail "the zoomed editor shows no scene"
sleep 0.5 # the strip's thumbnails are painted once the grid is
import -window "$window" "$docs/editor-strip-zoom.png"
kill "$editor"

# The Draw tool bar, and part of the rings selected and moved four lights right, floating
# partly off the grid's edge.
wait "$editor" 2>/dev/null || true # its window gone, so the new one is found
write_dwords "$NIGHTGLOW_REGISTRY" 'Software\Quorvane\Nightglow\Editor' FrameStrip 0 Zoom 1 DrawToolBar 1
"$build/editor/nightglow-editor" "$scene" >"$work/editor-draw.log" 2>&1 &
editor=$!
track "$editor"
window=$(find_window '^Nightglow$') || fail "no editor window with the Draw tool bar"
window_geometry "$window"
light() { echo $((win_x + 15 + 12 * $1)) $((win_y + win_height - 23 - 274 + 15 + 12 * $2)); } # column row
wait_for 60 pixel_is $(light 0 0) "${rgb[$first]}" || fail "the editor with the Draw tool bar shows no scene"
xdotool windowfocus --sync "$window" key m
xdotool mousemove --sync $(light 26 4) mousedown 1 mousemove --sync $(light 38 15) mouseup 1
xdotool key Right Right Right Right
wait_for 60 pixel_is $(light 26 4) "#000000" || fail "the selection did not move"
xdotool mousemove $((win_x + 600)) $((win_y + 10)) # the pointer off the picture
import -window "$window" "$docs/editor-draw-tools.png"
mogrify -strip -define png:exclude-chunks=date,time "$docs/editor-draw-tools.png"
kill "$editor"
wait "$editor" 2>/dev/null || true

# One frame of rings at zoom 3, where every light is a round disc: the window's top left.
head -n1 "$scene" >"$work/rings1.ngq"
write_dwords "$NIGHTGLOW_REGISTRY" 'Software\Quorvane\Nightglow\Editor' FrameStrip 0 Zoom 3
"$build/editor/nightglow-editor" "$work/rings1.ngq" >"$work/editor-zoom3.log" 2>&1 &
editor=$!
track "$editor"
window=$(find_window '^Nightglow$') || fail "no editor window at zoom 3"
window_geometry "$window"
x=$win_x
top=$win_y
# The middle of cell (0, 0), bitmap pixel (15.5, 15.5), is 46 pixels from the grid's corner.
shown_round() {
  local y
  for y in $(seq $((top + 70)) $((top + 130))); do
    pixel_is $((x + 46)) "$y" "${rgb[$first]}" && return 0
  done
  return 1
}
wait_for 60 shown_round || fail "the editor at zoom 3 shows no scene"
import -window "$window" -crop 640x400+0+0 +repage "$docs/editor-zoom3.png"
kill "$editor"

# The dialog only shows the path, so it gets one as a user's would read rather than the
# scratch folder's.
write_saver_settings "$NIGHTGLOW_REGISTRY" /home/ann/Shows/rings.ngq 150
"$build/saver/nightglow-saver" /c >"$work/dialog.log" 2>&1 &
dialog=$!
track "$dialog"
window=$(find_window '^Configure Nightglow Screen Saver$') ||
  fail "no settings dialog"
# It reads the settings before it is shown; wait for its first paint.
window_geometry "$window"
painted() { ! pixel_is $((win_x + 2)) $((win_y + 2)) "#000000"; }
wait_for 60 painted || fail "the dialog is never painted"
import -window "$window" "$docs/saver-settings.png"
kill "$dialog"

# Frame 1 alone, so the picture does not depend on when it is taken.
head -n1 "$scene" >"$work/still.ngq"
write_saver_settings "$NIGHTGLOW_REGISTRY" "$work/still.ngq" 150
# The player: full screen, the lights from (110, 110) on.
"$build/saver/nightglow-saver" /s >"$work/player.log" 2>&1 &
player=$!
track "$player"
wait_for 60 pixel_is 115 115 "${rgb[$first]}" || fail "the player shows no scene"
import -window root -crop 720x470+0+0 "$docs/player.png"
xdotool key shift
wait_for 60 sh -c "! kill -0 $player 2>/dev/null" || fail "the player did not end"

# The show that fits the screen: centred, enlarged three times, from the command line.
"$build/saver/nightglow-saver" --fullscreen --file "$work/still.ngq" >"$work/fullscreen.log" 2>&1 &
show=$!
track "$show"
# Cell (0, 0) is at (223, 181) on this screen, 33 pixels a side; the corner stays black.
shown() { pixel_is $((223 + 16)) $((181 + 16)) "${rgb[$first]}" && pixel_is 0 0 "#000000"; }
wait_for 60 shown || fail "the full-screen show shows no scene"
import -window root "$docs/fullscreen.png"
xdotool key shift

# The Live Output dialog of a 16 × 16 serpentine WLED matrix, from Tools > Live Output….
write_dwords "$NIGHTGLOW_REGISTRY" 'Software\Quorvane\Nightglow\Live Output' Width 16 Height 16 Serpentine 1
"$build/editor/nightglow-editor" >"$work/live.log" 2>&1 &
editor=$!
track "$editor"
window=$(find_window '^Nightglow$') || fail "no editor window for the Live Output dialog"
window_geometry "$window"
x=$win_x
y=$((win_y + win_height - 330))
# No window manager here: the keys go to the window that is given the focus.
wait_for 60 pixel_is $((x + 15)) $((y + 33 + 15)) "#000000" || fail "the editor shows no grid"
xdotool windowfocus --sync "$window" key alt+t l
dialog=$(find_window '^Live Output$') || fail "no Live Output dialog"
xdotool windowfocus --sync "$dialog" type --delay 20 'wled://matrix.local'
window_geometry "$dialog"
typed() { ! pixel_is $((win_x + 2)) $((win_y + 2)) "#000000"; }
wait_for 60 typed || fail "the dialog is never painted"
sleep 0.5 # the typed address is drawn after the last key
import -window "$dialog" "$docs/live-output.png"
kill "$editor"

# Without time stamps, so pictures that did not change leave git nothing to commit.
mogrify -strip -define png:exclude-chunks=date,time "$docs/editor.png" "$docs/editor-strip-zoom.png" "$docs/editor-zoom3.png" \
  "$docs/saver-settings.png" "$docs/player.png" "$docs/fullscreen.png" "$docs/live-output.png"
echo "pictures written to $docs: editor.png editor-strip-zoom.png editor-zoom3.png saver-settings.png player.png fullscreen.png live-output.png"
