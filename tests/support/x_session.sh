# Sourced by the end-to-end tests (and the scripts that measure or picture the programs): a
# scratch folder and an X server of their own, both gone on exit, plus the waits and screen
# reads they share. Sets $work, DISPLAY and $xvfb_pid.
#   start_x [--wm] [--size WxH]
#                      Xvfb on a display it picks itself (-displayfd), 1024x768 unless told,
#                      with openbox when asked
#   track PID          ends PID on exit
#   wait_for SECS CMD  runs CMD until it succeeds; false when SECS pass first
#   wait_at_most SECS PID
#                      waits for PID, a child of this shell, and returns its status; kills it
#                      after SECS (status 137), so that a hang fails instead of stalling
#   fail MESSAGE       prints MESSAGE and the logs, exits 1
#   pixel X Y          the colour of the screen at X Y, as #RRGGBB
#   pixel_is X Y RGB   true when that pixel has the colour RGB (#RRGGBB)
#   find_window NAME [OPTION...]
#                      the id of the first visible window whose name matches the regular
#                      expression NAME (and xdotool search's OPTIONs, such as --pid PID),
#                      once there is one (false after 60 s)
#   window_geometry W  sets win_x, win_y, win_width and win_height: where window W's client
#                      area is on the screen (without a window manager's frame)
# Bounds are generous on purpose: under the sanitizers on a loaded machine a program takes
# many times its usual time, and a wait ends as soon as its state is seen.

work=$(mktemp -d)
tracked=()
cleanup() {
  local pid
  for pid in "${tracked[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

track() { tracked+=("$1"); }

fail() {
  echo "FAIL: $*" >&2
  local log
  for log in "$work"/*.log; do
    [[ -s $log ]] && sed "s|^|$(basename "$log" .log): |" "$log" >&2
  done
  exit 1
}

wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# xdotool's own --sync gives up with BadWindow when a window (a menu, a completer) goes away
# while it walks the window tree: each failed search is simply asked again.
find_window() {
  local name=$1 deadline=$((SECONDS + 60)) id
  shift
  while :; do
    id=$(xdotool search --onlyvisible "$@" --name "$name" 2>/dev/null | head -1) || true
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

start_x() {
  local wm=no size=1024x768
  while (($#)); do
    case $1 in
      --wm) wm=yes ;;
      --size) size=$2 && shift ;;
    esac
    shift
  done
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  # The server picks a free display and writes its number to fd 3 once it accepts clients. It
  # must not reset when its last client leaves: a client connecting during the reset fails or
  # hangs (16 of 150 back-to-back xdpyinfo runs did), as XScreenSaver's daemon did when it
  # started right after the test's xdpyinfo had left.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  track "$xvfb_pid"
  wait_for 60 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=:$(head -n1 "$work/display")
  if [[ $wm == yes ]]; then
    HOME=$work openbox --sm-disable >"$work/wm.log" 2>&1 &
    track $!
    # A window manager announces itself through the supporting-WM-check property of the root.
    wait_for 60 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
      fail "the window manager did not start"
  fi
}

pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

window_geometry() {
  local info
  info=$(xwininfo -id "$1")
  win_x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  win_y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
  win_width=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
  win_height=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
}

wait_at_most() {
  local pid=$2 status=0 watchdog
  (
    trap 'kill $sleeper' TERM
    sleep "$1" &
    sleeper=$!
    wait "$sleeper" && kill -KILL "$pid"
  ) >/dev/null 2>&1 &
  watchdog=$!
  wait "$pid" || status=$?
  kill "$watchdog" 2>/dev/null || true
  return "$status"
}
