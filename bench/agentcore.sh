#!/bin/bash
# Load run, side by side: get-next requests per second answered by agentd,
# by Debian's snmpd and by a plain UDP echo server (the most any server can
# answer on this machine), each on its own loopback port, from the same
# client with the same requests: 8 concurrent clients, each with its own
# window. Prints agentd/snmpd and agentd/echo. Run by scripts/bench with
# BUILD set to the Release tree; never part of CI.
set -eu
BUILD=${BUILD:?the benchmark tree}
AGENTD=$BUILD/bin/agentd
LOADGEN=$BUILD/bin/agentcore_loadgen
ECHO=$BUILD/bin/agentcore_echo
SECONDS_EACH=${AGENTCORE_BENCH_SECONDS:-3}
CLIENTS=${AGENTCORE_BENCH_CLIENTS:-8}
WINDOW=${AGENTCORE_BENCH_WINDOW:-4}
WORK=$(mktemp -d /tmp/agentcore-bench-XXXXXX)
AGENT_PID= SNMPD_PID= ECHO_PID=
cleanup() {
    [ -n "$AGENT_PID" ] && kill "$AGENT_PID" 2>/dev/null
    [ -n "$SNMPD_PID" ] && kill "$SNMPD_PID" 2>/dev/null
    [ -n "$ECHO_PID" ] && kill "$ECHO_PID" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

"$AGENTD" --port 0 --port-file "$WORK/agentd.port" --store-dir "$WORK" --trap-port 9 &
AGENT_PID=$!
"$ECHO" "$WORK/echo.port" &
ECHO_PID=$!
SNMPD_PORT=$("$AGENTD" --print-free-port)
cat > "$WORK/snmpd.conf" <<CONF
agentAddress udp:127.0.0.1:$SNMPD_PORT
rocommunity public 127.0.0.1
CONF
export SNMP_PERSISTENT_DIR=$WORK/snmpd-state MIBS= MIBDIRS=$WORK/nomibs
/usr/sbin/snmpd -f -Lf "$WORK/snmpd.log" -C -c "$WORK/snmpd.conf" -p "$WORK/snmpd.pid" &
SNMPD_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/agentd.port" ] && [ -s "$WORK/echo.port" ] &&
        snmpget -v1 -c public -r0 -t1 "127.0.0.1:$SNMPD_PORT" .1.3.6.1.2.1.11.1.0 >/dev/null 2>&1 && break
    sleep 0.1
done
AGENTD_PORT=$(cat "$WORK/agentd.port")
ECHO_PORT=$(cat "$WORK/echo.port")

rate() { sed -n 's/^[a-z-]* \([0-9]*\) answers.*/\1/p'; }
load() { "$LOADGEN" --clients "$CLIENTS" "$@" "$SECONDS_EACH" "$WINDOW" next .1.3.6.1.2.1.11.1.0; }
echo "agentcore load: get-next, $CLIENTS clients, window $WINDOW each, ${SECONDS_EACH}s each, loopback"
a=$(load "$AGENTD_PORT")
s=$(load "$SNMPD_PORT")
e=$(load --echo "$ECHO_PORT")
echo "  agentd: $a"
echo "  snmpd:  $s"
echo "  echo:   $e"
ra=$(printf '%s\n' "$a" | rate); rs=$(printf '%s\n' "$s" | rate); re=$(printf '%s\n' "$e" | rate)
awk -v a="$ra" -v s="$rs" -v e="$re" 'BEGIN {
    if (s > 0) printf "  ratio agentd/snmpd: %.2f\n", a / s
    if (e > 0) printf "  ratio agentd/echo:  %.2f (goal: at least 0.50)\n", a / e
}'

# Sets that the store keeps (agentd only): every answer follows a durable
# rewrite of the store file.
echo "  agentd: $("$LOADGEN" "$AGENTD_PORT" "$SECONDS_EACH" 4 set .1.3.6.1.4.1.64999.1.52.2.1.1.1 private)"
