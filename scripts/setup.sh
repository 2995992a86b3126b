#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (as root, or through sudo).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libcairo2-dev dpkg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev valgrind
  libx11-dev libxrandr-dev libxcb1-dev libxcb-randr0-dev xserver-xorg-core xserver-xorg-video-dummy
  libsystemd-dev dbus-daemon colord mutter
  libwayland-dev libwayland-bin wayland-protocols librust-wayland-protocols-dev
  libmutter-test-11 libmutter-11-dev xvfb
  libxxf86vm-dev
  libmpfr-dev python3
  groff-base
  strace
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  # Another apt (unattended upgrades on a fresh machine) may hold the lock:
  # wait for it rather than fail at once.
  lock=(-o DPkg::Lock::Timeout=300)
  $sudo apt-get "${lock[@]}" update
  $sudo apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"
fi
