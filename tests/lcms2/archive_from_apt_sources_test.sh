#!/usr/bin/env bash
# The Debian archive comes from the machine's own apt sources: one-line and
# deb822 files, comments, options, disabled entries, CD-ROMs, security
# archives and other vendors' archives that use Debian's suite names.
#   archive_from_apt_sources_test.sh SOURCE_DIR
set -euo pipefail
script="$1/scripts/fetch-lcms2.sh"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
failures=0

# expect NAME URI: with the files now under $root, the script names URI
# ("none": it finds no archive and says so).
expect() {
    local got status=0
    got="$(env -u AMBREL_DEBIAN_MIRROR AMBREL_APT_ROOT="$root" bash "$script" --print-archive 2>&1)" ||
        status=$?
    if [ "$2" = none ]; then
        if [ "$status" = 0 ] || [[ "$got" != *"no Debian archive among the machine's apt sources"* ]]; then
            echo "FAIL $1: expected no archive, got: $got"
            failures=$((failures + 1))
            return
        fi
    elif [ "$status" != 0 ] || [ "${got%% *}" != "$2" ]; then
        echo "FAIL $1: expected $2, got: $got"
        failures=$((failures + 1))
        return
    fi
    echo "ok   $1: $got"
}

mkdir -p "$root/etc/apt/sources.list.d" "$root/var/lib/apt/lists"
expect "no sources" none

cat >"$root/etc/apt/sources.list" <<'LIST'
# deb http://commented.example.invalid/debian bookworm main
deb cdrom:[Debian GNU/Linux 12.0.0 _Bookworm_]/ bookworm main
deb [arch=amd64 signed-by=/etc/apt/keyrings/vendor.asc] https://vendor.example.invalid/linux/debian bookworm stable
deb [ arch=amd64 ] http://mirror.example.invalid/debian-security bookworm-security main
  deb http://mirror.example.invalid/debian/ bookworm main contrib # the main archive
LIST
expect "one-line entries, no keyring named" http://mirror.example.invalid/debian

cat >"$root/etc/apt/sources.list.d/debian.sources" <<'SOURCES'
# Disabled, and first: passed over.
Types: deb
URIs: http://disabled.example.invalid/debian
Suites: trixie
Components: main
Enabled: no
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

types: deb deb-src
uris: http://first.example.invalid/debian http://second.example.invalid/debian
suites: trixie trixie-updates
components: main
signed-by: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
expect "deb822 signed by Debian's keyring before a bare one-line entry" \
    http://first.example.invalid/debian

echo "Origin: Debian" >"$root/var/lib/apt/lists/mirror.example.invalid_debian_dists_bookworm_InRelease"
expect "apt's lists show the one-line entry is Debian's" http://mirror.example.invalid/debian

rm -f "$root/etc/apt/sources.list.d/debian.sources" "$root"/var/lib/apt/lists/*
cat >"$root/etc/apt/sources.list" <<'LIST'
deb http://vendor.example.invalid/debian bookworm main
deb [ signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://keyed.example.invalid/debian sid main
LIST
printf 'Origin: Vendor\nLabel: Vendor\n' >"$root/var/lib/apt/lists/vendor.example.invalid_debian_dists_bookworm_InRelease"
expect "an archive whose lists name another origin is passed over" http://keyed.example.invalid/debian

cat >"$root/etc/apt/sources.list" <<'LIST'
deb http://vendor.example.invalid/debian bookworm main
deb http://mirror.example.invalid/debian-security bookworm-security main
deb https://vendor.example.invalid/node nodistro main
LIST
expect "only a vendor's, a security archive and an unknown suite" none

got="$(AMBREL_DEBIAN_MIRROR=http://set.example.invalid/debian/ AMBREL_APT_ROOT="$root" \
    bash "$script" --print-archive)"
[ "${got%% *}" = http://set.example.invalid/debian ] || {
    echo "FAIL AMBREL_DEBIAN_MIRROR: $got"
    failures=$((failures + 1))
}

[ "$failures" = 0 ]
