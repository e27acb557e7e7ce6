#!/bin/sh
# k4open on the simulated module: board 4's statistics on network B are
# polled with that network's community and saved as a picture; a wrong
# command line gets the usage.
set -eu
BIN=$1
SCENARIOS=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/k4open.XXXXXX")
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
    echo "k4open_test: $*" >&2
    exit 1
}

if "$BIN/k4open" >/dev/null 2>"$WORK/usage"; then fail "no arguments were accepted"; fi
grep -q "usage: k4open" "$WORK/usage" || fail "no usage: $(cat "$WORK/usage")"

"$BIN/hubsim" --scenario "$SCENARIOS/orln.scenario" --clock real --port 0 --port-file "$WORK/ports" \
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
unset DISPLAY
"$BIN/k4open" --picture "$WORK/board.png" --net b stat 4 127.0.0.1 || fail "k4open ended with $?"
[ "$(wc -c <"$WORK/board.png")" -gt 1000 ] || fail "no picture"
grep -q 'GetRequest community="orln-net-b" .*1\.3\.6\.1\.4\.1\.64999\.3\.7\.1\.3\.4=' "$WORK/pdus" ||
    fail "board 4's packets were not asked with network B's community"
if grep -q 'community="orln-net-a"' "$WORK/pdus"; then fail "network A's community was used"; fi
echo "k4open_test: ok"
