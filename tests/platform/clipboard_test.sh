#!/usr/bin/env bash
# Pasting another program's X clipboard (xclip owns it) through our own bounded reader: text
# of every transfer kind comes whole, and a clipboard over the limit is refused having taken
# no more than the limit from its owner, however large it is.
# Usage: clipboard_test.sh CLIPBOARD_PROBE
set -euo pipefail

probe=$(realpath "$1")
source "$(dirname "$0")/../support/x_session.sh"
start_x
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"

limit=$((64 << 20))

# Puts file $1 on the clipboard as type $2 (xclip's default when empty) and waits until xclip
# owns it.
offer() {
  if [[ -n $owner ]]; then kill "$owner" 2>/dev/null || true; fi
  xclip -selection clipboard -quiet -i ${2:+-t "$2"} "$1" >/dev/null 2>&1 &
  owner=$!
  track "$owner"
  wait_for 60 sh -c "xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx '${2:-UTF8_STRING}'" ||
    fail "xclip does not offer $1"
}
owner=

# Text within the limit: a line (one property), 3 MB (xclip sends it in INCR pieces), and
# exactly the limit; and the scene type when that is what the owner offers.
printf '....ff..\r\n' >"$work/line.txt"
head -c $((3 << 20)) /dev/zero | tr '\0' 'f' >"$work/3m.txt"
head -c "$limit" /dev/zero | tr '\0' 'f' >"$work/limit.txt"
for case in "line.txt" "3m.txt" "limit.txt" "line.txt application/x-nightglow-scene"; do
  read -r file type <<<"$case"
  offer "$work/$file" "$type"
  "$probe" "$limit" --text >"$work/out.txt" 2>"$work/probe.log" || fail "$case: $(cat "$work/probe.log")"
  cmp -s "$work/$file" "$work/out.txt" || fail "$case: the text differs ($(cat "$work/probe.log"))"
done

# One byte over the limit, and 70 MB: refused, with at most the limit taken from the owner.
for size in $((limit + 1)) $((70 << 20)); do
  head -c "$size" /dev/zero | tr '\0' 'f' >"$work/big.txt"
  offer "$work/big.txt"
  "$probe" "$limit" 2>"$work/probe.log" || fail "$size bytes: $(cat "$work/probe.log")"
  read -r outcome received <"$work/probe.log"
  [[ $outcome == too-large ]] || fail "$size bytes: $(cat "$work/probe.log")"
  ((received <= limit)) || fail "$size bytes: took $received bytes before refusing"
done
echo "PASS: X clipboard text read whole within the limit and refused early past it"
