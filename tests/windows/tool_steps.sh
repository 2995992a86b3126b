# ambrel.exe on the X stage's screen, sourced by scripts/test-windows.sh with
# its helpers (run_wine, console, winpath, screen_shows) and DISPLAY on the
# stage's Xorg. Wine's GDI reaches the X screen through XF86VidMode (one
# ramp for the whole screen) and names the root window's _ICC_PROFILE as
# each monitor's device context profile; which monitor gets which ramp is
# the fake GDI's test (ambrel_monitor_ramps_test). The ramps expected are
# the Linux tool's own for the same profile (ambrel_expected_output_ramp).

win_tool="$(winpath "$root/$windows_build/dist/ambrel.exe")"
x_screen="$linux_build/tests/ambrel_x_screen"
expected_ramp="$linux_build/tests/ambrel_expected_output_ramp"
vidmode="$linux_build/tests/ambrel_vidmode_ramp"
stage_profile="$exchange/profiles/maker_calibrated_p3.icm"
icm_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\ICM'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# Runs ambrel.exe with no input, output to files; its exit code in tool_rc.
tool_run() {
    local name="$1"
    shift
    tool_rc=0
    timeout 120 wine "$win_tool" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err" || tool_rc=$?
}
tool_fails() {
    echo "windows: ambrel.exe $1: $2" >&2
    cat "$work/$1.err" "$work/$1.out" >&2
    exit 1
}
expect_rc() { [ "$tool_rc" = "$2" ] || tool_fails "$1" "exit $tool_rc, not $2"; }
expect_out() { console "$1" | grep -qF -- "$2" || tool_fails "$1" "no '$2' in its output"; }
expect_err() { grep -qF -- "$2" "$work/$1.err" || tool_fails "$1" "no '$2' on its standard error"; }
monitors_listed() { console "$1" | grep -o '"name":"[^"]*"' | wc -l; }

"$x_screen" root-profile "$stage_profile"
tool_run outputs.1 outputs --json
expect_rc outputs.1 0
[ "$(monitors_listed outputs.1)" = 1 ] || tool_fails outputs.1 "not one monitor listed"
# Wine's WcsGetDefaultColorProfileSize does not answer, so GDI's profile
# (the root window's, in a file of Wine's) characterises the monitor.
expect_out outputs.1 '"name":"\\\\.\\DISPLAY1","gammaSize":256,"primary":true'
expect_out outputs.1 '"source":"device-context"'
expect_out outputs.1 '"vcgt":true'
# A second output lit: a new process lists two monitors, the primary first;
# switched off again, a new process lists one. (Wine keeps one ramp for the
# whole X screen, so which monitor gets which ramp is the fake GDI's case.)
# Wine's desktop process takes the screen's change from its RandR event, so
# a new process asks again for a few seconds.
monitors_after_change() {
    local name="$1" want="$2" tries
    for tries in $(seq 20); do
        tool_run "$name" outputs --json
        expect_rc "$name" 0
        [ "$(monitors_listed "$name")" = "$want" ] && return 0
        sleep 0.5
    done
    tool_fails "$name" "not $want monitors listed within 10 s"
}
"$x_screen" light DUMMY1
monitors_after_change outputs.2 2
expect_out outputs.2 '"name":"\\\\.\\DISPLAY1","gammaSize":256,"primary":true'
expect_out outputs.2 '"name":"\\\\.\\DISPLAY2","gammaSize":256,"primary":false'
"$x_screen" darken DUMMY1
monitors_after_change outputs.3 1
echo "windows: ambrel.exe outputs after ${SECONDS} s"

# The range limit: no GdiIcmGammaRange in a new prefix, so 2000 K is fitted
# into the range (every entry within 0x8000 of i x 256; the screen keeps 8
# bits widened by 257, 255 more at most) and said in one line; in JSON a
# field says it and nothing else reaches standard output.
tool_run set.fitted set 2000
expect_rc set.fitted 0
[ "$(console set.fitted | grep -c 'unlock-range')" = 1 ] || tool_fails set.fitted "not one line about the range"
expect_out set.fitted '2000 K at brightness 1 lies beyond the range'
"$vidmode" within $((0x8000 + 255)) || tool_fails set.fitted "the screen's ramp lies beyond the range"
"$expected_ramp" "$stage_profile" 2000 1 fitted "$work/fitted_2000.ramp"
screen_shows "$work/fitted_2000.ramp" "ambrel.exe set 2000 fitted"
tool_run set.fitted_dim set 6500 --brightness 0.3 --json
expect_rc set.fitted_dim 0
expect_out set.fitted_dim '"rangeLimit":{"limited":true,"gdiIcmGammaRange":null,"note":"6500 K at brightness 0.3 lies beyond'
[ "$(console set.fitted_dim | head -c 1)" = "{" ] || tool_fails set.fitted_dim "text before the JSON document"
"$vidmode" within $((0x8000 + 255)) || tool_fails set.fitted_dim "the screen's ramp lies beyond the range"

# unlock-range writes that one value; another value of the key stays.
timeout 60 wine reg add "$icm_key" /v AmbrelTestKeep /t REG_SZ /d kept /f </dev/null >"$work/reg.add" 2>&1
tool_run unlock unlock-range
expect_rc unlock 0
expect_out unlock 'sign out'
timeout 60 wine reg query "$icm_key" </dev/null >"$work/reg.icm" 2>&1
grep -q 'GdiIcmGammaRange.*REG_DWORD.*0x100' "$work/reg.icm" || tool_fails unlock "no GdiIcmGammaRange 0x100"
grep -q 'AmbrelTestKeep.*kept' "$work/reg.icm" || tool_fails unlock "another value of the key is gone"

# With the limit lifted each ramp is set as asked: the Linux tool's ramp for
# the same profile and temperature, and reset gives the calibration back.
for asked in "3400 1" "2000 1"; do
    set -- $asked
    tool_run set.$1 set "$1" --brightness "$2" --json
    expect_rc set.$1 0
    expect_out set.$1 '"rangeLimit":{"limited":false,"gdiIcmGammaRange":256,"note":null}'
    "$expected_ramp" "$stage_profile" "$1" "$2" asked "$work/asked_$1.ramp"
    screen_shows "$work/asked_$1.ramp" "ambrel.exe set $1"
done
tool_run reset reset
expect_rc reset 0
"$expected_ramp" "$stage_profile" - - calibration "$work/calibration.ramp"
screen_shows "$work/calibration.ramp" "ambrel.exe reset"
tool_run set.unknown set 3400 --output '\\.\DISPLAY9'
expect_rc set.unknown 1
expect_err set.unknown "no monitor '\\\\.\\DISPLAY9'"
echo "windows: ambrel.exe set and reset reach the screen after ${SECONDS} s"

# autostart writes the windowless start with ' run', and off removes it.
tool_run autostart.on autostart on
expect_rc autostart.on 0
timeout 60 wine reg query "$run_key" /v ambrel </dev/null >"$work/reg.run" 2>&1 ||
    tool_fails autostart.on "no Run value"
grep -q 'ambrel.*REG_SZ.*ambrelw.exe" run' "$work/reg.run" || tool_fails autostart.on "$(cat "$work/reg.run")"
tool_run autostart.off autostart off
expect_rc autostart.off 0
if timeout 60 wine reg query "$run_key" /v ambrel </dev/null >"$work/reg.run_off" 2>&1; then
    tool_fails autostart.off "the Run value is still there"
fi
echo "windows: ambrel.exe autostart after ${SECONDS} s"

# run --print gives what the Linux tool gives for the same arguments (both
# in UTC, so the two systems' zone rules do not meet).
linux_tool="$linux_build/tools/ambrel/ambrel"
nohome="$work/nohome"
mkdir -p "$nohome"
n=0
for args in "--location 52.52:13.40 --at 2027-01-02T16:30:00Z" \
    "--location -33.9:151.2 --temperatures 6500:3400 --brightness 1:0.7 --at 2027-06-21T08:00:00Z --json" \
    "--dusk 19:00-20:00 --dawn 06:30-07:00 --temperatures calibration:3200 --at 2027-01-02T19:30:00Z --json"; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    TZ=UTC HOME="$nohome" XDG_CONFIG_HOME="$nohome" "$linux_tool" run $args --print >"$work/print.$n.linux"
    # shellcheck disable=SC2086
    TZ=UTC tool_run print.$n run $args --print
    expect_rc print.$n 0
    console print.$n | cmp -s - "$work/print.$n.linux" || {
        console print.$n | diff "$work/print.$n.linux" - >&2 || true
        tool_fails print.$n "run --print differs from the Linux tool's"
    }
done

# The configuration in %APPDATA%: the same schedule as the Linux tool's file
# gives the same report; hotkey = is ambrel.exe's own key, and a mistake in
# it is said with its line (exit 2).
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/ambrel"
mkdir -p "$appdata"
printf '[run]\nlocation = 48.85:2.35\ntemperatures = 6000:3000\n' >"$work/linux.conf"
printf '[run]\nlocation = 48.85:2.35\nhotkey = ctrl+alt+n\ntemperatures = 6000:3000\n' >"$appdata/ambrel.conf"
TZ=UTC "$linux_tool" run --config "$work/linux.conf" --at 2027-01-02T17:00:00Z --print >"$work/print.conf.linux"
TZ=UTC tool_run print.conf run --at 2027-01-02T17:00:00Z --print
expect_rc print.conf 0
console print.conf | cmp -s - "$work/print.conf.linux" || tool_fails print.conf "the file's schedule differs"
printf '[run]\nlocation = 48.85:2.35\nhotkey = ctrl+enter\n' >"$appdata/ambrel.conf"
tool_run print.badkey run --print
expect_rc print.badkey 2
expect_err print.badkey 'ambrel.conf:3: a hotkey is modifiers and a key'
rm "$appdata/ambrel.conf"

# run at night (--at): the ramp the Linux tool computes for the night's
# temperature, set again after another program overwrote it and Windows
# said the display changed or the machine resumed; a second run in the
# session is refused; closing the window puts back what the screen held.
run_message="$(winpath "$root/$windows_build/tests/windows/ambrel_run_message.exe")"
night=(run --dusk 18:00-19:00 --dawn 06:00-07:00 --temperatures 6500:3400 --at 2027-01-02T23:00:00Z --fade 0)
"$expected_ramp" "$stage_profile" 3400 1 asked "$work/night.ramp"
"$expected_ramp" "$stage_profile" 6500 0.5 asked "$work/other.ramp"
"$vidmode" save "$work/before_run.ramp"
screen_within() {  # RAMP SECONDS WHAT
    local tries
    for tries in $(seq $(($2 * 10))); do
        "$vidmode" expect "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    "$vidmode" expect "$1" || true
    echo "windows: the screen does not show $3 within $2 s" >&2
    cat "$work/${run_log:-run}.err" "$work/${run_log:-run}.out" >&2
    exit 1
}
TZ=UTC timeout 300 wine "$win_tool" "${night[@]}" </dev/null >"$work/run.out" 2>"$work/run.err" &
run_pid=$!
screen_within "$work/night.ramp" 10 "the night's ramp at run's start"
tool_run run.second "${night[@]}"
expect_rc run.second 1
expect_err run.second 'another ambrel run'
for message in displaychange resume; do
    "$vidmode" put "$work/other.ramp"
    run_wine "message.$message" "$run_message" "$message"
    screen_within "$work/night.ramp" 5 "the night's ramp after $message"
done
run_wine message.close "$run_message" close
run_rc=0
wait "$run_pid" || run_rc=$?
[ "$run_rc" = 0 ] || tool_fails run "exit $run_rc after WM_CLOSE"
screen_shows "$work/before_run.ramp" "the screen before run, after it stopped"
echo "windows: ambrel.exe run after ${SECONDS} s"

# What the session, the tray, the hotkey and the console ask of a run, each
# read back from the screen. Each run below characterises its monitor from
# another profile than the root window's, so a ramp of the wrong profile
# fails too.
expected_of() { "$expected_ramp" "$@" || exit 1; }
differ() { ! cmp -s "$1" "$2" || { echo "windows: $1 and $2 are the same ramp: the step shows nothing" >&2; exit 1; }; }
run_exits() {  # NAME PID RC: the run ended with RC
    local rc=0
    wait "$2" || rc=$?
    [ "$rc" = "$3" ] || tool_fails "$1" "exit $rc, not $3"
}
start_run() {  # NAME ARGS...: TZ=UTC, in the background, its pid in run_pid
    run_log="$1"
    shift
    TZ=UTC timeout 300 wine "$win_tool" "$@" </dev/null >"$work/$run_log.out" 2>"$work/$run_log.err" &
    run_pid=$!
}
send() { run_wine "message.$1" "$run_message" "$1"; }

# The configuration names the monitor's profile by an absolute C:\ path
# (with a blank), and holds a hotkey that another program took first: one
# line says so and the run goes on. An hour lasts 12 s at --speed 300.
config_profile="$WINEPREFIX/drive_c/ambrel profiles/x.icc"
mkdir -p "${config_profile%/*}"
cp "$exchange/profiles/maker_calibrated_srgb.icm" "$config_profile"
tray_config() {
    printf '[run]\ndusk = 18:00-19:00\ndawn = 06:00-07:00\ntemperatures = 5000:%s\nhotkey = ctrl+alt+n\n' "$1"
    printf 'profile = \\\\.\\DISPLAY1=C:\\ambrel profiles\\x.icc\n'
}
tray_config 3400 >"$appdata/ambrel.conf"
expected_of "$config_profile" 3400 1 asked "$work/second_3400.ramp"
expected_of "$config_profile" 2800 1 asked "$work/second_2800.ramp"
expected_of "$config_profile" - - calibration "$work/second_calibration.ramp"
differ "$work/second_3400.ramp" "$work/night.ramp"
differ "$work/second_calibration.ramp" "$work/second_3400.ramp"
rm -f "$work/hotkey.held"
timeout 300 wine "$run_message" hold-hotkey ctrl+alt+n 120 "$(winpath "$work/hotkey.held")" \
    </dev/null >"$work/hold.out" 2>"$work/hold.err" &
hold_pid=$!
for tries in $(seq 100); do [ -e "$work/hotkey.held" ] && break; sleep 0.1; done
[ -e "$work/hotkey.held" ] || { cat "$work/hold.err" >&2; echo "windows: the hotkey was not held first" >&2; exit 1; }
start_run run.tray run --at 2027-01-02T23:00:00Z --speed 300 --fade 0
screen_within "$work/second_3400.ramp" 10 "the configuration's profile's night at run's start"
send hotkey
screen_within "$work/second_calibration.ramp" 3 "the calibration after the hotkey"
send hotkey
screen_within "$work/second_3400.ramp" 3 "the night after the hotkey again"
for message in unlock displayon; do
    "$vidmode" put "$work/other.ramp"
    send "$message"
    screen_within "$work/second_3400.ramp" 5 "the night's ramp after $message"
done
send pause-hour
screen_within "$work/second_calibration.ramp" 3 "the calibration after the tray's pause for an hour"
sleep 5
"$vidmode" expect "$work/second_calibration.ramp" || tool_fails run.tray "the pause for an hour ended within 25 minutes"
screen_within "$work/second_3400.ramp" 15 "the night after the hour's pause"
send pause-morning
screen_within "$work/second_calibration.ramp" 3 "the calibration after the tray's pause until morning"
send resume-schedule
screen_within "$work/second_3400.ramp" 3 "the night after the tray's resume"
tray_config 2800 >"$appdata/ambrel.conf"
send reload
screen_within "$work/second_2800.ramp" 3 "the reloaded configuration's night"
send quit
run_exits run.tray "$run_pid" 0
screen_shows "$work/before_run.ramp" "the screen before run, after the tray's quit"
[ "$(console run.tray | grep -c hotkey)" = 1 ] || tool_fails run.tray "not one line about the hotkey held elsewhere"
expect_out run.tray 'the hotkey is not taken'
kill "$hold_pid" 2>/dev/null || true
wait "$hold_pid" 2>/dev/null || true
rm "$appdata/ambrel.conf"

# A --profile path outside the code page (é, 色); paused until morning,
# which comes 13 s after 19:00 at --speed 3600 (an hour's pause would end
# within a second); the session's end puts the screen back before the
# message returns, and the run ends.
odd_profile="$work/profilé 色/écran 色.icm"
mkdir -p "${odd_profile%/*}"
cp "$exchange/profiles/maker_calibrated_srgb.icm" "$odd_profile"
expected_of "$odd_profile" 3400 1 asked "$work/odd_3400.ramp"
expected_of "$odd_profile" 5000 1 asked "$work/odd_5000.ramp"
expected_of "$odd_profile" - - calibration "$work/odd_calibration.ramp"
differ "$work/odd_3400.ramp" "$work/night.ramp"
differ "$work/odd_calibration.ramp" "$work/odd_5000.ramp"
LANG=C.UTF-8 start_run run.morning run --dusk 18:00-19:00 --dawn 08:00-09:00 --temperatures 5000:3400 \
    --at 2027-01-02T19:00:00Z --speed 3600 --fade 0 --profile "\\\\.\\DISPLAY1=$(winpath "$odd_profile")"
screen_within "$work/odd_3400.ramp" 5 "the night of the profile outside the code page"
send pause-morning
screen_within "$work/odd_calibration.ramp" 3 "the calibration after the tray's pause until morning"
sleep 3
"$vidmode" expect "$work/odd_calibration.ramp" || tool_fails run.morning "the pause until morning ended at night"
screen_within "$work/odd_5000.ramp" 20 "the day after the pause until morning"
send endsession
screen_shows "$work/before_run.ramp" "the screen before run, as WM_ENDSESSION returns"
run_exits run.morning "$run_pid" 0

# Ctrl-C on run's console (one with a window: Wine's console without one
# raises no event).
rm -f "$work/ctrl-c.go"
run_log=run.console
TZ=UTC timeout 300 wine "$run_message" console-run "$(winpath "$work/ctrl-c.go")" \
    "$(winpath "$work/run.console.out")" "$(winpath "$work/run.console.err")" "$win_tool" "${night[@]}" \
    </dev/null >"$work/console.out" 2>"$work/console.err" &
run_pid=$!
screen_within "$work/night.ramp" 10 "the night's ramp at the console's run's start"
touch "$work/ctrl-c.go"
run_exits run.console "$run_pid" 0
screen_shows "$work/before_run.ramp" "the screen before run, after Ctrl-C"
expect_out run.console 'stopped: each monitor shows what it showed before'
echo "windows: ambrel.exe run's session, tray, hotkey and console after ${SECONDS} s"
