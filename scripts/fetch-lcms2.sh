#!/usr/bin/env bash
# Unpacks the newest lcms2 source package of Debian's development suite into
# DEST, refusing anything older than MIN_VERSION. apt checks the package
# against the archive's signed index; the machine's own apt configuration and
# lists stay untouched (private source list, lists and cache under DEST).
#   fetch-lcms2.sh MIN_VERSION DEST
set -euo pipefail
min_version="$1"
dest="$2"
suite="${AMBREL_LCMS2_SUITE:-sid}"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

work="$dest.apt"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/unpack"
echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main" >"$work/sources.list"
apt_options=(
    -o "Dir::Etc::sourcelist=$work/sources.list"
    -o "Dir::Etc::sourceparts=/dev/null"
    -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache=$work/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=$(id -un)"
)

for attempt in 1 2 3; do
    apt-get "${apt_options[@]}" -qq update && break
    [ "$attempt" = 3 ] && { echo "fetch-lcms2: apt-get update failed" >&2; exit 1; }
    sleep 5
done

version="$(apt-cache "${apt_options[@]}" showsrc lcms2 | sed -n 's/^Version: //p' | sort -V | tail -n 1)"
if [ -z "$version" ]; then
    echo "fetch-lcms2: no lcms2 source package in Debian $suite" >&2
    exit 1
fi
upstream="${version%-*}"
if ! dpkg --compare-versions "$upstream" ge "$min_version"; then
    echo "fetch-lcms2: Debian $suite has lcms2 $version, older than $min_version" >&2
    exit 1
fi

(cd "$work/unpack" && apt-get "${apt_options[@]}" -qq source "lcms2=$version" >/dev/null)
tree="$(find "$work/unpack" -mindepth 1 -maxdepth 1 -type d -name 'lcms2-*' | head -n 1)"
[ -f "$tree/include/lcms2.h" ] || { echo "fetch-lcms2: unpacked tree has no include/lcms2.h" >&2; exit 1; }
rm -rf "$dest"
mv "$tree" "$dest"
echo "$upstream" >"$dest/AMBREL_LCMS2_VERSION"
rm -rf "$work"
echo "fetch-lcms2: lcms2 $version from Debian $suite in $dest"
