# Sourced by the tests of the saver's windows of its own, after x_session.sh.
#   start_saver ARG...      the saver ($saver) with ARGs, playing $work/show.ngq; sets saver_pid,
#                           its standard error in $work/saver.log
#   ends_with_status N WHAT waits for the saver to end, fails unless with status N (a watchdog
#                           kills it after 30 s)
#   ends_with_status_zero WHAT
#   geometry W              window W's WxH+X+Y
#   our_window              the saver's window, once it shows

start_saver() {
  "$saver" "$@" --file "$work/show.ngq" 2>"$work/saver.log" &
  saver_pid=$!
  track "$saver_pid"
}
ends_with_status() {
  local want=$1 status=0 watchdog
  shift
  (
    trap 'kill $sleeper' TERM
    sleep 30 &
    sleeper=$!
    wait "$sleeper" && kill -KILL "$saver_pid"
  ) >/dev/null 2>&1 &
  watchdog=$!
  wait "$saver_pid" || status=$?
  kill "$watchdog" 2>/dev/null || true
  [[ $status -eq $want ]] || fail "exit status $status after $1 (137: still running 30 s later)"
}
ends_with_status_zero() { ends_with_status 0 "$@"; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print w "x" h "+" x "+" y}'; }
our_window() { find_window '^Nightglow$' --pid "$saver_pid"; }
