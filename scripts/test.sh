#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, and passes every test:
#   build     the regular build and the whole suite
#   sanitize  the whole suite again under AddressSanitizer and UBSan, the
#             allocation-failure sweeps (tests/alloc_sweep/) with LeakSanitizer
#   valgrind  the host-level suite and the X suite under Valgrind memcheck
#   fuzz      each libFuzzer target for a minute under ASan and UBSan
#   x11       only the X suite (label x11, Xorg with the dummy driver); build and
#             sanitize run it too
#   desktop   only the X suite's desktop stage (colord and mutter on that Xorg)
#   wayland   the wlroots suite (label wayland): bookworm's sway on its headless
#             backend with the gamma shim preloaded, run as an ordinary user
#   trixie    the same set, reset and outputs checks on trixie's sway and labwc
#             (wlroots 0.18), run in a debootstrap chroot kept in ~/.cache/ambrel
#   windows   the 32-bit Windows DLL and ambrel.exe, cross-built and tested under Wine
# With no arguments build, wayland, trixie, sanitize, valgrind, fuzz and windows
# run, in that order (x11 and desktop are parts of build); name stages to run
# only those.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(build wayland trixie sanitize valgrind fuzz windows)

# Halt on the first report of either sanitizer, leaks included.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# setup.sh installed Xorg: the X suite must run, not skip.
export AMBREL_X11_TESTS_REQUIRED=1

banner() { printf '\n=== %s ===\n' "$*"; }

stage_build() {
    banner "build and test"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBREL_WERROR=ON
    cmake --build build -j"$jobs"
    ctest --test-dir build --output-on-failure -j"$jobs"
}

stage_sanitize() {
    banner "test under ASan and UBSan"
    # g++ needs its own sanitizer runtimes; without them the same build goes to clang.
    # gcc's -fsanitize=undefined leaves out out-of-range double-to-integer
    # conversions, which host-written NaN or huge values would reach first.
    local compilers=("-DCMAKE_CXX_FLAGS=-fsanitize=float-cast-overflow")
    if [ ! -e "$(g++ -print-file-name=libasan.so)" ] || [ ! -e "$(g++ -print-file-name=libubsan.so)" ]; then
        echo "g++ has no libasan/libubsan here; building the sanitizer stage with clang"
        # clang links its sanitizer runtime into programs only; the shared
        # library and the programs that load it then share the runtime's .so.
        local runtime
        runtime="$(clang -print-resource-dir)/lib/linux"
        compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
            "-DCMAKE_SHARED_LINKER_FLAGS=-shared-libsan -Wl,-rpath,$runtime"
            "-DCMAKE_EXE_LINKER_FLAGS=-shared-libsan -Wl,-rpath,$runtime")
    fi
    # The benchmarks add nothing the suite does not already run.
    cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBREL_WERROR=ON \
        -DAMBREL_SANITIZE=ON -DAMBREL_BUILD_BENCHMARKS=OFF -DAMBREL_BUILD_TOOLS=ON \
        "${compilers[@]}"
    cmake --build build-sanitize -j"$jobs"
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
}

stage_valgrind() {
    banner "host suite under Valgrind memcheck"
    [ -x build/tests/ambrel_host_tests ] || stage_build
    # The host suite loads libambrel.so as a host does, so this checks the
    # library itself; the unit suite adds nothing but run time. The
    # hundred-thousand-cycle and twenty-thousand-open tests are left out: the
    # other open and close tests, and the damaged-profile table, would show a
    # leak of one open already, in a fraction of the time.
    valgrind --tool=memcheck --leak-check=full \
        --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible \
        --error-exitcode=1 build/tests/ambrel_host_tests \
        --gtest_filter='-*HundredThousandCycles*:*TwentyThousandOpens*'
    # The X suite: the gamma server, Xlib's calls and the library on a real X server.
    valgrind --tool=memcheck --leak-check=full \
        --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible \
        --error-exitcode=1 build/tests/ambrel_x11_tests
}

stage_x11() {
    banner "X suite on Xorg with the dummy driver"
    [ -x build/tests/ambrel_x11_tests ] || stage_build
    ctest --test-dir build -L x11 --output-on-failure -j"$jobs"
}

stage_desktop() {
    banner "desktop stage: colord and mutter on Xorg with the dummy driver"
    [ -x build/tests/ambrel_desktop_tests ] || stage_build
    ctest --test-dir build -R '^desktop[.]' --output-on-failure -j"$jobs"
}

# The wlroots suite is built where wlroots' headers are: configured again
# once setup-wayland.sh has installed them.
build_wayland_suite() {
    bash scripts/setup-wayland.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBREL_WERROR=ON
    cmake --build build -j"$jobs"
}

stage_wayland() {
    banner "wlroots suite on bookworm's sway (headless, gamma shim)"
    build_wayland_suite
    AMBREL_WAYLAND_TESTS_REQUIRED=1 ctest --test-dir build -L wayland --output-on-failure -j"$jobs"
}

stage_trixie() {
    banner "wlroots 0.18: trixie's sway and labwc in a chroot"
    build_wayland_suite
    local started=$SECONDS root shim=build/tests/gamma_shim-wlroots-0.18.so
    root="$(bash scripts/setup-trixie-compositors.sh)"
    # The shim against the chroot's wlroots headers; the wayland and pixman
    # headers are the host's (setup-wayland.sh), whose structures are the same.
    cc -shared -fPIC -fvisibility=hidden -Wall -Wextra -Werror -o "$shim" \
        -I"$root/usr/include/wlroots-0.18" -I"$root/usr/include/pixman-1" -I"$root/usr/include/libdrm" \
        tests/wayland/gamma_shim.c -ldl
    # 0.15 reads the table with read() and 0.18 with pread(): both must see it.
    local compositor
    for compositor in sway labwc; do
        AMBREL_WAYLAND_TESTS_REQUIRED=1 AMBREL_WAYLAND_ROOT="$root" AMBREL_WAYLAND_COMPOSITOR="$compositor" \
            AMBREL_GAMMA_SHIM="$shim" build/tests/ambrel_wayland_tests \
            --gtest_filter='GammaShim.*:WlrootsOutputs.*:WlrootsControl.*:WlrootsSet.*'
    done
    echo "trixie stage: $((SECONDS - started)) s"
}

stage_fuzz() {
    banner "fuzz targets, 60 seconds each"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DAMBREL_WERROR=ON -DAMBREL_BUILD_FUZZERS=ON -DAMBREL_BUILD_TESTS=OFF \
        -DAMBREL_BUILD_BENCHMARKS=OFF -DAMBREL_BUILD_TOOLS=OFF
    cmake --build build-fuzz -j"$jobs" --target ambrel_fuzzers
    bash fuzz/run_fuzzers.sh build-fuzz/fuzz 60
}

stage_windows() {
    banner "Windows DLL under Wine"
    bash scripts/test-windows.sh
}

for stage in "${stages[@]}"; do
    case "$stage" in
        build | sanitize | valgrind | fuzz | x11 | desktop | wayland | trixie | windows) "stage_$stage" ;;
        *) echo "unknown stage: $stage (build, sanitize, valgrind, fuzz, x11, desktop, wayland, trixie, windows)" >&2; exit 2 ;;
    esac
done
