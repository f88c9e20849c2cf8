# Sourced by the end-to-end tests: a scratch folder and a virtual X server of their own, both
# removed on exit. Sets $work and DISPLAY; the test sets $saver_pid once it starts the program.
work=$(mktemp -d)
saver_pid=
xvfb_pid=
cleanup() {
  [[ -n $saver_pid ]] && kill "$saver_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# The server picks a free display number and writes it to fd 3 once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")
export NIGHTGLOW_REGISTRY=$work/registry.reg
