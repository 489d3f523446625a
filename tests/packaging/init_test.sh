#!/bin/sh
# The example init script, run as a router runs it, inside the test's
# sandbox (its own /tmp, /app and pid namespace): with the system's sh, or
# with BusyBox's sh and applets alone on PATH.
#   init_test.sh SOURCE_DIR BUILD_DIR sh|busybox
# A start whose daemon is missing, fails or never opens its socket exits
# non-zero and leaves nothing running; with the real daemon start, status,
# a second start, restart and stop do what they say, and status and stop
# never take a pid that is not orvane's for the daemon.
set -eu
source=$1
build=$2
kind=$3

work=$(mktemp -d /tmp/init.XXXXXX)
shell=$(command -v sh)
init_path=$PATH
if [ "$kind" = busybox ]; then
    busybox=$(command -v busybox) || { echo "init test: busybox is missing (apt-get install busybox)" >&2; exit 1; }
    mkdir "$work/bin"
    for applet in sh sleep cat rm kill printf; do
        ln -s "$busybox" "$work/bin/$applet"
    done
    shell=$work/bin/sh
    init_path=$work/bin
fi
# Installed as a router installs it, under the daemon's own name and run
# through its first line: the script's processes then bear the daemon's
# name too.
mkdir "$work/init.d"
init=$work/init.d/orvane
{ echo "#!$shell"; tail -n +2 "$source/packaging/orvane.init"; } >"$init"
chmod 755 "$init"
export PIDFILE="$work/orvane.pid" CONSOLE="$work/console" START_WAIT=2 STOP_WAIT=10

failures=0
fail() { echo "init test ($kind): $*" >&2; failures=$((failures + 1)); }

# Runs the init script: its exit status in $status, what it printed in $out.
init() {
    status=0
    out=$(PATH=$init_path "$init" "$@" 2>&1) || status=$?
}
count() { grep -c "$1" "$CONSOLE" || true; }
no_orvane() {
    for dir in /proc/[0-9]*; do
        { read -r stat <"$dir/stat"; } 2>/dev/null || continue
        case "$stat" in *" (orvane) "[!Z]*) return 1 ;; esac
    done
}

# A start that cannot come up.
mkdir "$work/never"
printf '#!/bin/sh\nwhile :; do sleep 1; done\n' >"$work/never/orvane"
chmod +x "$work/never/orvane"
for case in "$work/missing/orvane|is not an executable file" "/bin/false|ended with status 1" \
    "$work/never/orvane|no socket at /tmp/.orvane.ipc after 2 s"; do
    DAEMON=${case%%|*} init start
    [ "$status" -ne 0 ] || fail "start with DAEMON=${case%%|*} exits 0: $out"
    case "$out" in *"${case#*|}"*) ;; *) fail "start with DAEMON=${case%%|*} does not say '${case#*|}': $out" ;; esac
    [ ! -e "$PIDFILE" ] || fail "start with DAEMON=${case%%|*} leaves $PIDFILE"
    no_orvane || fail "start with DAEMON=${case%%|*} leaves a process named orvane"
done

export DAEMON="$build/daemon/orvane"
init status
[ "$status" -eq 3 ] || fail "status without a daemon exits $status, not 3: $out"

init start
[ "$status" -eq 0 ] || fail "start exits $status: $out"
first=$(cat "$PIDFILE")
[ "$(count 'orvane: ready on /tmp/.orvane.ipc')" -eq 1 ] || fail "no ready line on the console: $(cat "$CONSOLE")"
init status
[ "$status:$out" = "0:orvane runs (pid $first)" ] || fail "status of a running daemon: $status, $out"
init start
[ "$status:$(cat "$PIDFILE")" = "0:$first" ] || fail "a second start: $status, $out"

init restart
[ "$status" -eq 0 ] || fail "restart exits $status: $out"
second=$(cat "$PIDFILE")
[ "$second" != "$first" ] || fail "restart kept pid $first"
[ ! -d "/proc/$first" ] || grep -q ') Z' "/proc/$first/stat" || fail "restart left pid $first running"
[ "$(count 'orvane: stopped'):$(count 'orvane: ready')" = "1:2" ] ||
    fail "restart: the console does not show one stop and a second start: $(cat "$CONSOLE")"

init stop
[ "$status:$out" = "0:orvane stopped" ] || fail "stop: $status, $out"
[ ! -e "$PIDFILE" ] || fail "stop leaves $PIDFILE"
no_orvane || fail "stop leaves orvane running"
[ "$(count 'orvane: stopped')" -eq 2 ] || fail "stop: no stop line on the console: $(cat "$CONSOLE")"
[ -s /app/app_config/orvane/config ] || fail "the stopped daemon wrote no parameter file"
[ ! -e /tmp/.orvane.ipc ] || fail "stop leaves the socket"

# An orvane that runs without its pid file is found through /proc.
init start
pid=$(cat "$PIDFILE")
rm "$PIDFILE"
init status
[ "$status:$out" = "0:orvane runs (pid $pid), but $PIDFILE is missing" ] || fail "status without the pid file: $status, $out"
# A pid file naming pid 1 (or a live process that is not orvane) is kept,
# and nothing is signalled.
echo 1 >"$PIDFILE"
init stop
[ "$status" -eq 1 ] || fail "stop with a pid file naming pid 1 exits $status: $out"
case "$out" in *"names pid 1; the file is kept and nothing was signalled (orvane runs as pid $pid)"*) ;;
*) fail "stop with a pid file naming pid 1 does not say it refused it: $out" ;; esac
[ "$(cat "$PIDFILE")" = 1 ] || fail "stop removed a pid file naming pid 1"
alive_pid() { grep -qv ') Z' "/proc/$1/stat" 2>/dev/null; }
alive_pid "$pid" || fail "stop with a pid file naming pid 1 stopped orvane"
init status
[ "$status:$out" = "0:orvane runs (pid $pid), but $PIDFILE names pid 1" ] || fail "status with pid 1 in the file: $status, $out"
rm "$PIDFILE"
init stop
[ "$status:$out" = "0:orvane runs without $PIDFILE (pid $pid): stopping it
orvane stopped" ] || fail "stop without the pid file: $status, $out"
no_orvane || fail "stop without the pid file leaves orvane running"
[ ! -e /tmp/.orvane.ipc ] || fail "stop without the pid file leaves the socket"
init stop
[ "$status:$out" = "0:orvane does not run" ] || fail "stop with nothing running: $status, $out"

# A pid file that names another program: neither status nor stop takes it.
sleep 30 &
other=$!
echo "$other" >"$PIDFILE"
init status
[ "$status" -eq 1 ] || fail "status with a pid file naming another program exits $status, not 1: $out"
init stop
[ "$status" -eq 1 ] || fail "stop with a pid file naming another program exits $status: $out"
case "$out" in *"names pid $other, which is not orvane"*) ;; *) fail "stop does not say why it refused: $out" ;; esac
[ "$(cat "$PIDFILE")" = "$other" ] || fail "stop removed a pid file naming another program"
alive_pid "$other" || fail "stop signalled pid $other, which is not orvane"
kill "$other"
wait "$other" 2>/dev/null || true
# A pid file of no process is stale: it goes.
init stop
[ "$status:$out" = "0:orvane does not run; removed the stale $PIDFILE" ] || fail "stop with a stale pid file: $status, $out"
[ ! -e "$PIDFILE" ] || fail "stop kept a stale pid file"

init bogus
[ "$status" -eq 2 ] || fail "an unknown command exits $status, not 2"

rm -rf "$work"
[ "$failures" -eq 0 ] && echo "init test ($kind): ok"
exit "$failures"
