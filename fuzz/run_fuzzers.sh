#!/usr/bin/env bash
# Runs every fuzz target built in <dir> for <seconds> each under ASan and
# UBSan, from the written seeds and the inputs that once reproduced a fault
# (fuzz/regressions/<target>/, each also run once on its own beforehand).
# Any crash, sanitizer report, leak, or input slower than one second fails.
set -euo pipefail
dir="${1:?usage: run_fuzzers.sh <fuzz build dir> <seconds> [target...]}"
seconds="${2:?usage: run_fuzzers.sh <fuzz build dir> <seconds> [target...]}"
shift 2
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/corpus-run"
artifacts="$dir/artifacts"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < "$dir/fuzz_targets.txt"

# The record target runs the reading presets: with a display reachable they
# would put fuzzed ramps on the developer's screen.
unset DISPLAY
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1}:detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

mkdir -p "$corpus" "$artifacts"
"$dir/fuzz_seed_writer" "$corpus"

for target in "${targets[@]}"; do
    if [ ! -x "$dir/$target" ]; then
        echo "missing fuzz target $dir/$target" >&2
        exit 1
    fi
    mkdir -p "$corpus/$target"
    inputs=("$corpus/$target")
    regressions=()
    [ -d "$here/regressions/$target" ] && mapfile -t regressions < <(find "$here/regressions/$target" -type f | sort)
    if [ ${#regressions[@]} -gt 0 ]; then
        # Each once on its own first, so a fault that comes back is named by its input.
        echo "--- $target: ${#regressions[@]} regression inputs"
        "$dir/$target" -timeout=1 -rss_limit_mb=2048 -detect_leaks=1 "${regressions[@]}"
        inputs+=("$here/regressions/$target")
    fi
    echo "--- $target: ${seconds}s"
    "$dir/$target" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
        -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "${inputs[@]}"
done
