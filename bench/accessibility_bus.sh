#!/usr/bin/env bash
# Runs a command inside a D-Bus session bus of its own with the accessibility bus up on it, as a
# desktop has it (tests/a11y/check_accessibility.sh starts the same), and no screen reader.
#
#   accessibility_bus.sh COMMAND [ARGUMENTS...]
set -uo pipefail

if [ -z "${VELATHRA_IN_BUS_SESSION:-}" ]; then
    exec env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS VELATHRA_IN_BUS_SESSION=1 \
        dbus-run-session -- bash "$0" "$@"
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
# Up once it hands out the address of the accessibility bus.
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.05
done
"$@"
status=$?
kill "$bus" 2>/dev/null
wait "$bus" 2>/dev/null
exit $status
