#!/usr/bin/env bash
# Both programs ignore SIGXFSZ, so that a file-size limit fails a save with the write error
# instead of ending the program with its unsaved document. Read from each running
# program's ignored-signal mask.
#   programs_ignore_sigxfsz.sh EDITOR SAVER
set -euo pipefail
signal=$(kill -l XFSZ)
ignored() { # PID PROGRAM: is SIGXFSZ in the ignored set of PID, once it runs PROGRAM?
  local mask
  [ "$(readlink "/proc/$1/exe")" = "$(realpath "$2")" ] || return 1
  mask=$(sed -n 's/^SigIgn:\t*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (( (16#$mask >> (signal - 1)) & 1 ))
}

store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
export QT_QPA_PLATFORM=offscreen NIGHTGLOW_REGISTRY="$store/registry.reg"
status=0
for program in "$@"; do
  # Ignored signals pass on to a child: each starts with the default action, or a program
  # started from a shell that ignores the signal would pass without doing anything.
  env --default-signal=XFSZ "$program" &
  pid=$!
  seen=no
  for _ in $(seq 200); do # up to 20 s for a loaded machine; usually at once
    if ignored "$pid" "$program"; then
      seen=yes
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$(basename "$program"): SIGXFSZ ignored: $seen"
  [ "$seen" = yes ] || status=1
done
exit $status
