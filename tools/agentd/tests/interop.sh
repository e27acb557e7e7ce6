#!/bin/bash
# Drives agentd with Debian's SNMP tools (all version 1) and receives its
# traps with snmptrapd, each on free loopback ports.
set -u
AGENTD=${AGENTD:?path of agentd}
WORK=$(mktemp -d /tmp/agentd-interop-XXXXXX)
export MIBS= MIBDIRS=$WORK/nomibs SNMP_PERSISTENT_DIR=$WORK/snmp SNMPCONFPATH=$WORK/snmpconf
AGENT_PID= TRAPD_PID=
FAILS=0

cleanup() {
    [ -n "$AGENT_PID" ] && kill "$AGENT_PID" 2>/dev/null
    [ -n "$TRAPD_PID" ] && kill "$TRAPD_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
expect() {  # expect WHAT OUTPUT PATTERN
    if printf '%s\n' "$2" | grep -qE -- "$3"; then echo "ok: $1"; else fail "$1: wanted /$3/ in:"; printf '%s\n' "$2" | head -20; fi
}
refuse() {  # refuse WHAT OUTPUT PATTERN
    if printf '%s\n' "$2" | grep -qE -- "$3"; then fail "$1: /$3/ should not be in:"; printf '%s\n' "$2" | head -20; else echo "ok: $1"; fi
}

start_agent() {
    rm -f "$WORK/port"
    "$AGENTD" --port 0 --port-file "$WORK/port" --store-dir "$WORK" --trap-port "$TRAP_PORT" \
        --trap-listen-port "$TRAP_IN_PORT" &
    AGENT_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
    A=127.0.0.1:$(cat "$WORK/port")
}
stop_agent() { kill "$AGENT_PID"; wait "$AGENT_PID" 2>/dev/null; AGENT_PID=; }

OPTS="-v1 -On -r0 -t2"
get() { snmpget $OPTS -c "${C:-public}" "$A" "$@" 2>&1; }
getf() { snmpget $OPTS -Cf -c "${C:-public}" "$A" "$@" 2>&1; }
next() { snmpgetnext $OPTS -c "${C:-public}" "$A" "$@" 2>&1; }
walk() { snmpwalk $OPTS -Cp -c "${C:-public}" "$A" "$@" 2>&1; }
set_() { snmpset $OPTS -c "${C:-private}" "$A" "$@" 2>&1; }
value() { get "$1" | sed -n 's/^[^=]*= [A-Za-z0-9]*: //p'; }

G=.1.3.6.1.2.1.11
IN=$G.1.0 OUTPKTS=$G.2.0 BADVER=$G.3.0 BADCOMM=$G.4.0 REQVARS=$G.13.0 INGETS=$G.15.0
OUTRESP=$G.28.0 AUTHTRAPS=$G.30.0
TT=.1.3.6.1.4.1.64999.1.52.2.1
PO=.1.3.6.1.4.1.64999.44.1.1
P=.1.3.6.1.4.1.64999.9

TRAP_PORT=$("$AGENTD" --print-free-port)
TRAP_IN_PORT=$("$AGENTD" --print-free-port)
start_agent

# Basic get, get-next and walks.
expect "get of two counters" "$(get $IN $AUTHTRAPS)" "^$G.1.0 = Counter32: [0-9]+"
expect "snmpEnableAuthTraps starts disabled" "$(get $AUTHTRAPS)" "= INTEGER: 2$"
expect "get-next into the group" "$(next $G)" "^$G.1.0 = "
expect "get-next of an interior name" "$(next $G.1)" "^$G.1.0 = "
expect "get-next of instance 0 of the group" "$(next $G.0)" "^$G.1.0 = "
expect "get-next from the last counter" "$(next $G.29.0)" "^$G.30.0 = INTEGER"
expect "get-next after the group" "$(next $G.30.0)" "^$TT.1.1 = \"\""
expect "walk of the snmp group" "$(walk $G)" "Variables found: 30"
out=$(walk $TT)
expect "walk of the trap table" "$out" "Variables found: 24"
expect "trap table in column order" "$(printf '%s\n' "$out" | sed -n '8p;9p' | tr '\n' ' ')" "$TT.1.8 = .* $TT.2.1 = INTEGER: 0"
out=$(walk .1)
expect "walk of the whole MIB ends at its end" "$out" "End of MIB"
refuse "walk of the whole MIB increases" "$out" "not increasing"
expect "table get-next of a short instance" "$(next $P.8.1.1.1)" "^$P.8.1.1.1.0 = INTEGER: 10"

# Counters move as the requests say.
before=$(get $IN $REQVARS $INGETS $OUTRESP)
after=$(get $IN $REQVARS $INGETS $OUTRESP)
n() { printf '%s\n' "$1" | sed -n "$2p" | sed 's/.*: //'; }
[ $(( $(n "$after" 1) - $(n "$before" 1) )) -eq 1 ] && echo "ok: snmpInPkts +1" || fail "snmpInPkts"
[ $(( $(n "$after" 2) - $(n "$before" 2) )) -eq 4 ] && echo "ok: snmpInTotalReqVars +4" || fail "snmpInTotalReqVars"
[ $(( $(n "$after" 3) - $(n "$before" 3) )) -eq 1 ] && echo "ok: snmpInGetRequests +1" || fail "snmpInGetRequests"
[ $(( $(n "$after" 4) - $(n "$before" 4) )) -eq 1 ] && echo "ok: snmpOutGetResponses +1" || fail "snmpOutGetResponses"

# Errors.
expect "name not served" "$(getf .1.3.6.1.2.1.1.1.0)" "noSuchName.*|Failed object: .1.3.6.1.2.1.1.1.0"
expect "bad instance" "$(getf $G.1.1)" "Failed object: $G.1.1"
expect "interior node" "$(getf $G)" "Failed object: $G\$"
expect "second of three names" "$(getf $IN .1.3.6.1.2.1.1.1.0 $OUTPKTS)" "Failed object: .1.3.6.1.2.1.1.1.0"

# Sets.
expect "enable authentication traps" "$(set_ $AUTHTRAPS i 1)" "= INTEGER: 1"
expect "out of range" "$(set_ $AUTHTRAPS i 3)" "badValue"
expect "zero out of range" "$(set_ $AUTHTRAPS i 0)" "badValue"
expect "wrong type" "$(set_ $AUTHTRAPS s x)" "badValue"
set_ $AUTHTRAPS i 2 >/dev/null
expect "read-only counter" "$(set_ $IN i 5)" "noSuchName"
expect "enumeration in range" "$(set_ $P.3.0 i 2)" "= INTEGER: 2"
expect "host text too long for its variable" "$(set_ $P.7.0 s 123456789)" "badValue"
expect "set with the read community" "$(C=public set_ $P.1.0 i 5)" "noSuchName"
expect "set with another community" "$(C=nonsense snmpset -v1 -r0 -t0.5 -c nonsense "$A" $P.1.0 i 5 2>&1)" "Timeout"
expect "trap destination row" "$(set_ $TT.1.2 s trapcomm $TT.3.2 a 127.0.0.1 $TT.2.2 i 1)" "$TT.2.2 = INTEGER: 1"
expect "row read back" "$(walk $TT.1)" "$TT.1.2 = STRING: \"trapcomm\""
expect "31-character community" "$(set_ $TT.1.3 s aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)" "STRING: \"a{31}\""
expect "32-character community" "$(set_ $TT.1.3 s aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)" "badValue"
expect "status 2" "$(set_ $TT.2.2 i 2)" "badValue"
expect "row 9" "$(set_ $TT.2.9 i 1)" "noSuchName"
expect "row 0" "$(set_ $TT.2.0 i 1)" "noSuchName"
expect "broadcast destination" "$(set_ $TT.3.4 a 255.255.255.255)" "badValue"
expect "all or nothing" "$(set_ $P.1.0 i 7 $IN i 1)" "noSuchName"
expect "first binding unchanged" "$(get $P.1.0)" "= INTEGER: 42$"
expect "persistent integer" "$(set_ $P.1.0 i 77)" "= INTEGER: 77"
expect "table row created by a set" "$(set_ $P.8.1.1.3.3 i 33)" "= INTEGER: 33"

# Version and community.
bad_before=$(value $BADVER); comm_before=$(value $BADCOMM)
expect "version 2c is not answered" "$(snmpget -v2c -r0 -t0.5 -c public "$A" $IN 2>&1)" "Timeout"
expect "unknown community is not answered" "$(snmpget -v1 -r0 -t0.5 -c nonsense "$A" $IN 2>&1)" "Timeout"
[ "$(value $BADVER)" -eq $((bad_before + 1)) ] && echo "ok: snmpInBadVersions +1" || fail "snmpInBadVersions"
[ "$(value $BADCOMM)" -ge $((comm_before + 1)) ] && echo "ok: snmpInBadCommunityNames moved" || fail "snmpInBadCommunityNames"

# tooBig.
long=$(printf 'a%.0s' $(seq 1000))
expect "1000-byte string" "$(set_ $P.2.0 s "$long")" "tooBig"
many=$(for _ in $(seq 121); do printf '%s ' $IN; done)
expect "121 bindings" "$(get $many)" "tooBig"
expect "900-byte value" "$(set_ $P.2.0 s "$(printf 'b%.0s' $(seq 900))")" "STRING"
expect "answer too big for a datagram" "$(getf $P.2.0 $P.2.0 $P.2.0)" "tooBig"

# Byte forms on the wire.
expect "counter at its top" "$(snmpget $OPTS -d -c public "$A" $P.5.0 2>&1 | tr -s ' \n' ' ')" "41 05 00 FF .*: FF FF FF"
expect "empty identifier as 0.0" "$(set_ $P.6.0 o 0.0)" "OID: .0.0"
expect "identifier 2.999" "$(set_ $P.6.0 o 2.999)" "OID: .2.999"

# Traps.
printf 'disableAuthorization yes\n' > "$WORK/td.conf"
snmptrapd -f -C -c "$WORK/td.conf" -Lf "$WORK/traps.log" -n -F "TRAP %A %w %q %T %P\n" \
    -p "$WORK/td.pid" "udp:127.0.0.1:$TRAP_PORT" &
TRAPD_PID=$!
for _ in $(seq 100); do grep -q "NET-SNMP version" "$WORK/traps.log" 2>/dev/null && break; sleep 0.05; done
set_ $TT.1.3 s third $TT.3.3 a 127.0.0.1 $TT.2.3 i 1 >/dev/null
set_ $TT.1.4 s fourth $TT.3.4 a 127.0.0.1 $TT.2.4 i 0 >/dev/null
traps_before=$(value $G.29.0)
set_ $P.99.0 i 5 >/dev/null
for _ in $(seq 100); do [ "$(grep -c '^TRAP' "$WORK/traps.log")" -ge 2 ] && break; sleep 0.05; done
log=$(cat "$WORK/traps.log")
expect "trap to row 2" "$log" "^TRAP (localhost|127.0.0.1) 6 .?5 [1-9][0-9]* .*community trapcomm"
expect "trap to row 3" "$log" "^TRAP (localhost|127.0.0.1) 6 .?5 [1-9][0-9]* .*community third"
refuse "no trap to an inactive row" "$log" "fourth"
[ "$(value $G.29.0)" -eq $((traps_before + 2)) ] && echo "ok: snmpOutTraps +2" || fail "snmpOutTraps"

# Traps into the agent are counted, on its trap port and on its request port,
# and never answered.
in_before=$(value $G.19.0)
snmptrap -v1 -c public "127.0.0.1:$TRAP_IN_PORT" 1.3.6.1.4.1.64999 127.0.0.1 6 44 0 2>&1
snmptrap -v1 -c public "$A" 1.3.6.1.4.1.64999 127.0.0.1 6 44 0 2>&1
sleep 0.2
[ "$(value $G.19.0)" -eq $((in_before + 2)) ] && echo "ok: snmpInTraps +2" || fail "snmpInTraps"

# Persistence across a restart.
stop_agent
start_agent
expect "trap row restored" "$(walk $TT.1)" "$TT.1.2 = STRING: \"trapcomm\""
expect "persistent integer restored" "$(get $P.1.0)" "= INTEGER: 77$"
expect "saved row readable" "$(walk $PO)" "$PO.1.1.3.6.1.4.1.64999.1.52.2.1.1.2 = OPAQUE"

# What agentd says of a store it cannot take, and that it leaves it as it is.
stop_agent
start_with_store() {  # start_with_store DIR: agentd's standard error goes to DIR.err
    rm -f "$WORK/port"
    "$AGENTD" --port 0 --port-file "$WORK/port" --store-dir "$1" --trap-port "$TRAP_PORT" 2>"$1.err" &
    AGENT_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
    A=127.0.0.1:$(cat "$WORK/port")
}
S=$WORK/fifo
mkdir -p "$S" && mkfifo "$S/agentcore.nvram"
start_with_store "$S"
expect "a FIFO in the store's place is not waited on" "$(get $IN)" "Counter32"
expect "a persistent set is refused" "$(set_ $P.1.0 i 9)" "genError"
stop_agent
expect "agentd says why" "$(cat "$S.err")" "cannot be read \(it is not a regular file\)"
[ -p "$S/agentcore.nvram" ] && echo "ok: the FIFO is left" || fail "the FIFO is left"

S=$WORK/damaged
mkdir -p "$S" && cp "$WORK/agentcore.nvram" "$S/"
printf '\177' | dd of="$S/agentcore.nvram" bs=1 seek=14 conv=notrunc 2>/dev/null
mkdir -p "$S/agentcore.nvram.bad/taken"
start_with_store "$S"
stop_agent
expect "a damaged store that cannot be renamed" "$(cat "$S.err")" "could not be put aside"
refuse "... is not said to be put aside" "$(cat "$S.err")" "put aside as"
rm -rf "$S/agentcore.nvram.bad"
start_with_store "$S"
stop_agent
expect "a damaged store is put aside" "$(cat "$S.err")" "was damaged; it was put aside as .*agentcore.nvram.bad"
[ -f "$S/agentcore.nvram.bad" ] && echo "ok: the damaged file is kept" || fail "the damaged file is kept"

echo "$FAILS failures"
[ "$FAILS" -eq 0 ]
