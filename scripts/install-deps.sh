#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev libpng-dev zlib1g-dev
  libzstd-dev  # FSEQ's compressed blocks
  # the code export's consumers: AVR and Cortex-M0+ compilers, and simavr to run the AVR player
  gcc-avr avr-libc binutils-avr gcc-arm-none-eabi libnewlib-arm-none-eabi simavr libsimavr-dev libelf-dev
  gifsicle  # the renderer's GIFs are measured against its -O3
  # the bitmap fonts banners are made with, and FreeType, which the tests read them with too
  fonts-spleen unifont libfreetype-dev
  libicu-dev  # the bidirectional algorithm, for right-to-left text in banners
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick x11-utils openbox xclip
  xscreensaver libxml2-utils procps
  ola  # olad: a real E1.31 and Art-Net receiver for nightglow-send's tests
  iproute2 util-linux  # the veth pair and the network namespace those tests make
  fonts-dejavu-core fonts-liberation2 adwaita-icon-theme xdg-utils
  # the installed tree and the Debian package, checked with the desktop's own tools
  desktop-file-utils shared-mime-info libfile-mimeinfo-perl appstream man-db librsvg2-bin dpkg-dev lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
