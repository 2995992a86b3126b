#!/usr/bin/env bash
# A second build folder configures and builds Little CMS with the network
# cut, from a copy of the cache the first build filled (index and package,
# or the package alone, or while another build holds the cache); with nothing
# cached the configure fails with one clear message.
#   offline_build_folder_test.sh SOURCE_DIR CACHE_DIR WORK_DIR
set -euo pipefail
source_dir="$1"
cache="$2"
work="$3"
project="$source_dir/tests/lcms2/offline_project"
rm -rf "$work"
mkdir -p "$work"

# A network namespace of its own (as root, or in a user namespace); failing
# both, apt is pointed at a port nothing listens on.
if unshare -n true 2>/dev/null; then
    offline=(unshare -n)
elif unshare -rn true 2>/dev/null; then
    offline=(unshare -rn)
else
    offline=(env AMBREL_DEBIAN_MIRROR=http://127.0.0.1:9/debian)
fi
echo "network cut by: ${offline[*]}"

output=""
status=0
# configure CACHE BUILD: the index counts as stale, so the archive is asked
# (twice, without a pause, when nothing is cached) and cannot answer.
configure() {
    set +e
    output="$("${offline[@]}" env AMBREL_LCMS2_CACHE="$1" AMBREL_LCMS2_INDEX_MAX_AGE=0 \
        AMBREL_LCMS2_FETCH_ATTEMPTS=2 AMBREL_LCMS2_RETRY_SECONDS=0 \
        cmake -S "$project" -B "$2" -DAMBREL_SOURCE_DIR="$source_dir" \
        -DAMBREL_LCMS2_FROM_SOURCE=ON 2>&1)"
    status=$?
    set -e
}
fail() {
    echo "FAIL: $*"
    printf '%s\n' "$output"
    exit 1
}
count() { grep -c -F -- "$1" <<<"$output" || true; }
expect_once() { [ "$(count "$1")" = 1 ] || fail "expected once: $1"; }

# --- nothing cached: one clear message, after the retries
configure "$work/empty-cache" "$work/build-nothing"
[ "$status" != 0 ] || fail "configured with nothing cached and no network"
expect_once "Debian's package index could not be fetched"
expect_once "attempt 1 of 2"
[ "$(count "deb-src' URIs")" = 0 ] || fail "apt's own complaint came through"
echo "nothing cached: the configure fails with one message"

# --- the cache of the first build
valid=""
for entry in "$cache"/lcms2_*/; do
    [ -f "$entry/SHA256SUMS" ] && valid="$entry"
done
if [ -z "$cache" ] || [ -z "$valid" ]; then
    echo "SKIP: no lcms2 source package in the cache '$cache' (the system's Little CMS is used)"
    exit 77
fi
version="$(cat "$valid/VERSION")"
upstream="${version%-*}"
mkdir -p "$work/cache" "$work/packages"
# Under the cache's lock, so no other build folder writes it meanwhile; hard
# links where the file system allows (the script only ever renames into place).
# shellcheck disable=SC2016  # expanded by the inner shell
flock "$cache/lock" bash -c '
    cp -al "$1"/. "$2" 2>/dev/null || cp -a "$1"/. "$2"
    cp -al "$1"/lcms2_* "$3" 2>/dev/null || cp -a "$1"/lcms2_* "$3"' _ \
    "$cache" "$work/cache" "$work/packages"
rm -f "$work/cache/lock"

configure "$work/cache" "$work/build-index"
[ "$status" = 0 ] || fail "a second build folder did not configure from the cache"
expect_once "Debian's package index could not be fetched"
expect_once "using the index fetched on"
expect_once "Little CMS: $upstream built from Debian's source package"
cmake --build "$work/build-index" -j4 >"$work/build.log" 2>&1 || { output="$(cat "$work/build.log")"; fail "build"; }
read -r recorded encoded < <("$work/build-index/lcms2_version")
[ "$recorded" = "$upstream" ] || fail "recorded $recorded, cached $upstream"
[ "$encoded" -ge 2190 ] || fail "the built library reports $encoded"
echo "index and package cached: configured and built lcms2 $recorded offline"

configure "$work/packages" "$work/build-package"
[ "$status" = 0 ] || fail "a build folder did not configure from the cached package alone"
expect_once "using the cached lcms2 $version"
echo "package alone cached: configured offline"

# --- another build folder holds the cache: this one waits, then goes on
lock="$work/cache/lock"
flock "$lock" sleep 2 &
holder=$!
until ! flock -n "$lock" true; do sleep 0.05; done
configure "$work/cache" "$work/build-waiting"
wait "$holder"
[ "$status" = 0 ] || fail "no configure after the lock was released"
expect_once "waiting for another build folder's use of $work/cache"
echo "locked cache: waited, then configured"
