#!/usr/bin/env bash
# The Windows job on its own: installs the cross compiler and Wine, builds
# ambrel.dll and its test programs with MinGW-w64, builds the Linux library's
# snapshot writer, and runs the suite under Wine in a 32-bit prefix made in a
# temporary folder: first with no display, then (the X stage) on an Xorg of
# its own with the dummy video driver, where presets reach the screen through
# the DLL's GDI server when no driver server is registered, and ambrel.exe
# lists, sets and keeps the monitors' ramps. Wine runs with no input and
# writes to files only; the wineserver and Xorg are ended at the end, pass
# or fail.
#   bash scripts/test-windows.sh
# AMBREL_LINUX_BUILD and AMBREL_WINDOWS_BUILD name the two build folders
# (build and build-windows unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS=0
jobs="$(nproc)"
root="$PWD"
linux_build="${AMBREL_LINUX_BUILD:-build}"
windows_build="${AMBREL_WINDOWS_BUILD:-build-windows}"
# Nothing reaches a developer's own screen: the X stage names its own display.
unset DISPLAY WAYLAND_DISPLAY

bash scripts/setup.sh
bash scripts/setup-windows.sh
echo "windows: packages ready after ${SECONDS} s"

# The Linux half: the same cases through libambrel.so (build/ as the build
# stage makes it), and the screen's helpers of the ambrel.exe steps.
cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBREL_WERROR=ON >/dev/null
cmake --build "$linux_build" -j"$jobs" --target ambrel_expected_records ambrel_vidmode_ramp \
    ambrel_x_screen ambrel_expected_output_ramp ambrel_tool

cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DAMBREL_WERROR=ON
cmake --build "$windows_build" -j"$jobs"
ctest --test-dir "$windows_build" --output-on-failure
echo "windows: DLL built and checked after ${SECONDS} s"

work="$(mktemp -d "${TMPDIR:-/tmp}/ambrel-wine.XXXXXX")"
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
# No wine-mono or wine-gecko: their install prompts would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
source tests/windows/xorg_dummy.sh
finish() {
    wineserver -k 2>/dev/null || true
    xorg_dummy_stop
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
win_dll="$(winpath "$root/$windows_build/src/ambrel.dll")"
win_host="$(winpath "$root/$windows_build/tests/windows/ambrel_wine_host.exe")"
win_driver="$(winpath "$root/$windows_build/tests/windows/ambrel_test_driver.dll")"
win_gdi_test="$(winpath "$root/$windows_build/tests/windows/ambrel_gdi_server_test.exe")"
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

"$linux_build"/tests/ambrel_expected_records "$exchange" >"$work/linux.out"

run_wine regsvr32 regsvr32 /s "$win_driver"
run_wine records "$win_host" records "$win_dll" "$win_exchange"
if ! console records | cmp -s - "$work/linux.out"; then
    echo "windows: the DLL's console lines differ from the Linux library's:" >&2
    console records | diff "$work/linux.out" - >&2 || true
    exit 1
fi
run_wine driver "$win_host" driver "$win_dll" "$win_exchange"
# The engine to the last bit: the DLL prints the checked-in golden table.
run_wine golden "$(winpath "$root/$windows_build/tests/windows/ambrel_wine_golden.exe")" "$win_dll"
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
run_wine gdi_server "$win_gdi_test"
run_wine monitor_ramps "$(winpath "$root/$windows_build/tests/windows/ambrel_monitor_ramps_test.exe")"

# The X stage. A wineserver started without a display keeps Wine's null
# display driver: end it, so the next Wine process starts on the X display.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
xorg_dummy_start "$work/xorg"
export DISPLAY="$xorg_display"
echo "windows: Xorg with the dummy driver on $DISPLAY after ${SECONDS} s"
screen_shows() {
    if ! "$linux_build"/tests/ambrel_vidmode_ramp expect "$1"; then
        echo "windows: the X screen does not show the ramp of $2" >&2
        exit 1
    fi
}
# Each step leaves a ramp unlike the one before it on the screen.
for step in setting1 setting2 setting0 reset; do
    run_wine "x.$step" "$win_host" x "$win_dll" "$win_exchange" "$step"
    screen_shows "$exchange/x/$step.ramp" "x.$step"
done
# The maker's server, where it is registered, is used instead: the screen keeps its ramp.
run_wine x.regsvr32 regsvr32 /s "$win_driver"
"$linux_build"/tests/ambrel_vidmode_ramp save "$work/x_before_driver.ramp"
run_wine x.driver "$win_host" x "$win_dll" "$win_exchange" driver
screen_shows "$work/x_before_driver.ramp" "x.driver (the screen before the send)"
run_wine x.unregsvr32 regsvr32 /s /u "$win_driver"

source tests/windows/tool_steps.sh
echo "windows: passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
