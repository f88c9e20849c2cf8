# Sourced by the end-to-end tests: a scratch folder and an X server of their own, both gone on
# exit, plus the waits the tests share. Sets $work, DISPLAY and $xvfb_pid.
#   start_x [--wm]     Xvfb on a display it picks itself (-displayfd), with openbox when asked;
#                      a screen of $x_screen (default 1024x768x24)
#   track PID          ends PID on exit
#   wait_for SECS CMD  runs CMD until it succeeds; false when SECS pass first
#   fail MESSAGE       prints MESSAGE and the logs, exits 1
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

start_x() {
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  # The server picks a free display and writes its number to fd 3 once it accepts clients. It
  # must not reset when its last client leaves: a client connecting during the reset fails or
  # hangs (16 of 150 back-to-back xdpyinfo runs did), as XScreenSaver's daemon did when it
  # started right after the test's xdpyinfo had left.
  Xvfb -displayfd 3 -screen 0 "${x_screen:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  track "$xvfb_pid"
  wait_for 60 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=:$(head -n1 "$work/display")
  if [[ ${1:-} == --wm ]]; then
    HOME=$work openbox --sm-disable >"$work/wm.log" 2>&1 &
    track $!
    # A window manager announces itself through the supporting-WM-check property of the root.
    wait_for 60 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
      fail "the window manager did not start"
  fi
}
