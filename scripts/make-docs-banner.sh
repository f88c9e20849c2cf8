#!/usr/bin/env bash
# Makes the README's banner: nightglow-compose writes the scene of a scrolling Unicode text to
# standard output, nightglow-render reads it from standard input and writes docs/banner.gif.
# Usage: scripts/make-docs-banner.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/docs-programs.sh "$@"

"$compose" text 'Nightglow · Ночь · Νύχτα · 夜光' --font unifont --colour yellow -o - |
  "$render" - -o docs/banner.gif --fps 20 --quiet
echo "docs/banner.gif: $(stat -c %s docs/banner.gif) bytes"
