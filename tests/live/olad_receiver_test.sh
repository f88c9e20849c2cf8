#!/usr/bin/env bash
# nightglow-send against olad, a real E1.31 and Art-Net receiver: a three-frame scene sent to it
# arrives with every slot of every universe exact (brightness, gamma and a wiring layout
# applied), and the last frame is the one it keeps, which it takes only if every universe's
# sequence numbers rose. olad runs as its own user in a network namespace this test makes, with
# a veth pair on 192.0.2.0/24 (its plugins ignore loopback) and only the plugin under test.
# e131-512 sends universes of 512 channels from channel 5, so lights span two universes.
#   olad_receiver_test.sh NIGHTGLOW_SEND e131|e131-multicast|e131-512|artnet|artnet-broadcast
# Exit status 77 (skipped) without root, olad or network namespaces.
set -euo pipefail
send=$1
protocol=$2

if [ -z "${NIGHTGLOW_IN_NAMESPACE:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v olad >/dev/null || ! getent passwd olad >/dev/null; then
    echo "skipped: needs root and olad (Debian's ola package) with its user"
    exit 77
  fi
  unshare -n true 2>/dev/null || { echo "skipped: no network namespaces"; exit 77; }
  exec timeout 120 unshare -n env NIGHTGLOW_IN_NAMESPACE=1 bash "$0" "$@"
fi

ip link set lo up
ip link add ngsend0 type veth peer name ngsend1
ip addr add 192.0.2.1/24 dev ngsend0
ip addr add 192.0.2.2/24 dev ngsend1
ip link set ngsend0 up
ip link set ngsend1 up

work=$(mktemp -d /tmp/nightglow-olad-XXXXXX)
olad_pid=
# How olad ends (a signal may end it before its own handler is set up) is not the test's result.
cleanup() {
  local status=$?
  if [ -n "$olad_pid" ]; then
    kill "$olad_pid" 2>/dev/null || true
    wait "$olad_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# Every plugin off but the one under test, which listens on the veth address.
mkdir "$work/conf"
for p in artnet dummy e131 espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc pathport renard \
         sandnet shownet spi stageprofi uartdmx usbdmx usbserial; do
  echo "enabled = false" >"$work/conf/ola-$p.conf"
done
slots=(510 1) # a universe's channels, the first light's channel
case $protocol in
  e131 | e131-multicast | e131-512)
    printf 'enabled = true\nip = 192.0.2.1\ninput_ports = 5\noutput_ports = 0\nignore_preview = true\n' \
      >"$work/conf/ola-e131.conf"
    device=E1.31 ports=5 first_universe=1 lights_size=41x20
    target=e131://192.0.2.1/1
    if [ "$protocol" = e131-multicast ]; then
      # Each universe to its group 239.255.0.N, which olad joins on the veth for its ports.
      ip route add 239.255.0.0/16 dev ngsend0
      target=e131://239.255.100.100/1 # a group nobody joins: only the universes' groups reach olad
    fi
    [ "$protocol" = e131-512 ] && slots=(512 5) # 4 + 2460 channels: still five universes
    ;;
  artnet | artnet-broadcast)
    # Its input ports take net 1, sub-net 2 and the low four bits of the universe patched.
    printf 'enabled = true\nip = 192.0.2.1\nnet = 1\nsubnet = 2\n' >"$work/conf/ola-artnet.conf"
    device=ArtNet ports=4 first_universe=17 lights_size=41x16
    target=artnet://192.0.2.1/1.2.1
    [ "$protocol" = artnet-broadcast ] && target=artnet://192.0.2.255/1.2.1 # the veth network's broadcast
    ;;
  *) echo "unknown protocol $protocol"; exit 2 ;;
esac
chown -R olad "$work"
setpriv --reuid=olad --regid="$(id -g olad)" --clear-groups env HOME="$work" \
  olad -c "$work/conf" --no-register-with-dns-sd -l 2 >"$work/olad.log" 2>&1 &
olad_pid=$!

devices=
for _ in $(seq 100); do
  devices=$(ola_dev_info 2>/dev/null || true)
  [[ $devices == *"$device"* ]] && break
  sleep 0.1
done
[[ $devices == *"$device"* ]] || { echo "olad did not start its $device device"; cat "$work/olad.log"; exit 1; }
for ((p = 0; p < ports; p++)); do
  ola_patch -d 1 -p "$p" -i -u $((first_universe + p))
done

# Three different frames; the layout starts at the bottom-right corner and runs back and forth.
python3 - "$work/scene.ngq" <<'PY'
import random, sys
random.seed(7)
with open(sys.argv[1], "w", newline="") as f:
    for _ in range(3):
        f.write("".join(random.choice("ABCDEFGHI") for _ in range(820)) + "\r\n")
PY
NIGHTGLOW_REGISTRY="$work/registry.reg" "$send" "$work/scene.ngq" --to "$target" --fps 20 --size "$lights_size" \
  --first bottom-right --serpentine --brightness 80 --gamma 1.8 \
  $([ "${slots[*]}" = "510 1" ] || echo --universe-size "${slots[0]}" --start-channel "${slots[1]}")

python3 - "$work/scene.ngq" "$lights_size" "$first_universe" "$ports" "${slots[@]}" <<'PY'
import json, math, sys, urllib.request
scene, size, first, ports = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
universe_size, start = int(sys.argv[5]), int(sys.argv[6])
width, height = map(int, size.split("x"))
last = open(scene, newline="").read().split("\r\n")[2]
rgb = {"A": (0, 0, 0), "B": (255, 255, 255), "C": (255, 255, 0), "D": (255, 0, 0), "E": (0, 0, 255),
       "F": (0, 128, 0), "G": (128, 0, 0), "H": (128, 0, 128), "I": (255, 0, 255)}
def channel(v):
    return math.floor(255 * 0.8 * (v / 255) ** 1.8 + 0.5)
# Centred on the 41 x 20 grid, rounding down; wired from the bottom-right, serpentine rows.
top = (20 - height) // 2
expected = [0] * (start - 1)  # the channels before the first light
for light in range(width * height):
    run, step = divmod(light, width)
    if run % 2:
        step = width - 1 - step
    x, y = width - 1 - step, height - 1 - run
    expected += [channel(v) for v in rgb[last[x * 20 + y + top]]]
universes = (len(expected) + universe_size - 1) // universe_size
assert universes == ports, (universes, ports)
for u in range(universes):
    got = json.load(urllib.request.urlopen("http://127.0.0.1:9090/get_dmx?u=%d" % (first + u), timeout=10))["dmx"]
    want = expected[universe_size * u:universe_size * (u + 1)]
    if got != want:
        bad = next(i for i in range(max(len(got), len(want))) if got[i:i + 1] != want[i:i + 1])
        sys.exit("universe %d: slot %d is %s, expected %s (%d slots, expected %d)"
                 % (first + u, bad + 1, got[bad:bad + 1], want[bad:bad + 1], len(got), len(want)))
print("olad received every slot of the last frame in %d universes" % universes)
PY
