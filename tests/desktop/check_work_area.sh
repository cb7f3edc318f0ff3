#!/usr/bin/env bash
# The main window's first size and place on an X display whose panels take part of the screen:
# 98 % of the width and 95 % of the height of the area the desktop leaves free, at its top left
# corner, never under the panel. The display is an Xvfb screen of 1280 x 800 whose root window
# says (as a desktop's window manager does) that a panel takes its top 40 and bottom 60 pixels.
#
#   check_work_area.sh PROGRAM BOOK
#
# Exits 77 (skipped) only when Xvfb, xprop or xwininfo is not installed.
set -uo pipefail

program=$1
book=$2

for tool in Xvfb xprop xwininfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (Debian packages xvfb and x11-utils)"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb=""
velathra=""
cleanup() {
    [ -n "$velathra" ] && kill "$velathra" 2>/dev/null && wait "$velathra" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# -noreset: the root window's properties stay while no client is connected.
Xvfb -noreset -displayfd 3 -screen 0 1280x800x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

root=$(xwininfo -root | awk '/Window id/ {print $4}')
xprop -root -f _NET_SUPPORTING_WM_CHECK 32x -set _NET_SUPPORTING_WM_CHECK "$root"
xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED "_NET_WORKAREA, _NET_SUPPORTING_WM_CHECK"
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 40, 1280, 700"

mkdir -p "$work/run" "$work/home"
cp "$book" "$work/run/korvin.mdb"
(cd "$work/run" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    QT_QPA_PLATFORM=xcb exec "$program") >"$work/program.log" 2>&1 &
velathra=$!

# The main window: the program's class, and a title that names the pages shown.
geometry=""
for _ in $(seq 200); do
    geometry=$(xwininfo -root -tree 2>/dev/null |
        sed -n 's/^ *0x[0-9a-f]* "Velathra .*pp\..*": ("velathra" "Velathra") *\([0-9]*x[0-9]*+[0-9-]*+[0-9-]*\) .*/\1/p' |
        head -n 1)
    [ -n "$geometry" ] && break
    sleep 0.1
done
if [ -z "$geometry" ]; then
    cat "$work/program.log"
    echo "FAIL: the main window did not appear"
    exit 1
fi
expected="1254x665+0+40"
if [ "$geometry" != "$expected" ]; then
    echo "FAIL: the main window is $geometry, not $expected (98 % x 95 % of the free 1280 x 700 at 0,40)"
    exit 1
fi
echo "the main window takes $geometry of the free area"
