#!/bin/bash
# Soak run (never in CI): parallel snmpwalk loops over the whole MIB of one
# agentd for a while; every walk must give the same list, and the agent's
# resident memory must level off.
#   BUILD=build-bench bench/agentcore/soak.sh [minutes] [walkers]
set -eu
BUILD=${BUILD:?the benchmark tree}
MINUTES=${1:-10}
WALKERS=${2:-16}
WORK=$(mktemp -d /tmp/agentcore-soak-XXXXXX)
export MIBS= MIBDIRS=$WORK/nomibs SNMP_PERSISTENT_DIR=$WORK/snmp
"$BUILD/bin/agentd" --port 0 --port-file "$WORK/port" --store-dir "$WORK" --trap-port 9 &
AGENT_PID=$!
trap 'kill $AGENT_PID 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
A=127.0.0.1:$(cat "$WORK/port")
# The counters move while we walk; compare names only, and no counters.
walk() { snmpwalk -v1 -On -r2 -t2 -c public "$A" .1 2>&1 | grep -v -e '^.1.3.6.1.2.1.11\.' -e '^Created directory' | sed 's/ = .*//'; }
walk > "$WORK/reference"
end=$(( $(date +%s) + MINUTES * 60 ))
for w in $(seq "$WALKERS"); do
    ( n=0; while [ "$(date +%s)" -lt $end ]; do
          walk > "$WORK/walk.$w"; cmp -s "$WORK/walk.$w" "$WORK/reference" || echo "walker $w: walk $n differs"
          n=$((n + 1)); done; echo "walker $w: $n walks" ) &
done
while [ "$(date +%s)" -lt $end ]; do
    echo "rss $(awk '/VmRSS/ {print $2, $3}' /proc/$AGENT_PID/status)"; sleep 30
done
wait $(jobs -p | grep -v "^$AGENT_PID$") 2>/dev/null || true
echo "final rss $(awk '/VmRSS/ {print $2, $3}' /proc/$AGENT_PID/status)"
