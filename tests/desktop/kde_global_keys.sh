#!/usr/bin/env bash
# The desktop's keys on a real KDE Plasma 5.27 Wayland session of the test's own: kwin_wayland
# --virtual --xwayland on a private session bus (no service folders: nothing starts by itself)
# with a private home and runtime folder, running kde_global_keys.py as its session program.
# Fails with the logs when any piece is missing or misbehaves; never skips.
# Usage: kde_global_keys.sh PROGRAM FAKE_KEY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
fake_key=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/auralis-kde.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
mkdir "$work/home"

# The installed kwin_wayland carries a file capability (cap_sys_resource) that a container
# refuses to run ("Operation not permitted"); a copy carries none. KWin loads its platform plugin
# only under a name that ends in kwin_wayland.
cp /usr/bin/kwin_wayland "$work/kwin_wayland"
# XWayland's socket folder; a booted system makes it at start.
if [ ! -d /tmp/.X11-unix ]; then
    mkdir -m 1777 /tmp/.X11-unix
fi

# KWin runs its session program through a shell-like split: one path without arguments.
printf '#!/bin/sh\nexec /usr/bin/python3 %q %q %q %q %q\n' "$here/kde_global_keys.py" "$work" \
    "$program" "$fake_key" "$here/kde_native_window.py" > "$work/session"
chmod +x "$work/session"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_STATE_HOME="$work/home/.local/state" XDG_CURRENT_DESKTOP=KDE KWIN_COMPOSE=Q \
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    timeout --kill-after=10 200 \
    dbus-run-session --config-file="$here/session-bus.conf" -- \
    "$work/kwin_wayland" --virtual --xwayland --socket auralis-test \
    --exit-with-session "$work/session" > "$work/kwin.log" 2>&1 || status=$?

result=$(cat "$work/result" 2>/dev/null || echo "the session program left no result (exit $status)")
if [ "$result" != ok ]; then
    echo "FAIL: $result"
    for log in "$work"/*.log; do
        echo "---- $(basename "$log") (last 40 lines)"
        tail -n 40 "$log"
    done
    exit 1
fi
# What the sanitizers found in the program counts as a failure too.
if grep -E 'runtime error|ERROR: AddressSanitizer' "$work/auralis.log"; then
    echo "FAIL: the sanitizers reported errors in Auralis 2000"
    exit 1
fi
echo "PASS: kglobalaccel lists the shortcuts; F10 rewinds once with a native Wayland window" \
     "and with Auralis 2000 in front"
