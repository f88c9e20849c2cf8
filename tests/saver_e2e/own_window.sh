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
  local want=$1 status=0
  shift
  wait_at_most 30 "$saver_pid" || status=$?
  [[ $status -eq $want ]] || fail "exit status $status after $1 (137: still running 30 s later)"
}
ends_with_status_zero() { ends_with_status 0 "$@"; }
geometry() { window_geometry "$1" && echo "${win_width}x${win_height}+${win_x}+${win_y}"; }
our_window() { find_window '^Nightglow$' --pid "$saver_pid"; }
