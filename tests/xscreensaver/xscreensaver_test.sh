#!/usr/bin/env bash
# Debian's real XScreenSaver runs the installed hack. It refuses to start hacks as root, so the
# daemon and its commands run as nobody with a home of their own. Its only program is
# Nightglow with --root and no scene named anywhere, so the first example plays: activating it
# shows that scene's lights centred and scaled on the screen; deactivating it ends the hack.
set -euo pipefail
build=$1
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/pixels.sh"
start_x
chmod 755 "$work"

# Installed as a user would, so the hack is found through the libexec link and the examples
# beside the prefix.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  fail "install failed: $(cat "$work/install.log")"
hack=$prefix/libexec/xscreensaver/nightglow
[[ -L $hack && $(readlink "$hack") == ../../bin/nightglow-saver ]] || fail "no relative link to the saver at $hack"
# The settings program's description: the command, a chooser that starts at the first example,
# the speed slider over the saver dialog's range.
description=$prefix/share/xscreensaver/config/nightglow.xml
xml() { xmllint --xpath "$1" "$description"; }
xmllint --noout "$description" || fail "the description is no XML"
[[ $(xml 'string(/screensaver/command/@arg)') == "--root --speed 20000" ]] || fail "no --root command"
[[ $(xml 'string(//file/@arg)') == "--file %" ]] || fail "no file chooser"
[[ -s $(xml 'string(//file/@default)') && $(xml 'string(//file/@default)') == "$prefix"/share/nightglow/examples/* ]] ||
  fail "the chooser does not start at an installed example"
[[ $(xml 'concat(//number/@arg, " ", //number/@low, "-", //number/@high, " ", //number/@default)') == "--speed % 0-80000 20000" ]] ||
  fail "no speed slider over 0 to 80000"

home=$work/home
mkdir "$home"
cat >"$home/.xscreensaver" <<CONFIG
timeout: 1:00:00
lock: False
fade: False
unfade: False
splash: False
mode: one
selected: 0
programs: "Nightglow" $hack --root \\n
CONFIG
chown -R nobody:nogroup "$home"
# Each program in the list execs the next, so a command started this way keeps its PID.
nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups
  env HOME="$home" DISPLAY="$DISPLAY" NIGHTGLOW_REGISTRY="$home/no-store/registry.reg" LSAN_OPTIONS="${LSAN_OPTIONS:-}")
as_nobody() { "${nobody[@]}" "$@"; }
as_nobody xdpyinfo >/dev/null 2>&1 || fail "the X server does not accept nobody"

"${nobody[@]}" xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
daemon=$!
track "$daemon"
wait_for 60 as_nobody xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon did not start"

# The daemon runs its hacks from a child of its own (xscreensaver-gfx): the hack is the
# daemon's grandchild, and it must be the installed saver reached through the link.
hack_pid() {
  local children pid
  children=$(pgrep -d, -P "$daemon") || return 1
  pid=$(pgrep -P "$children" -x nightglow) || return 1
  [[ $(readlink "/proc/$pid/exe") == "$(readlink -f "$prefix/bin/nightglow-saver")" ]] || return 1
  echo "$pid"
}
as_nobody xscreensaver-command -activate >/dev/null || fail "activate refused"
wait_for 60 hack_pid >/dev/null || fail "the hack did not start"
pid=$(hack_pid)

# The first example is the banner: chasing borders of red and maroon lights along the top and
# bottom rows, whatever its frame. On 1024 × 768 the lights are doubled and centred at (21, 145).
{
  for ((c = 0; c < 41; c++)); do
    x=$((21 + (5 + 12 * c) * 2))
    echo "$x,$((145 + 5 * 2)) 255,0,0|128,0,0"
    echo "$x,$((145 + (5 + 12 * 19) * 2)) 255,0,0|128,0,0"
  done
  for at in 0,0 20,155 1004,155 512,144 512,623 1023,767; do echo "$at 0,0,0"; done
} >"$work/expected.txt"
borders_shown() {
  import -window root "$work/screen.png" 2>/dev/null && check_pixels "$work/screen.png" "$work/expected.txt" >"$work/pixels.log"
}
wait_for 60 borders_shown || fail "the screen does not show the banner: $(head -n5 "$work/pixels.log")"

[[ $(hack_pid) == "$pid" ]] || fail "the hack $pid was replaced by $(hack_pid)"
as_nobody xscreensaver-command -deactivate >/dev/null || fail "deactivate refused"
start=$(date +%s%N)
wait_for 30 sh -c "! kill -0 $pid 2>/dev/null" || fail "the hack $pid still runs 30 s later"
echo "the hack ended $((($(date +%s%N) - start) / 1000000)) ms after -deactivate"
grep -i "nightglow.*\(crash\|abnormal\|signal\)" "$work/daemon.log" && fail "the hack did not end cleanly"
as_nobody xscreensaver-command -exit >/dev/null || true
echo "XScreenSaver showed the banner and ended the hack"
