#!/bin/sh
# The platform host opens KVAR4's statistics window of board 4, which is on
# repeater network B, as ORLN's board menu does: the window is saved as a
# picture, its counters are asked with network B's community (index 4)
# and no other network's.
set -eu
BIN=$1
SCENARIOS=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kvar4-open.XXXXXX")
HUBSIM_PID=""
cleanup() {
    if [ -n "$HUBSIM_PID" ]; then
        kill "$HUBSIM_PID" 2>/dev/null || true
        wait "$HUBSIM_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
fail() {
    echo "kvar4 open_test: $*" >&2
    exit 1
}

"$BIN/hubsim" --scenario "$SCENARIOS/kvar4.scenario" --clock real --port 0 --port-file "$WORK/ports" \
    --log "$WORK/pdus" >"$WORK/hubsim.out" 2>&1 &
HUBSIM_PID=$!
i=0
while [ ! -s "$WORK/ports" ]; do
    i=$((i + 1))
    [ $i -le 100 ] && kill -0 "$HUBSIM_PID" 2>/dev/null || fail "hubsim did not start: $(cat "$WORK/hubsim.out")"
    sleep 0.1
done
mkdir "$WORK/windows"
export HUBDESK_WINDIR="$WORK/windows"
export HUBDESK_PORT_127_0_0_1=$(cut -d' ' -f1 "$WORK/ports")
export HUBDESK_COMMUNITYFALLBACK=0
unset DISPLAY
"$BIN/hubdesk" open KVAR4 127.0.0.1 orln-dev 3=orln-net-a 4=orln-net-b 5=orln-net-c 6=orln-solo 14=orln-nonet \
    --export KVAR4_STATCREATE --board 4 --level 1 --index 4 --pictures "$WORK/pictures" >"$WORK/out" 2>&1 ||
    fail "hubdesk open ended with $?: $(cat "$WORK/out")"
[ "$(wc -c <"$WORK/pictures/kvar4-k4-stat.png")" -gt 1000 ] || fail "no picture: $(cat "$WORK/out")"
grep -q 'GetRequest community="orln-net-b" .*1\.3\.6\.1\.4\.1\.64999\.3\.7\.1\.3\.4=' "$WORK/pdus" ||
    fail "board 4's packets were not asked with network B's community"
if grep -q 'community="orln-net-a"' "$WORK/pdus"; then fail "network A's community was used"; fi
echo "kvar4 open_test: ok"
