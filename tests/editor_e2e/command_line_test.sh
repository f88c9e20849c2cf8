#!/usr/bin/env bash
# The editor's command line as a shell and a file manager use it: --help, --version and an
# unknown option without any display, then a scene named on the command line (after one of
# Qt's own options) shown at start, and a missing one reported over an empty document.
# Usage: command_line_test.sh EDITOR
set -euo pipefail

editor=$(realpath "$1")
source "$(dirname "$0")/../support/x_session.sh"

# No display at all: a window or a settings read would need one.
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$editor" "$@"; }
status=0
nodisplay --help >"$work/help.out" 2>"$work/help.err" || status=$?
[ "$status" -eq 0 ] || fail "--help ended with $status"
head -1 "$work/help.out" | grep -q '^Usage: nightglow-editor ' || fail "--help printed: $(head -3 "$work/help.out")"
grep -q -- '--version' "$work/help.out" || fail "--help does not name --version"
[ ! -s "$work/help.err" ] || fail "--help wrote to standard error"
[ "$(nodisplay --version)" = "nightglow-editor 1.1" ] || fail "--version printed '$(nodisplay --version)'"
status=0
nodisplay --bogus scene.ngq >"$work/bogus.out" 2>"$work/bogus.err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option ended with $status"
[ "$(wc -l <"$work/bogus.err")" -eq 1 ] && grep -q -- '--bogus' "$work/bogus.err" ||
  fail "an unknown option said: $(cat "$work/bogus.err")"
[ ! -s "$work/bogus.out" ] || fail "an unknown option wrote to standard output"

start_x
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store"
chmod 700 "$work/runtime"

# Starts the editor with the given arguments; sets $pid, $client_x and $client_y.
start_editor() {
  (cd "$work" && exec "$editor" "$@") >"$work/editor.log" 2>&1 &
  pid=$!
  track "$pid"
  local window
  window=$(find_window '^Nightglow$') || fail "no editor window"
  window_geometry "$window"
  client_x=$win_x
  client_y=$((win_y + win_height - 330))
}
grid_y=33 # Image2 sits right below the toolbar
cell_centre() { echo $((client_x + 15)) $((client_y + grid_y + 15)); }
cell_ring() { echo $((client_x + 15)) $((client_y + grid_y + 10)); }

# Frame 1 all red, frame 2 all blue; relative to the current folder, as a shell passes it.
{
  printf 'D%.0s' $(seq 820)
  printf '\r\n'
  printf 'E%.0s' $(seq 820)
  printf '\r\n'
} >"$work/two.ngq"
start_editor -style Fusion two.ngq
wait_for 60 pixel_is $(cell_centre) "#FF0000" || fail "frame 1 not shown: cell (0, 0) is $(pixel $(cell_centre))"
pixel_is $((client_x + 11 + 20)) $((client_y + 312 + 6)) "#FFFF00" || fail "palette strip not drawn"
kill "$pid"
wait "$pid" 2>/dev/null || true

# After "--" the word is the file, even one Qt would take for its own option; a name that is
# no text in the locale's encoding is opened by its bytes.
for name in -reverse "bad"$'\xe9'"name.ngq"; do
  cp "$work/two.ngq" "$work/$name"
  start_editor -- "$name"
  wait_for 60 pixel_is $(cell_centre) "#FF0000" || fail "'-- $name' not opened: cell (0, 0) is $(pixel $(cell_centre))"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done

# A missing file: the error box, captioned with the program's title, over the blank grid.
start_editor "$work/missing.ngq"
find_window '^Nightglow-editor$' >/dev/null || fail "no error box"
pixel_is $(cell_ring) "#C0C0C0" || fail "the grid is not blank under the error box"
pixel_is $(cell_centre) "#000000" || fail "cell (0, 0) is $(pixel $(cell_centre))"
echo "PASS: --help, --version, unknown option; a scene opened at start, also after -- and by its bytes; a missing one reported"
