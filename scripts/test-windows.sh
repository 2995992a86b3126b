#!/usr/bin/env bash
# The Windows job on its own: installs the cross compiler and Wine, builds
# ambrel.dll and its test programs with MinGW-w64, builds the Linux library's
# snapshot writer, and runs the suite under Wine in a 32-bit prefix made in a
# temporary folder. Wine runs with no input and writes to files only; the
# wineserver is killed at the end, pass or fail.
#   bash scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS=0
jobs="$(nproc)"
root="$PWD"

bash scripts/setup.sh
bash scripts/setup-windows.sh
echo "windows: packages ready after ${SECONDS} s"

# The Linux half: the same cases through libambrel.so (build/ as the build stage makes it).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBREL_WERROR=ON >/dev/null
cmake --build build -j"$jobs" --target ambrel_expected_records

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DAMBREL_WERROR=ON
cmake --build build-windows -j"$jobs"
ctest --test-dir build-windows --output-on-failure
echo "windows: DLL built and checked after ${SECONDS} s"

work="$(mktemp -d "${TMPDIR:-/tmp}/ambrel-wine.XXXXXX")"
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
# No wine-mono or wine-gecko: their install prompts would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
finish() {
    wineserver -k 2>/dev/null || true
    if [ "${AMBREL_KEEP_WINE_WORK:-0}" = 1 ]; then
        echo "windows: work folder kept in $work"
    else
        rm -rf "$work"
    fi
}
trap finish EXIT

# Z: is the Unix root in a new prefix.
winpath() { local p="$1"; printf 'Z:%s' "${p//\//\\}"; }
exchange="$work/exchange"
win_exchange="$(winpath "$exchange")"
win_dll="$(winpath "$root/build-windows/src/ambrel.dll")"
win_host="$(winpath "$root/build-windows/tests/windows/ambrel_wine_host.exe")"
win_driver="$(winpath "$root/build-windows/tests/windows/ambrel_test_driver.dll")"
export AMBREL_TEST_DRIVER_LOG="$win_exchange\\driver.log"

# Runs a Windows program with no input, output to files (never a pipe while
# a wineserver lives), and shows those files when it fails.
run_wine() {
    local name="$1"
    shift
    if ! timeout 600 wine "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err"; then
        echo "windows: $name failed" >&2
        cat "$work/$name.err" "$work/$name.out" >&2
        return 1
    fi
    cat "$work/$name.err"
}
# The host's console output without Windows line ends.
console() { tr -d '\r' <"$work/$1.out"; }

timeout 600 wine wineboot --init </dev/null >"$work/wineboot.log" 2>&1
echo "windows: 32-bit prefix made after ${SECONDS} s"

build/tests/ambrel_expected_records "$exchange" >"$work/linux.out"

run_wine regsvr32 regsvr32 /s "$win_driver"
run_wine records "$win_host" records "$win_dll" "$win_exchange"
if ! console records | cmp -s - "$work/linux.out"; then
    echo "windows: the DLL's console lines differ from the Linux library's:" >&2
    console records | diff "$work/linux.out" - >&2 || true
    exit 1
fi
run_wine driver "$win_host" driver "$win_dll" "$win_exchange"
# The engine to the last bit: the DLL prints the checked-in golden table.
run_wine golden "$(winpath "$root/build-windows/tests/windows/ambrel_wine_golden.exe")" "$win_dll"
if ! console golden | cmp -s - tests/golden/engine_golden.txt; then
    echo "windows: the DLL's engine results differ from the golden table:" >&2
    console golden | diff tests/golden/engine_golden.txt - | head -40 >&2 || true
    exit 1
fi
echo "windows: the DLL's engine matches the golden table ($(wc -l <tests/golden/engine_golden.txt) lines)"
run_wine folder "$win_host" folder "$win_dll" "$win_exchange"
# Each of the three folder opens asked WMI once and said so.
expected_folder_console="$(printf 'Connected to ROOT\\CIMV2 WMI namespace\n%.0s' 1 2 3)"
if [ "$(console folder)" != "$expected_folder_console" ]; then
    echo "windows: unexpected console lines of the folder opens:" >&2
    console folder >&2
    exit 1
fi
run_wine unregsvr32 regsvr32 /s /u "$win_driver"
run_wine unregistered "$win_host" unregistered "$win_dll" "$win_exchange"

echo "windows: passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
