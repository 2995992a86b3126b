#!/usr/bin/env bash
# Installs what the Windows build and its Wine tests need on a Debian machine
# (as root, or through sudo): the MinGW-w64 cross compiler for 32-bit Windows
# and a 32-bit Wine, with the 32-bit X libraries its X driver loads for the
# screen's gamma (XF86VidMode) and outputs (RandR, Render). Other apt users
# may hold the lock; wait for them.
set -euo pipefail

packages=(g++-mingw-w64-i686 mingw-w64-i686-dev wine wine32:i386
    libxxf86vm1:i386 libxrandr2:i386 libxrender1:i386)
apt_get=(apt-get -o DPkg::Lock::Timeout=900)
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

added_i386=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    added_i386=1
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || [ "$added_i386" = 1 ] || exit 0

# The lists lock has no timeout option; wait up to ten minutes for it.
for attempt in $(seq 60); do
    $sudo "${apt_get[@]}" update && break
    [ "$attempt" = 60 ] && { echo "setup-windows: apt-get update failed" >&2; exit 1; }
    sleep 10
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
fi
