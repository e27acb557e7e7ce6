#!/bin/sh
# mibc goes on after a rejected file, exits 1 when any was rejected or
# stored fewer records than it defined (naming each one's reason), and
# dumps what was stored.
set -eu
MIBC=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$MIBC" create "$WORK/T.DBD" || fail "create"
[ "$(head -c 5 "$WORK/T.DBD")" = "V3.00" ] || fail "dictionary signature"
printf 'BAD-MIB DEFINITIONS ::= BEGIN oops END\n' > "$WORK/bad.mib"
printf 'GOOD-MIB DEFINITIONS ::= BEGIN IMPORTS enterprises FROM RFC1155-SMI;\nacme OBJECT IDENTIFIER ::= { enterprises 64999 }\nEND\n' > "$WORK/good.mib"

if "$MIBC" compile --time=2000-01-01T00:00:00 "$WORK/T.DBD" "$WORK/bad.mib" "$WORK/missing.mib" "$WORK/good.mib" 2> "$WORK/log"; then
    fail "a rejected file must make the exit status nonzero"
fi
grep -q "bad.mib: rejected" "$WORK/log" || fail "bad file not reported"
grep -q "missing.mib: rejected" "$WORK/log" || fail "missing file not reported"
grep -q "good.mib: accepted, 1 of 1 records added" "$WORK/log" || fail "good file after the bad ones"
"$MIBC" dump "$WORK/T.DBD" > "$WORK/T.dump" || fail "dump"
grep -q "^1.3.6.1.4.1.64999 acme type=0 flags=0x0080 parent=1.3.6.1.4.1 " "$WORK/T.dump" || fail "dump line"
grep -q "REF = 24       $WORK/missing.mib" "$WORK/T.ERR" || fail "missing file in the error file"
grep -q "^LineNumber = [0-9]* *line [0-9]*: syntax error" "$WORK/T.ERR" || fail "syntax error in the error file"

# The same module again: read to its end, its record refused as present,
# with the reason, and the status says not everything was stored.
rc=0
"$MIBC" compile "$WORK/T.DBD" "$WORK/good.mib" 2> "$WORK/log2" || rc=$?
[ "$rc" = 1 ] || fail "a module that stored fewer records than it defined: status $rc"
grep -q "good.mib: accepted, 0 of 1 records added" "$WORK/log2" || fail "refused record not counted"
grep -q "good.mib: not added: acme: its identifier 1.3.6.1.4.1.64999 is taken by <acme>" "$WORK/log2" ||
    fail "reason of the refusal"
grep -q "Unsuccessful addition of <acme:.64999 >" "$WORK/T.HIS" || fail "history of the refusal"

# Each reason a record is refused, named on standard error.
printf 'NAME-MIB DEFINITIONS ::= BEGIN IMPORTS enterprises FROM RFC1155-SMI;\nacme OBJECT IDENTIFIER ::= { enterprises 64998 }\nEND\n' > "$WORK/name.mib"
printf 'LATE-MIB DEFINITIONS ::= BEGIN IMPORTS later FROM EARLY-MIB;\nlateNode OBJECT IDENTIFIER ::= { later 1 }\nEND\n' > "$WORK/late.mib"
printf 'EARLY-MIB DEFINITIONS ::= BEGIN IMPORTS enterprises FROM RFC1155-SMI;\nlater OBJECT IDENTIFIER ::= { enterprises 64997 }\nEND\n' > "$WORK/early.mib"
for case in "name.mib|acme: the name <acme> is taken under its parent" \
            "late.mib|lateNode: its anchor <later> is not in the database"; do
    file=${case%%|*}
    why=${case#*|}
    rc=0
    "$MIBC" compile "$WORK/T.DBD" "$WORK/$file" 2> "$WORK/log3" || rc=$?
    [ "$rc" = 1 ] || fail "$file: status $rc"
    grep -q "$file: accepted, 0 of 1 records added" "$WORK/log3" || fail "$file: count"
    grep -q "$file: not added: $why" "$WORK/log3" || { cat "$WORK/log3"; fail "$file: reason"; }
done
"$MIBC" compile "$WORK/T.DBD" "$WORK/early.mib" "$WORK/late.mib" 2> "$WORK/log4" || fail "modules in their order"
grep -q "late.mib: accepted, 1 of 1 records added" "$WORK/log4" || fail "late module after the early one"
rc=0
"$MIBC" 2>/dev/null || rc=$?
[ "$rc" = 2 ] || fail "usage exit status"
echo ok
