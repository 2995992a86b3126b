#!/usr/bin/env bash
# Makes, or reuses, a Debian trixie chroot holding the wlroots 0.18
# compositors the trixie stage tests on (sway and labwc) and wlroots 0.18's
# headers (for the gamma shim), from the Debian archive the machine's own apt
# sources name (as fetch-lcms2.sh finds it). A minimal variant: only what
# the two compositors need. Needs root (debootstrap, chroot).
#   setup-trixie-compositors.sh          prints the chroot's path when ready
#   AMBREL_TRIXIE_ROOT    the chroot (default $XDG_CACHE_HOME/ambrel/trixie-compositors,
#                         or ~/.cache/ambrel/trixie-compositors)
#   AMBREL_DEBIAN_MIRROR  a Debian archive URI instead of the apt sources'
# A chroot is made aside and renamed into place once complete, and it holds
# the list of packages it was made with: a complete one with the same list
# is reused as it is, anything else is made again.
set -euo pipefail
cd "$(dirname "$0")/.."

me=setup-trixie-compositors
say() { echo "$me: $*" >&2; }
fail() { say "$*"; exit 1; }

packages=(sway labwc libwlroots-0.18-dev)
cache="${XDG_CACHE_HOME:-${HOME:-}/.cache}"
root="${AMBREL_TRIXIE_ROOT:-$cache/ambrel/trixie-compositors}"
stamp=.ambrel-compositors
want="trixie minbase ${packages[*]}"

if [ -f "$root/$stamp" ] && [ "$(cat "$root/$stamp")" = "$want" ]; then
    echo "$root"
    exit 0
fi
[ "$(id -u)" -eq 0 ] || fail "debootstrap and chroot need root"
command -v debootstrap >/dev/null || fail "no debootstrap (scripts/setup-wayland.sh installs it)"

if [ -n "${AMBREL_DEBIAN_MIRROR:-}" ]; then
    archive="$AMBREL_DEBIAN_MIRROR"
else
    archive="$(bash scripts/fetch-lcms2.sh --print-archive)" || fail "no Debian archive in apt's sources"
    archive="${archive%% *}"
fi

mkdir -p "$(dirname "$root")"
partial="$root.partial"
# Whatever an interrupted run left aside, and an outdated chroot.
rm -rf --one-file-system "$partial"
started=$SECONDS
say "debootstrap trixie (minbase) from $archive into $partial"
debootstrap --variant=minbase trixie "$partial" "$archive" >"$partial.log" 2>&1 ||
    { tail -20 "$partial.log" >&2; fail "debootstrap failed (the log: $partial.log)"; }
say "installing ${packages[*]} in the chroot"
if ! DEBIAN_FRONTEND=noninteractive chroot "$partial" apt-get install -y --no-install-recommends \
    "${packages[@]}" >>"$partial.log" 2>&1; then
    tail -20 "$partial.log" >&2
    fail "apt-get in the chroot failed (the log: $partial.log)"
fi
chroot "$partial" apt-get clean
echo "$want" >"$partial/$stamp"
rm -rf --one-file-system "$root"
mv "$partial" "$root"
rm -f "$partial.log"
say "ready in $((SECONDS - started)) s"
echo "$root"
