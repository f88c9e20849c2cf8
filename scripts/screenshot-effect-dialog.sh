#!/usr/bin/env bash
# Takes docs/effect-dialog.png from the real editor in an X server of its own: Tools > Effect…
# with fire chosen and its preview playing.
# Usage: scripts/screenshot-effect-dialog.sh [BUILD_DIR]   (default build; the editor must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
docs=$PWD/docs
source tests/support/x_session.sh

start_x --wm
export HOME=$work XDG_RUNTIME_DIR=$work/runtime NIGHTGLOW_REGISTRY=$work/registry.reg
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"

"$build/editor/nightglow-editor" >"$work/editor.log" 2>&1 &
track $!
window=$(find_window '^Nightglow$') || fail "no editor window"
wait_for 60 sh -c "[ \"\$(xdotool getactivewindow)\" = $window ]" || fail "the editor never took the focus"
xdotool key ctrl+shift+b
dialog=$(find_window '^Effect$') || fail "no effect dialog"
wait_for 60 sh -c "[ \"\$(xdotool getactivewindow)\" = $dialog ]" || fail "the dialog never took the focus"
# From the frame count back to the choice of effect, and on to fire.
xdotool key shift+Tab f
# The preview plays once the flames show their yellow.
flames() { [[ $(import -window "$dialog" -depth 8 txt:- 2>/dev/null) =~ \#F[0-9A-F]F[0-9A-F][0-3][0-9A-F] ]]; } # yellow, softened
wait_for 60 flames || fail "the preview shows no fire"
import -window "$dialog" "$docs/effect-dialog.png"
echo "docs/effect-dialog.png"
