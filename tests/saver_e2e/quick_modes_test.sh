#!/usr/bin/env bash
# Password change, preview, --help and --version end at once: no display is needed, because no
# application object is built, and the settings are not touched.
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
# Help and version on standard output, nothing on standard error: a store that cannot be parsed
# would be reported there if it were read. Also when a screen-saver program lends a window.
printf 'not a store\r\n' >"$work/damaged.reg"
for args in "--help" "--version"; do
  status=0
  # shellcheck disable=SC2086
  NIGHTGLOW_REGISTRY=$work/damaged.reg XSCREENSAVER_WINDOW=0x1e00007 timeout 5 "$saver" $args \
    >"$work/out" 2>"$work/err" || status=$?
  [[ $status -eq 0 && ! -s $work/err ]] || { echo "FAIL: '$args' ended with status $status: $(cat "$work/err")" >&2; exit 1; }
done
grep -q '^nightglow-saver [0-9]' "$work/out" || { echo "FAIL: --version printed $(cat "$work/out")" >&2; exit 1; }
"$saver" --help | grep -q -- '--window-id ID' || { echo "FAIL: --help does not list --window-id" >&2; exit 1; }
# A malformed window id is a usage error before anything else, as a garbage XSCREENSAVER_WINDOW
# is: status 2, the reason on standard error, no player and no box.
for id in 0 0x -1 4294967296 " 0x200000"; do
  status=0
  timeout 5 "$saver" --window-id "$id" >"$work/out" 2>"$work/err" || status=$?
  [[ $status -eq 2 && $(cat "$work/err") == "nightglow-saver: --window-id takes a window id"* ]] ||
    { echo "FAIL: --window-id '$id' ended with status $status: $(cat "$work/err")" >&2; exit 1; }
done
# Without a display the play mode cannot start: proof that the lines above never tried.
if env -u DISPLAY timeout 5 "$saver" /s 2>/dev/null; then
  echo "FAIL: play mode started without a display" >&2
  exit 1
fi
echo "password change, preview, help, version and a malformed window id ended at once"
