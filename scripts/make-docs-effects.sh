#!/usr/bin/env bash
# Makes the README's pictures of the effects: each effect made by nightglow-compose and rendered
# by nightglow-render to docs/effects/NAME.gif, and a banner laid over a fire to
# docs/effects/over.gif. Prints every command it runs, as the README quotes them.
# Usage: scripts/make-docs-effects.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/docs-programs.sh "$@"
mkdir -p docs/effects

run() {
  echo "+ $*" | sed "s#$build/[a-z]*/##g"
  "$@"
}

# 48 frames at 15 a second: about three seconds of each, long enough to see it move; plasma's
# loop is the whole GIF, so it loops without a seam.
for effect in $("$compose" effects | cut -d' ' -f1); do
  run "$compose" effect "$effect" --frames 48 --seed 1 -o "docs/effects/$effect.ngq"
  run "$render" "docs/effects/$effect.ngq" -o "docs/effects/$effect.gif" --fps 15 --quiet
  rm "docs/effects/$effect.ngq"
done

run "$compose" effect fire --frames 48 --lamps red,yellow,maroon --dither -o docs/effects/fire-under.ngq
run "$compose" text 'Glow!' --colour white --over docs/effects/fire-under.ngq -o docs/effects/over.ngq
run "$render" docs/effects/over.ngq -o docs/effects/over.gif --fps 15 --quiet
rm docs/effects/fire-under.ngq docs/effects/over.ngq
du -b docs/effects/*.gif
