#!/usr/bin/env bash
# Makes the README's picture: writes the scene docs/demo.ngq (two waves of light running through
# each other, drawn by the awk below) and renders it with nightglow-render to docs/demo.gif.
# Usage: scripts/make-docs-gif.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
render="$build/render/nightglow-render"
[ -x "$render" ] || cmake --build "$build" --target nightglow-render

# 20 frames, one period of both waves, so the GIF loops without a seam. Cells go column by
# column, top to bottom (41 × 20); every frame line ends in CR LF as the editor saves it.
LC_ALL=C awk 'BEGIN {
    pi = atan2(0, -1); rainbow = "DCFEHIGB"
    for (t = 0; t < 20; t++) {
        line = ""
        for (c = 0; c < 41; c++) {
            up = 9.5 + 7 * sin(2 * pi * (c + t) / 20)
            down = 9.5 + 5 * sin(2 * pi * (c - t) / 20 + pi / 2)
            hue = substr(rainbow, 1 + int(((c + t) % 20) * 8 / 20), 1)
            for (r = 0; r < 20; r++) {
                if (r - up < 0.75 && up - r < 0.75) line = line hue
                else if (r - down < 0.55 && down - r < 0.55) line = line "B"
                else line = line "A"
            }
        }
        printf "%s\r\n", line
    }
}' > docs/demo.ngq

"$render" docs/demo.ngq -o docs/demo.gif --fps 12 --quiet
echo "docs/demo.gif: $(stat -c %s docs/demo.gif) bytes"
