#!/usr/bin/env bash
# The exports on the real programs: peak memory exporting 200,000 frames (against reading the
# scene alone), the flash a stored frame takes as avr-size counts it, and the longest
# scrolling banner (each position held three frames) whose player fits an Arduino Uno.
# Usage: bench/render/measure_export.sh BUILD-DIR
set -euo pipefail
build=${1:-build}
render=$build/render/nightglow-render
compose=$build/compose/nightglow-compose
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 200,000 frames: 64 random pictures in turn, as the core benchmarks have them.
python3 - "$work/scene.ngq" <<'PY'
import random, sys
random.seed(1)
lines = ["".join(random.choice("ABCDEFGHI") for _ in range(820)) for _ in range(64)]
with open(sys.argv[1], "w", newline="") as f:
    for i in range(200000):
        f.write(lines[i % 64] + "\r\n")
PY
peak() { # peak resident kB and user seconds of one run
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
  awk -F': ' '/Maximum resident/ {kb=$2} /User time/ {user=$2} END {printf "%s kB peak, %s s user", kb, user}' "$work/time.txt"
}
echo "200,000 frames, 41 x 20 lights:"
echo "  reading the scene alone (one PNG of frame 1): $(peak "$render" "$work/scene.ngq" -o "$work/one.png" --quiet)"
echo "  FSEQ, uncompressed: $(peak "$render" "$work/scene.ngq" -o "$work/show.fseq" --quiet), $(stat -c %s "$work/show.fseq") bytes"
echo "  FSEQ, zstd: $(peak "$render" "$work/scene.ngq" -o "$work/show.fseq" --compress zstd --quiet), $(stat -c %s "$work/show.fseq") bytes"
echo "  one light a pixel, 32 x 8 GIF: $(peak "$render" "$work/scene.ngq" -o "$work/show.gif" --look pixels --size 32x8 --quiet)"
echo "  C header: $(peak "$render" "$work/scene.ngq" -o "$work/show.h" --quiet), $(stat -c %s "$work/show.h") bytes"

# The flash of a stored frame: players of 1 and 51 frames, built and measured.
flash() { avr-size -A "$1" | awk '$1 == ".text" || $1 == ".data" {sum += $2} END {print sum}'; }
for size in 41x20 16x16; do
  sizes=()
  for frames in 1 51; do
    "$render" "$work/scene.ngq" -o "$work/f.h" --frames "1-$frames" --size "$size" --player avr --quiet 2>/dev/null
    avr-gcc -mmcu=atmega328p -Os -o "$work/f.elf" "$work/f-player.c"
    sizes+=("$(flash "$work/f.elf")")
  done
  echo "flash of a stored frame, $size: $(((sizes[1] - sizes[0]) / 50)) bytes (avr-size); the player with one frame: ${sizes[0]} bytes"
done

# The longest banner whose player fits an Uno, a few characters more each time.
text="Happy New Year from Nightglow, shows that play on their own on any matrix you wire"
for size in 41x20 32x8; do
  fits=0
  for ((n = 4; n <= ${#text}; n += 2)); do
    "$compose" text "${text:0:n}" -o "$work/banner.ngq" --font small
    if ! "$render" "$work/banner.ngq" -o "$work/banner.h" --size "$size" --player avr --quiet 2>/dev/null; then
      break
    fi
    fits=$n
    frames=$(grep -c . "$work/banner.ngq")
    avr-gcc -mmcu=atmega328p -Os -o "$work/banner.elf" "$work/banner-player.c"
    stored=$(awk '/^#define [A-Z_]*_FRAMES / {print $3}' "$work/banner.h")
    used=$(flash "$work/banner.elf")
  done
  echo "the longest banner that fits an Uno at $size: ${fits} characters ('${text:0:fits}'), $frames frames" \
    "($((frames * 20)) ms at 50 fps), ${stored%UL} stored, $used of 32256 bytes"
done
