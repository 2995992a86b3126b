# Xorg with the dummy video driver for the Wine suite's X stage, as the X
# suite starts it (tests/support/x11/xorg_server.cpp): one 1024 x 768 screen, no input
# devices, no VT switch, its own configuration and log in a work folder, on
# the first free display number from :90. Sourced by scripts/test-windows.sh.
#   xorg_dummy_start FOLDER   sets xorg_pid and xorg_display, or fails
#   xorg_dummy_stop           ends the server and clears its lock and socket

xorg_pid=""
xorg_display=""
xorg_number=""

xorg_dummy_config() {
    cat <<'CONFIG'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
  EndSubSection
EndSection
CONFIG
}

xorg_dummy_start() {
    local folder="$1" number log
    mkdir -p "$folder/xorg.conf.d"
    xorg_dummy_config >"$folder/xorg.conf"
    # Another suite may take a number between our look and Xorg's lock: try on.
    for number in $(seq 90 129); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
        log="$folder/Xorg.$number.log"
        /usr/lib/xorg/Xorg ":$number" -config "$folder/xorg.conf" -configdir "$folder/xorg.conf.d" \
            -logfile "$log" -noreset -nolisten tcp -novtswitch -sharevts \
            </dev/null >"$folder/Xorg.$number.out" 2>&1 &
        xorg_pid=$!
        local waited
        for waited in $(seq 200); do
            if ! kill -0 "$xorg_pid" 2>/dev/null; then break; fi
            # Xorg writes its process id into the lock: the server that answers is ours.
            if [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$number-lock")" = "$xorg_pid" ] &&
                [ -S "/tmp/.X11-unix/X$number" ]; then
                xorg_display=":$number"
                xorg_number="$number"
                return 0
            fi
            sleep 0.1
        done
        if kill -0 "$xorg_pid" 2>/dev/null; then
            echo "Xorg on :$number took no connection in time:" >&2
            tail -n 20 "$log" >&2
            xorg_dummy_stop
            return 1
        fi
        wait "$xorg_pid" 2>/dev/null || true
        xorg_pid=""
        if ! grep -qE "already active|Cannot establish any listening sockets" \
            "$folder/Xorg.$number.out" "$log" 2>/dev/null; then
            echo "Xorg on :$number stopped at once:" >&2
            tail -n 30 "$folder/Xorg.$number.out" >&2
            return 1
        fi
    done
    echo "no free display number from :90" >&2
    return 1
}

xorg_dummy_stop() {
    [ -n "$xorg_pid" ] || return 0
    kill "$xorg_pid" 2>/dev/null || true
    local waited
    for waited in $(seq 100); do
        kill -0 "$xorg_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$xorg_pid" 2>/dev/null; then
        kill -9 "$xorg_pid" 2>/dev/null || true
        # A killed server leaves its lock and socket behind.
        [ -z "$xorg_number" ] || rm -f "/tmp/.X$xorg_number-lock" "/tmp/.X11-unix/X$xorg_number"
    fi
    wait "$xorg_pid" 2>/dev/null || true
    xorg_pid=""
}
