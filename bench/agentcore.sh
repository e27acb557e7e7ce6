#!/bin/bash
# Load run, side by side: get and get-next requests per second answered by
# agentd and by Debian's snmpd, each on its own loopback port, from the same
# client with the same requests. Run by scripts/bench with BUILD set to the
# Release tree; never part of CI.
set -eu
BUILD=${BUILD:?the benchmark tree}
AGENTD=$BUILD/bin/agentd
LOADGEN=$BUILD/bin/agentcore_loadgen
SECONDS_EACH=${AGENTCORE_BENCH_SECONDS:-3}
WINDOW=${AGENTCORE_BENCH_WINDOW:-32}
WORK=$(mktemp -d /tmp/agentcore-bench-XXXXXX)
AGENT_PID= SNMPD_PID=
cleanup() {
    [ -n "$AGENT_PID" ] && kill "$AGENT_PID" 2>/dev/null
    [ -n "$SNMPD_PID" ] && kill "$SNMPD_PID" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

"$AGENTD" --port 0 --port-file "$WORK/agentd.port" --store-dir "$WORK" --trap-port 9 &
AGENT_PID=$!
SNMPD_PORT=$("$AGENTD" --print-free-port)
cat > "$WORK/snmpd.conf" <<CONF
agentAddress udp:127.0.0.1:$SNMPD_PORT
rocommunity public 127.0.0.1
CONF
export SNMP_PERSISTENT_DIR=$WORK/snmpd-state MIBS= MIBDIRS=$WORK/nomibs
/usr/sbin/snmpd -f -Lf "$WORK/snmpd.log" -C -c "$WORK/snmpd.conf" -p "$WORK/snmpd.pid" &
SNMPD_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/agentd.port" ] && snmpget -v1 -c public -r0 -t1 "127.0.0.1:$SNMPD_PORT" .1.3.6.1.2.1.11.1.0 >/dev/null 2>&1 && break
    sleep 0.1
done
AGENTD_PORT=$(cat "$WORK/agentd.port")

rate() { sed -n 's/^[a-z-]* \([0-9]*\) answers.*/\1/p'; }
echo "agentcore load, ${SECONDS_EACH}s each, window $WINDOW, loopback"
for mode in get next; do
    a=$("$LOADGEN" "$AGENTD_PORT" "$SECONDS_EACH" "$WINDOW" $mode .1.3.6.1.2.1.11.1.0)
    s=$("$LOADGEN" "$SNMPD_PORT" "$SECONDS_EACH" "$WINDOW" $mode .1.3.6.1.2.1.11.1.0)
    echo "  agentd: $a"
    echo "  snmpd:  $s"
    ra=$(printf '%s\n' "$a" | rate); rs=$(printf '%s\n' "$s" | rate)
    awk -v a="$ra" -v s="$rs" -v m="$mode" 'BEGIN { if (s > 0) printf "  %s ratio agentd/snmpd: %.2f\n", m, a / s }'
done

# Sets that the store keeps (agentd only): every answer follows a durable
# rewrite of the store file.
echo "  agentd: $("$LOADGEN" "$AGENTD_PORT" "$SECONDS_EACH" 4 set .1.3.6.1.4.1.64999.1.52.2.1.1.1 private)"
