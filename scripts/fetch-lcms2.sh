#!/usr/bin/env bash
# Unpacks the newest lcms2 source package of Debian's development suite into
# DEST, refusing anything older than MIN_VERSION, from the Debian archive the
# machine's own apt sources name. apt checks the package against the
# archive's signed index; the machine's apt configuration and lists stay
# untouched.
#   fetch-lcms2.sh MIN_VERSION DEST
#   fetch-lcms2.sh --print-archive    the archive URI it would use, and why
#   fetch-lcms2.sh --print-cache      the cache folder it would use
#
# The verified source package and the index are kept in a cache outside the
# build folder, so further build folders need no network:
#   AMBREL_LCMS2_CACHE        the cache (default $XDG_CACHE_HOME/ambrel/lcms2,
#                             or ~/.cache/ambrel/lcms2)
#   AMBREL_LCMS2_SUITE        the suite (default sid)
#   AMBREL_DEBIAN_MIRROR      a Debian archive URI instead of the apt sources'
#   AMBREL_LCMS2_INDEX_MAX_AGE hours a fetched index is used without asking the
#                             archive again (default 24)
#   AMBREL_LCMS2_FETCH_ATTEMPTS, AMBREL_LCMS2_RETRY_SECONDS
#                             fetches of the index before giving up (default 4)
#                             and the first pause between them (default 5, doubling)
#   AMBREL_APT_ROOT           where etc/apt and var/lib/apt/lists are read
#                             (default /), for tests
# Several build folders may configure at once: the cache is locked while it
# is read or written, and every entry is written aside and renamed into place.
set -euo pipefail

me=fetch-lcms2
say() { echo "$me: $*" >&2; }
fail() { say "$*"; exit 1; }

suite="${AMBREL_LCMS2_SUITE:-sid}"
apt_root="${AMBREL_APT_ROOT:-}"
apt_root="${apt_root%/}"
default_keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# ------------------------------------------------ the Debian archive of apt

# Debian's suite names: its codenames, the aliases, and their -updates,
# -backports and -proposed-updates companions.
debian_suite() {
    local base="${1%%-*}"
    case "$base" in
        sid | unstable | testing | stable | oldstable | oldoldstable | experimental | \
            buzz | rex | bo | hamm | slink | potato | woody | sarge | etch | lenny | squeeze | \
            wheezy | jessie | stretch | buster | bullseye | bookworm | trixie | forky | duke)
            return 0 ;;
    esac
    return 1
}

# Every enabled deb/deb-src entry of the apt sources, one URI and suite a
# line: "URI SUITE SIGNED-BY" (SIGNED-BY "-" when absent, "embedded" for a key
# written into the entry). One-line .list files and deb822 .sources files.
apt_entries() {
    local etc="$apt_root/etc/apt" files=() f
    [ -f "$etc/sources.list" ] && files+=("$etc/sources.list")
    # As apt reads them: sources.list, then the folder's files in name order.
    for f in "$etc"/sources.list.d/*; do
        case "$f" in *.list | *.sources) [ -f "$f" ] && files+=("$f") ;; esac
    done
    for f in "${files[@]}"; do
        case "$f" in
            *.sources) awk -f - "$f" <<'AWK'
function flush(   n, u, s, i, j, t, ok) {
    if (uris != "" && suites != "" && tolower(enabled) != "no") {
        ok = 0
        n = split(types, t, /[ \t]+/)
        for (i = 1; i <= n; i++) if (t[i] == "deb" || t[i] == "deb-src") ok = 1
        if (ok) {
            n = split(uris, u, /[ \t]+/)
            split(suites, s, /[ \t]+/)
            for (i = 1; i <= n; i++) if (u[i] != "")
                for (j = 1; j in s; j++) if (s[j] != "")
                    print u[i], s[j], (signed == "" ? "-" : signed)
        }
    }
    types = uris = suites = signed = enabled = field = ""
}
/^[ \t]*#/ { next }
/^[ \t]*$/ { flush(); next }
/^[ \t]/ {
    # A continuation line: more of the field above (a key written inline).
    if (field == "signed-by") signed = "embedded"
    else if (field == "uris") uris = uris " " $0
    else if (field == "suites") suites = suites " " $0
    else if (field == "types") types = types " " $0
    next
}
{
    colon = index($0, ":")
    if (colon == 0) next
    field = tolower(substr($0, 1, colon - 1))
    value = substr($0, colon + 1)
    sub(/^[ \t]+/, "", value); sub(/[ \t]+$/, "", value)
    if (field == "types") types = value
    else if (field == "uris") uris = value
    else if (field == "suites") suites = value
    else if (field == "enabled") enabled = value
    else if (field == "signed-by") signed = (value == "" ? "embedded" : value)
}
END { flush() }
AWK
                ;;
            *) awk -f - "$f" <<'AWK'
{
    sub(/#.*/, "")
    n = split($0, w, /[ \t]+/)
    i = 1
    if (w[i] == "") i++
    if (w[i] != "deb" && w[i] != "deb-src") next
    i++
    signed = "-"
    if (substr(w[i], 1, 1) == "[") {
        # Options: [ key=value ... ], spaces inside the brackets or not.
        opts = ""
        while (i <= n) {
            opts = opts " " w[i]
            if (w[i] ~ /\]$/) { i++; break }
            i++
        }
        gsub(/[\[\]]/, " ", opts)
        m = split(opts, o, /[ \t]+/)
        for (k = 1; k <= m; k++) if (tolower(o[k]) ~ /^signed-by=/) signed = substr(o[k], 11)
    }
    if (i + 1 > n) next
    print w[i], w[i + 1], signed
}
AWK
                ;;
        esac
    done
}

# The file name apt gives a list of URI: no scheme, '/' as '_'.
list_name() {
    local uri="${1#*://}"
    uri="${uri#*@}"
    uri="${uri%/}"
    echo "${uri//\//_}"
}

# The Origin of the Release file apt fetched for URI and SUITE, if it has one.
list_origin() {
    local lists="$apt_root/var/lib/apt/lists" base file
    base="$lists/$(list_name "$1")_dists_${2//\//_}"
    for file in "${base}_InRelease" "${base}_Release"; do
        [ -f "$file" ] || continue
        sed -n 's/^Origin: //p' "$file" | head -n 1
        return
    done
}

# Prints "URI<tab>KEYRING<tab>WHY" of the Debian archive: the first entry that apt's
# lists show to be Debian's, or that is signed by Debian's archive keyring;
# failing those, the first without a keyring of its own whose suite is one of
# Debian's. Security archives carry no development suite and are passed over.
debian_archive() {
    if [ -n "${AMBREL_DEBIAN_MIRROR:-}" ]; then
        local keyring=-
        [ -f "$default_keyring" ] && keyring="$default_keyring"
        printf '%s\t%s\t%s\n' "${AMBREL_DEBIAN_MIRROR%/}" "$keyring" "set by AMBREL_DEBIAN_MIRROR"
        return 0
    fi
    local uri entry_suite signed origin weak=""
    while read -r uri entry_suite signed; do
        case "$uri" in cdrom:*) continue ;; esac
        case "$entry_suite" in *-security | */updates) continue ;; esac
        case "${uri%/}" in *-security) continue ;; esac
        origin="$(list_origin "$uri" "$entry_suite")"
        if [ -n "$origin" ] && [ "$origin" != Debian ]; then continue; fi
        local keyring="$signed"
        if [ "$signed" = - ] || [ "$signed" = embedded ] || [ ! -f "$apt_root$signed" ]; then
            keyring=-
            [ -f "$default_keyring" ] && keyring="$default_keyring"
        else
            keyring="$apt_root$signed"
        fi
        if [ "$origin" = Debian ]; then
            printf '%s\t%s\t%s\n' "${uri%/}" "$keyring" "apt's lists give its $entry_suite the origin Debian"
            return 0
        fi
        case "$(basename -- "$signed")" in
            debian-archive-*)
                printf '%s\t%s\t%s\n' "${uri%/}" "$keyring" "signed by Debian's archive keyring"
                return 0 ;;
        esac
        if [ -z "$weak" ] && [ "$signed" = - ] && debian_suite "$entry_suite"; then
            weak="$(printf '%s\t%s\t%s' "${uri%/}" "$keyring" "a Debian suite ($entry_suite), no keyring of its own")"
        fi
    done < <(apt_entries)
    [ -n "$weak" ] || return 1
    echo "$weak"
}

no_archive_help() {
    fail "no Debian archive among the machine's apt sources ($apt_root/etc/apt/sources.list and" \
        "sources.list.d/*.list, *.sources); add the Debian mirror to them, or set" \
        "AMBREL_DEBIAN_MIRROR to a Debian archive URI"
}

# The cache folder, made absolute; empty when there is no home to put it in.
cache_folder() {
    local folder="${AMBREL_LCMS2_CACHE:-}" home="${HOME:-}"
    if [ -z "$folder" ] && [ -n "${XDG_CACHE_HOME:-}" ]; then folder="$XDG_CACHE_HOME/ambrel/lcms2"; fi
    [ -n "$home" ] || home="$(getent passwd "$(id -u)" 2>/dev/null | cut -d: -f6)"
    if [ -z "$folder" ] && [ -n "$home" ]; then folder="$home/.cache/ambrel/lcms2"; fi
    [ -z "$folder" ] || realpath -m -- "$folder"
}

if [ "${1:-}" = --print-cache ]; then
    cache_folder
    exit 0
fi

if [ "${1:-}" = --print-archive ]; then
    archive="$(debian_archive)" || no_archive_help
    IFS=$'\t' read -r uri keyring why <<<"$archive"
    [ "$keyring" = - ] && keyring="the machine's trusted keys"
    echo "$uri ($why; keyring $keyring)"
    exit 0
fi

[ $# -eq 2 ] || { echo "usage: $0 MIN_VERSION DEST | --print-archive | --print-cache" >&2; exit 2; }
min_version="$1"
dest="$2"

# ----------------------------------------------------------------- the cache

cache="$(cache_folder)"
[ -n "$cache" ] || fail "no cache folder: no XDG_CACHE_HOME, no home folder; set AMBREL_LCMS2_CACHE"
mkdir -p "$cache"
exec 9>>"$cache/lock"
if ! flock -n 9; then
    say "waiting for another build folder's use of $cache"
    flock -w 1800 9 || fail "the cache $cache stayed locked for 30 minutes ($cache/lock)"
fi
# Whatever an interrupted run left aside.
rm -rf "$cache"/.incoming.* "$dest.unpack"

index="$cache/index-$suite"
lists="$index/lists"
mkdir -p "$lists/partial" "$index/archives/partial"

# Writes standard input to FILE through a rename, so no reader (nor a hard
# link of the cache) ever sees half of it.
write_atomically() {
    local tmp
    tmp="$(mktemp "$1.XXXXXX")"
    cat >"$tmp"
    mv -f "$tmp" "$1"
}

apt_options=(
    -o "Dir::Etc::sourcelist=$index/sources.list"
    -o "Dir::Etc::sourceparts=/dev/null"
    -o "Dir::State::Lists=$lists"
    -o "Dir::Cache=$index"
    -o "Dir::Cache::archives=$index/archives"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=$(id -un)"
    -o "Acquire::Retries=0"
)

have_index() { compgen -G "$lists/*_Sources*" >/dev/null; }
index_fresh() {
    local max_age="${AMBREL_LCMS2_INDEX_MAX_AGE:-24}"
    [ -f "$index/fetched" ] && have_index &&
        [ -n "$(find "$index/fetched" -mmin "-$((max_age * 60))" 2>/dev/null)" ]
}

# The cached packages, newest first: "VERSION DIR" for each entry whose files
# still match the archive's checksums.
cached_packages() {
    local dir
    for dir in "$cache"/lcms2_*/; do
        [ -f "$dir/SHA256SUMS" ] || continue
        (cd "$dir" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1) || continue
        echo "$(cat "$dir/VERSION") ${dir%/}"
    done | sort -V -r -k1,1
}

newest_cached() {
    local version dir
    while read -r version dir; do
        if dpkg --compare-versions "${version%-*}" ge "$min_version"; then
            echo "$version $dir"
            return 0
        fi
    done < <(cached_packages)
    return 1
}

# ---------------------------------------------------------------- the index

index_note=""
if index_fresh; then
    index_note="the cached index of $(date -r "$index/fetched" '+%Y-%m-%d %H:%M')"
else
    if archive="$(debian_archive)"; then
        IFS=$'\t' read -r uri keyring why <<<"$archive"
        if [ "$keyring" = - ]; then
            line="deb-src $uri $suite main"
        else
            line="deb-src [signed-by=$keyring] $uri $suite main"
        fi
        # The index on disk belongs to the sources.list beside it: a new one
        # takes its place only once its index has arrived.
        echo "$line" | write_atomically "$index/sources.list.next"
        # With an index or a package at hand one try is enough: the network
        # may simply be away.
        attempts="${AMBREL_LCMS2_FETCH_ATTEMPTS:-4}"
        if have_index || newest_cached >/dev/null; then attempts=1; fi
        pause="${AMBREL_LCMS2_RETRY_SECONDS:-5}"
        fetched=0
        last_error=""
        for ((attempt = 1; attempt <= attempts; attempt++)); do
            # apt-get update succeeds even when nothing could be fetched; only
            # --error-on=any and an index on disk say that one was.
            if errors="$(apt-get "${apt_options[@]}" -o "Dir::Etc::sourcelist=$index/sources.list.next" \
                -qq --error-on=any update 2>&1)" && have_index; then
                fetched=1
                break
            fi
            last_error="$(printf '%s\n' "$errors" | grep -m 1 -E '^(E|W|Err):' || true)"
            [ -n "$last_error" ] || last_error="no Sources index arrived"
            if [ "$attempt" -lt "$attempts" ]; then
                say "attempt $attempt of $attempts: $last_error; again in ${pause} s"
                sleep "$pause"
                pause=$((pause * 2))
            fi
        done
        if [ "$fetched" = 1 ]; then
            mv -f "$index/sources.list.next" "$index/sources.list"
            date '+%s' | write_atomically "$index/fetched"
            index_note="index fetched from $uri"
        else
            index_problem="Debian's package index could not be fetched (deb-src $uri $suite main, $attempts attempt(s): $last_error)"
        fi
    else
        index_problem="no Debian archive among the machine's apt sources"
    fi
    if [ -z "$index_note" ] && have_index && [ -f "$index/fetched" ]; then
        say "${index_problem}; using the index fetched on $(date -r "$index/fetched" '+%Y-%m-%d %H:%M')"
        index_note="the cached index"
    fi
fi

# --------------------------------------------------------------- the package

unpack() {  # VERSION DIR
    local version="$1" entry="$2" tree
    mkdir -p "$dest.unpack"
    # The files were checked against the archive's checksums just now.
    (cd "$dest.unpack" && dpkg-source --no-check -x "$entry"/*.dsc lcms2 >/dev/null)
    tree="$dest.unpack/lcms2"
    [ -f "$tree/include/lcms2.h" ] || fail "the unpacked lcms2 $version has no include/lcms2.h"
    echo "${version%-*}" >"$tree/AMBREL_LCMS2_VERSION"
    rm -rf "$dest"
    mv "$tree" "$dest"
    rm -rf "$dest.unpack"
}

# unpack_cached PROBLEM VERSION DIR: the package cached earlier serves instead.
unpack_cached() {
    say "$1; using the cached lcms2 $2"
    unpack "$2" "$3"
    echo "$me: lcms2 $2 from the cache $3 in $dest"
    exit 0
}

if [ -z "$index_note" ]; then
    if cached="$(newest_cached)"; then unpack_cached "$index_problem" "${cached%% *}" "${cached#* }"; fi
    if [ "$index_problem" = "no Debian archive among the machine's apt sources" ]; then
        no_archive_help
    fi
    fail "$index_problem. Connect this machine to its Debian mirror (or set AMBREL_DEBIAN_MIRROR" \
        "to a reachable Debian archive) and configure again, install liblcms2-dev $min_version or" \
        "later, or fill the cache $cache from a machine that has fetched it"
fi

version="$(apt-cache "${apt_options[@]}" showsrc lcms2 2>/dev/null | sed -n 's/^Version: //p' |
    sort -V | tail -n 1)" || true
if [ -z "$version" ]; then
    if cached="$(newest_cached)"; then unpack_cached "the index has no lcms2 source package ($index_note)" "${cached%% *}" "${cached#* }"; fi
    fail "no lcms2 source package in Debian $suite ($index_note)"
fi
upstream="${version%-*}"
if ! dpkg --compare-versions "$upstream" ge "$min_version"; then
    fail "Debian $suite has lcms2 $version, older than $min_version"
fi

entry="$cache/lcms2_${version//:/%3a}"
if ! (cd "$entry" 2>/dev/null && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1); then
    incoming="$(mktemp -d "$cache/.incoming.XXXXXX")"
    # The archive's own checksums of the package's files, from the signed index.
    apt-cache "${apt_options[@]}" showsrc lcms2 2>/dev/null | awk -v want="$version" '
        /^Version: / { current = ($2 == want) }
        /^[^ ]/ { inblock = current && /^Checksums-Sha256:/; next }
        inblock && NF == 3 { print $1 "  " $3 }' | sort -u >"$incoming/SHA256SUMS" || true
    [ -s "$incoming/SHA256SUMS" ] || fail "the index gives no checksums for lcms2 $version"
    if ! (cd "$incoming" && apt-get "${apt_options[@]}" -qq source --download-only \
        "lcms2=$version" >/dev/null 2>"$incoming/errors") ||
        ! (cd "$incoming" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1); then
        problem="the lcms2 $version source package could not be downloaded ($(grep -m 1 -E '^(E|W):' "$incoming/errors" || echo 'its files do not match the index'))"
        rm -rf "$incoming"
        if cached="$(newest_cached)"; then unpack_cached "$problem" "${cached%% *}" "${cached#* }"; fi
        fail "$problem; connect this machine to its Debian mirror and configure again"
    fi
    rm -f "$incoming/errors"
    echo "$version" >"$incoming/VERSION"
    rm -rf "$entry"
    mv "$incoming" "$entry"
    # A new version replaces the older ones: build folders keep their own copy.
    for old in "$cache"/lcms2_*/; do
        [ "${old%/}" = "$entry" ] || rm -rf "${old%/}"
    done
fi
unpack "$version" "$entry"
echo "$me: lcms2 $version from Debian $suite ($index_note) in $dest"
