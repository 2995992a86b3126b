#!/usr/bin/env bash
# Installs what the wlroots suite (tests/wayland/, label wayland) needs on a
# Debian machine, as root or through sudo: sway and swaymsg (bookworm's 1.7
# on wlroots 0.15), wlroots' headers for the gamma shim the suite preloads
# into the compositor, and, when run as root, the ordinary user the
# compositor and the tool run as (sway refuses to run as root).
set -euo pipefail

packages=(
  sway libwlroots-dev
  libwayland-dev libpixman-1-dev
  debootstrap
)

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  lock=(-o DPkg::Lock::Timeout=300)
  $sudo apt-get "${lock[@]}" update
  $sudo apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# The suite's user when the tests run as root; its name is the suite's too
# (tests/wayland/compositor_user.cpp).
user=ambrel-wl
if [ "$(id -u)" -eq 0 ] && ! id -u "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi
