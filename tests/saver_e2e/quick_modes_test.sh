#!/usr/bin/env bash
# Password change and preview end at once: no display is needed, because no application object
# is built, and the settings are not touched.
set -euo pipefail
saver=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export NIGHTGLOW_REGISTRY=$work/registry.reg
for args in "/a" "/A 1234" "/p" "/P 1234"; do
  # shellcheck disable=SC2086
  timeout 5 "$saver" $args || { echo "FAIL: '$args' ended with status $?" >&2; exit 1; }
  [[ ! -e $NIGHTGLOW_REGISTRY ]] || { echo "FAIL: '$args' wrote the settings store" >&2; exit 1; }
done
# Without a display the play mode cannot start: proof that the lines above never tried.
if env -u DISPLAY timeout 5 "$saver" /s 2>/dev/null; then
  echo "FAIL: play mode started without a display" >&2
  exit 1
fi
echo "password change and preview ended at once"
