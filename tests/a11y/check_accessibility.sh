#!/usr/bin/env bash
# Sets up what a screen reader sees the program through, all of it private to this run: an X
# display (Xvfb), a D-Bus session bus of its own with the accessibility bus and its registry on
# it, and a working folder with the book and settings of its own. Then check_accessibility.py
# reads the program's windows over the bus.
#
#   check_accessibility.sh PROGRAM DRIVER BOOK
#
# Exits 77 (skipped) only when a package it needs is not installed.
set -uo pipefail

program=$1
driver=$2
book=$3
here=$(cd "$(dirname "$0")" && pwd)

need() {
    echo "SKIP: $1 is not installed (Debian package $2)"
    exit 77
}
command -v Xvfb >/dev/null 2>&1 || need Xvfb xvfb
command -v dbus-run-session >/dev/null 2>&1 || need dbus-run-session dbus
[ -x /usr/libexec/at-spi-bus-launcher ] || need at-spi-bus-launcher at-spi2-core
[ -x /usr/libexec/at-spi2-registryd ] || need at-spi2-registryd at-spi2-core
[ -x /usr/bin/python3 ] || need python3 python3
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || need pyatspi python3-pyatspi

if [ -z "${VELATHRA_IN_SESSION:-}" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/config" "$work/runtime" "$work/home"
    chmod 700 "$work/runtime"
    cp "$book" "$work/korvin.mdb"
    cd "$work" || exit 1
    env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS VELATHRA_IN_SESSION=1 \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
        dbus-run-session -- bash "$0" "$program" "$driver" "$book"
    exit $?
fi

# Inside the private session: an X display of its own, the first of the project's display
# numbers that is free (another program may take one between the look and the start, so a
# server that does not come up is passed over).
display=""
xvfb=""
for n in ${VELATHRA_XVFB_DISPLAYS:-81 82 83 84 85 86}; do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >Xvfb.log 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
        display=$n
        break
    fi
    wait "$xvfb" 2>/dev/null
    xvfb=""
done
if [ -z "$display" ]; then
    echo "FAIL: no free X display among ${VELATHRA_XVFB_DISPLAYS:-81 82 83 84 85 86}"
    cat Xvfb.log 2>/dev/null
    exit 1
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately >bus.log 2>&1 &
bus=$!
cleanup() {
    kill "$bus" "$xvfb" 2>/dev/null
    wait "$bus" "$xvfb" 2>/dev/null
}
trap cleanup EXIT
export DISPLAY=":$display"

/usr/bin/python3 "$here/check_accessibility.py" "$program" "$driver"
status=$?
if [ $status -ne 0 ] && [ $status -ne 77 ]; then
    echo "--- Xvfb"; cat Xvfb.log
    echo "--- accessibility bus"; cat bus.log
fi
exit $status
