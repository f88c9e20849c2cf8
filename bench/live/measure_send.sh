#!/usr/bin/env bash
# Figures of nightglow-send at 50 frames a second over 10 s, to a DDP listener on 127.0.0.1:
# its processor use (the time its thread ran, from /proc/PID/schedstat) and the gaps between
# the frames the listener saw (each frame's push packet), median and 99th percentile.
# Usage: bench/live/measure_send.sh BUILD-DIR
set -euo pipefail
build=$(realpath "${1:-build}")
send=$build/live/nightglow-send
work=$(mktemp -d /tmp/nightglow-measure-send-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export NIGHTGLOW_REGISTRY=$work/registry.reg

# Two frames that differ in every light.
python3 -c '
import sys
with open(sys.argv[1], "w", newline="") as f:
    f.write("BD" * 410 + "\r\n" + "DB" * 410 + "\r\n")' "$work/scene.ngq"

# The listener prints its port, then, once it has seen 12 s of frames, the gaps in ms.
python3 -u - >"$work/listener.out" <<'PY' &
import socket, statistics, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
s.settimeout(5)
times = []
try:
    while True:
        packet = s.recv(2048)
        if packet[0] & 1:  # push: the frame is complete
            times.append(time.monotonic())
except socket.timeout:
    pass
gaps = sorted(1000 * (b - a) for a, b in zip(times, times[1:]) if a >= times[0] + 1)  # after 1 s
print("frames %d, gap median %.3f ms, p99 %.3f ms, max %.3f ms" % (
    len(gaps) + 1, statistics.median(gaps), gaps[int(0.99 * (len(gaps) - 1))], gaps[-1]))
PY
pids+=($!)
for _ in $(seq 50); do [ -s "$work/listener.out" ] && break; sleep 0.1; done
port=$(head -1 "$work/listener.out")

"$send" "$work/scene.ngq" --to "ddp://127.0.0.1:$port" --fps 50 --loop &
send_pid=$!
pids+=("$send_pid")
ran_ns() { read -r run _ <"/proc/$1/schedstat" && echo "$run"; }
sleep 1
before=$(ran_ns "$send_pid")
sleep 10
after=$(ran_ns "$send_pid")
kill -TERM "$send_pid"
wait "$send_pid" || true
echo "nightglow-send at 50 fps: $(((after - before) / 1000000)) ms of processor time in 10 s" \
  "($(((after - before) / 100000000)).$(((after - before) / 10000000 % 10))% of one core)"
wait "${pids[0]}" || true
tail -1 "$work/listener.out"
