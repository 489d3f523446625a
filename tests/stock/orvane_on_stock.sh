#!/bin/sh
# orvane on the stock-Linux libtavrin.so, under the cross build's emulator
# (qemu-user), in this sandbox: the library configured by its configuration
# file to LED class and state directories of the sandbox. The daemon starts,
# answers a tick (9) and the LED record (257, 324 bytes) to a client in a
# process of its own (orvane-ipc, on the same library), saves its parameter
# file and exits 0 at SIGTERM.
#   orvane_on_stock.sh ORVANE LIBRARY_DIR ORVANE_IPC EMULATOR...
# The emulator's -L root is where the programs' absolute paths are looked
# up first: a root of the sandbox whose /etc/tavrin/linux.conf is the test's
# and whose other entries are the emulator's own root.
set -eu
orvane=$1
library_dir=$2
probe=$3
shift 3
[ $# -gt 0 ] || { echo "orvane on stock: needs the emulator (a cross build)" >&2; exit 2; }

fail() {
    echo "orvane on stock: FAIL $*" >&2
    [ -f /tmp/stock/orvane.log ] && sed 's/^/  orvane: /' /tmp/stock/orvane.log >&2
    exit 1
}

root=/tmp/stock/root
mkdir -p "$root/etc/tavrin" /tmp/stock/leds /tmp/stock/state /tmp/stock/run
emulator=""
given_root=""
while [ $# -gt 0 ]; do
    case "$1" in
    -L) given_root=$2; shift 2 ;;
    -E) emulator="$emulator -E $2"; shift 2 ;;
    *) emulator="$emulator $1"; shift ;;
    esac
done
if [ -n "$given_root" ]; then
    for entry in "$given_root"/*; do
        [ "${entry##*/}" = etc ] || ln -s "$entry" "$root/${entry##*/}"
    done
fi
for led in lan1 lan2 lan3 wan; do
    mkdir -p "/tmp/stock/leds/$led"
    echo 1 >"/tmp/stock/leds/$led/brightness"
    echo none >"/tmp/stock/leds/$led/trigger"
done
cat >"$root/etc/tavrin/linux.conf" <<CONF
led_dir /tmp/stock/leds
led_port 3
state_dir /tmp/stock/state
run_dir /tmp/stock/run
CONF

# A target program on the stock library: its directory first on the
# library path (inside the emulator's own -E setting when it has one). With
# $replace set the shell becomes it (the daemon's pid is then the job's).
replace=""
run() {
    line=""
    put=0
    for word in $emulator; do
        case "$word" in LD_LIBRARY_PATH=*) word="LD_LIBRARY_PATH=$library_dir:${word#LD_LIBRARY_PATH=}" put=1 ;; esac
        line="$line $word"
    done
    [ "$put" -eq 1 ] || line="$line -E LD_LIBRARY_PATH=$library_dir"
    # shellcheck disable=SC2086 # the emulator's words
    set -- $line -L "$root" "$@"
    ${replace:+exec} "$@"
}

(replace=1 run "$orvane") >/tmp/stock/orvane.log 2>&1 &
daemon=$!
# Bounded by its own clock: a slow emulator gets as long as it needs up to
# the deadline, never a fixed sleep.
deadline=$(($(date +%s) + 60))
until run "$probe" 9 >/tmp/stock/tick.out 2>&1; do
    grep -q '^result' /tmp/stock/tick.out 2>/dev/null && ! grep -q '^result -' /tmp/stock/tick.out &&
        fail "the tick was answered with $(cat /tmp/stock/tick.out)"
    if [ ! -d "/proc/$daemon" ] || grep -q '^State:.*Z' "/proc/$daemon/status" 2>/dev/null; then
        fail "orvane ended before it answered"
    fi
    [ "$(date +%s)" -lt "$deadline" ] || fail "no answer to a tick within 60 s"
    sleep 0.2
done
echo "orvane on stock: the tick: $(cat /tmp/stock/tick.out)"

run "$probe" 257 324 >/tmp/stock/leds.out 2>&1 || fail "the LED record: $(cat /tmp/stock/leds.out)"
grep -q '^bytes 324 ' /tmp/stock/leds.out || fail "the LED record came back as: $(cat /tmp/stock/leds.out)"
echo "orvane on stock: the LED record: 324 bytes"

kill -TERM "$daemon"
status=0
wait "$daemon" || status=$?
[ "$status" -eq 0 ] || fail "orvane exited with status $status at SIGTERM"
# The LED calls keep their state in the configured run_dir: the library
# took the test's file, not its defaults.
[ -e /tmp/stock/run/leds.lock ] || fail "the library did not take the test's configuration (no LED state in its run_dir)"
[ -s /app/app_config/orvane/config ] || fail "no parameter file at /app/app_config/orvane/config"
echo "orvane on stock: saved /app/app_config/orvane/config ($(wc -c </app/app_config/orvane/config) bytes), exit 0"
echo "orvane on stock: ok"
