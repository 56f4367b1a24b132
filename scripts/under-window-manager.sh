#!/usr/bin/env bash
# Runs a command on a virtual X screen of each size given, under the openbox window manager, as on a clerk's
# desktop: the windows get real frames, drawn and placed by the manager.
#   scripts/under-window-manager.sh WIDTHxHEIGHT... -- COMMAND [ARGUMENT...]
# The command runs once per size with DISPLAY set and QT_QPA_PLATFORM=xcb; the exit code is the first failure's.
# Exits 77 (CTest's skip) when Xvfb or openbox is not installed.
set -uo pipefail
sizes=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    sizes+=("$1")
    shift
done
if [ $# -lt 2 ] || [ ${#sizes[@]} -eq 0 ]; then
    echo "usage: $0 WIDTHxHEIGHT... -- COMMAND [ARGUMENT...]" >&2
    exit 2
fi
shift
for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed (scripts/install-deps.sh brings it): skipped"
        exit 77
    fi
done

work=$(mktemp -d /tmp/vorda-wm.XXXXXX)
xvfb=
wm=
stop() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    wm= xvfb=
}
trap 'stop; rm -rf "$work"' EXIT

# Lists the windows openbox manages on the screen; empty when it manages none (xprop still prints the property's name).
clients() {
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'
}

# Asks every tenth of a second, at most TRIES times, whether COMMAND succeeds, giving up once process PID has gone
# (none watched when empty); true once it succeeded.
#   poll TRIES PID COMMAND [ARGUMENT...]
poll() {
    local tries=$1 pid=$2
    shift 2
    for _ in $(seq "$tries"); do
        "$@" && return 0
        [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
reaches_server() { xprop -root >/dev/null 2>&1; }
manager_named() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id # 0x'; }
has_clients() { [ -n "$(clients)" ]; }
has_no_clients() { [ -z "$(clients)" ]; }

# Starts a server of the size and openbox on it, and returns once openbox has framed a window; 1 when either failed,
# with what they said in $work/why.
start_screen() {
    local size=$1
    : > "$work/display"
    : > "$work/why"
    # The server names its display once it listens: no guessing at free display numbers.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -auth /dev/null 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    if ! poll 300 "$xvfb" test -s "$work/display"; then
        { echo "Xvfb did not start:"; cat "$work/xvfb.log"; } >"$work/why"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
    # A client can reach the server before the manager is started on it.
    if ! poll 300 "$xvfb" reaches_server; then
        { echo "no client reaches Xvfb on $DISPLAY:"; cat "$work/xvfb.log"; } >"$work/why"
        return 1
    fi
    HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    # The first window opens once the manager has taken the screen (it names itself on the root window). On a busy
    # machine that may take a while; without a manager the checks would read unframed windows, so none run then.
    local managed=
    poll 1200 "$wm" manager_named && managed=1
    # Then the manager has to frame a window before ours come: a small one is shown (again, should the manager pass
    # over it while it settles in) until the manager lists it among its clients, and closed again.
    if [ -n "$managed" ]; then
        managed=
        for _ in $(seq 20); do
            xmessage -geometry +0+0 -timeout 600 probe >/dev/null 2>&1 &
            local probe=$!
            poll 100 "$wm" has_clients && managed=1
            kill "$probe" 2>/dev/null
            wait "$probe" 2>/dev/null
            [ -n "$managed" ] && break
            kill -0 "$wm" 2>/dev/null || break
        done
        poll 600 "" has_no_clients
    fi
    if [ -z "$managed" ]; then
        { echo "openbox did not take the screen $size on $DISPLAY:"; cat "$work/openbox.log"; echo "Xvfb said:"
          cat "$work/xvfb.log"; } >"$work/why"
        return 1
    fi
    return 0
}

result=0
for size in "${sizes[@]}"; do
    if ! [[ $size =~ ^[0-9]+x[0-9]+$ ]]; then
        echo "not a screen size: $size" >&2
        exit 2
    fi
    # A screen that fails to come up is the machine's, not the checks': it is tried again on a new server.
    started=
    for attempt in 1 2 3; do
        if start_screen "$size"; then
            started=1
            break
        fi
        echo "screen $size, attempt $attempt:" >&2
        cat "$work/why" >&2
        stop
    done
    [ -n "$started" ] || exit 1
    echo "== $size under openbox on $DISPLAY"
    QT_QPA_PLATFORM=xcb "$@"
    rc=$?
    if [ $rc -ne 0 ] && ! kill -0 "$wm" 2>/dev/null; then
        echo "openbox ended during the run on $size:" >&2
        cat "$work/openbox.log" >&2
    fi
    [ $result -eq 0 ] && result=$rc
    stop
done
exit $result
