#!/bin/sh
# mibc on damaged, read-only, missing and busy databases: every case is
# made here from a good database, the same way each run, and each must end
# with a nonzero status, the path and the reason, and nothing of the
# database's files changed that the failure should have kept.
# Arguments: mibc, the shared folder (its mibs/ are compiled).
set -eu
MIBC=$1
MIBS=$2/mibs
WORK=$(mktemp -d)
cleanup() {
    chattr -R -i "$WORK" 2>/dev/null || true
    [ -z "${HOLDER:-}" ] || kill "$HOLDER" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v sqlite3 >/dev/null || fail "sqlite3 is needed (package sqlite3)"
T=2000-01-01T00:00:00

printf 'GOOD-MIB DEFINITIONS ::= BEGIN IMPORTS enterprises FROM RFC1155-SMI;\nacme OBJECT IDENTIFIER ::= { enterprises 64999 }\nEND\n' > "$WORK/good.mib"

# A good database with RFC1213-MIB, copied for each case.
"$MIBC" create "$WORK/GOOD.DBD" || fail "create"
"$MIBC" compile --time=$T "$WORK/GOOD.DBD" "$MIBS/RFC1213-MIB.txt" 2>/dev/null || fail "compile RFC1213-MIB"
"$MIBC" dump "$WORK/GOOD.DBD" > "$WORK/good.dump" || fail "dump of the good database"
fresh() { # name: a copy of the good database as $WORK/name.DBD
    rm -f "$WORK/$1".*
    cp "$WORK/GOOD.DBD" "$WORK/$1.DBD"
    cp "$WORK/GOOD.d01" "$WORK/$1.d01"
}
# runs mibc with a time limit; its status in rc, its error text in err
run() {
    rc=0
    timeout 60 "$MIBC" "$@" > "$WORK/out" 2> "$WORK/err" || rc=$?
    [ "$rc" != 124 ] || fail "mibc $* never ended"
}
expect_failure() { # what, reason...
    what=$1
    shift
    [ "$rc" = 1 ] || fail "$what: exit status $rc, want 1"
    for want in "$@"; do
        grep -q -- "$want" "$WORK/err" || { cat "$WORK/err"; fail "$what: no \"$want\" on standard error"; }
    done
}

# --- A set whose index gives a member whose row says otherwise: a walk
# over it would meet the same member for ever.
fresh LOOP
owner=$(sqlite3 "$WORK/LOOP.d01" "SELECT owner FROM set_member WHERE set_no = 20001 GROUP BY owner ORDER BY count(*) DESC, owner LIMIT 1")
auto=$(sqlite3 "$WORK/LOOP.d01" "SELECT rootpage FROM sqlite_master WHERE name = 'set_member_owner'")
sql=$(sqlite3 "$WORK/LOOP.d01" "SELECT sql FROM sqlite_master WHERE name = 'set_member_owner'")
sqlite3 "$WORK/LOOP.d01" "PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE name = 'set_member_owner';"
sqlite3 "$WORK/LOOP.d01" "UPDATE set_member SET seq = 0 WHERE set_no = 20001 AND owner = $owner AND seq = 1;"
sqlite3 "$WORK/LOOP.d01" "PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES('index', 'set_member_owner', 'set_member', $auto, '$sql');"
run dump "$WORK/LOOP.DBD"
expect_failure "dump of a looping set" "LOOP.DBD" "damaged"

# --- Damaged pages: a read error is not the end of the data.
fresh BAD
pagesize=$(sqlite3 "$WORK/BAD.d01" "PRAGMA page_size")
leaves=$(sqlite3 "$WORK/BAD.d01" "SELECT pageno FROM dbstat WHERE name = 'rec_mib_info' AND pagetype = 'leaf' ORDER BY pageno")
[ "$(echo "$leaves" | wc -l)" -gt 2 ] || fail "the records fit too few pages to damage some of them"
spoil() { # file page: its header bytes become 0xFF
    printf '\377\377\377\377\377\377\377\377' | dd of="$1" bs=1 seek=$((($2 - 1) * pagesize)) conv=notrunc 2>/dev/null
}
for p in $(echo "$leaves" | tail -n +2); do spoil "$WORK/BAD.d01" "$p"; done
run dump "$WORK/BAD.DBD"
expect_failure "dump of damaged pages" "BAD.DBD" "damaged" "malformed"
for p in $(echo "$leaves" | head -1); do spoil "$WORK/BAD.d01" "$p"; done
run compile --time=$T "$WORK/BAD.DBD" "$WORK/good.mib"
expect_failure "compile into damaged pages" "BAD.DBD" "damaged" "malformed"
! grep -q "accepted" "$WORK/err" || fail "a compile into a damaged file said accepted"

# --- Missing and empty data files stay so; create refuses an existing
# database unless told to replace it.
fresh LOST
rm "$WORK/LOST.d01"
run dump "$WORK/LOST.DBD"
expect_failure "dump of a missing data file" "Couldn't open database." "LOST.DBD" "missing"
run compile --time=$T "$WORK/LOST.DBD" "$WORK/good.mib"
expect_failure "compile into a missing data file" "LOST.DBD" "missing"
[ ! -e "$WORK/LOST.d01" ] || fail "a missing data file was made anew"
: > "$WORK/LOST.d01"
run compile --time=$T "$WORK/LOST.DBD" "$WORK/good.mib"
expect_failure "compile into an empty data file" "LOST.DBD" "missing"
[ ! -s "$WORK/LOST.d01" ] || fail "an empty data file was made a database"
fresh KEEP
run create "$WORK/KEEP.DBD"
expect_failure "create over a database" "KEEP.DBD" "exists"
cmp -s "$WORK/KEEP.d01" "$WORK/GOOD.d01" || fail "create without --replace changed the database"
run create --replace "$WORK/KEEP.DBD"
[ "$rc" = 0 ] || fail "create --replace: status $rc"
run dump "$WORK/KEEP.DBD"
[ "$rc" = 0 ] && [ "$(wc -l < "$WORK/out")" = 6 ] || fail "create --replace does not start over"

# --- Not a database.
fresh ALIEN
printf 'just some text, not a database of ours at all\n' > "$WORK/ALIEN.d01"
run dump "$WORK/ALIEN.DBD"
expect_failure "dump of a foreign file" "ALIEN.DBD" "not a database"

# --- Read-only: an immutable file and a folder that cannot be written
# are dumped; a compile is refused as read-only and changes nothing.
if chattr +i "$WORK/GOOD.d01" 2>/dev/null; then
    chattr -i "$WORK/GOOD.d01"
    fresh RO
    chattr +i "$WORK/RO.d01"
    run dump "$WORK/RO.DBD"
    [ "$rc" = 0 ] || { cat "$WORK/err"; fail "dump of an immutable file: status $rc"; }
    cmp -s "$WORK/out" "$WORK/good.dump" || fail "dump of an immutable file differs"
    run compile --time=$T "$WORK/RO.DBD" "$WORK/good.mib"
    expect_failure "compile into an immutable file" "RO.DBD" "read-only"
    chattr -i "$WORK/RO.d01"
    mkdir "$WORK/ro"
    cp "$WORK/GOOD.DBD" "$WORK/GOOD.d01" "$WORK/ro/"
    chattr +i "$WORK/ro"
    run dump "$WORK/ro/GOOD.DBD"
    [ "$rc" = 0 ] || { cat "$WORK/err"; fail "dump in a folder that cannot be written: status $rc"; }
    cmp -s "$WORK/out" "$WORK/good.dump" || fail "dump in a folder that cannot be written differs"
    chattr -i "$WORK/ro"
else
    echo "note: chattr not supported here, read-only cases left out"
fi

# --- Busy: a compile refused because another holds the database keeps
# that one's error file.
fresh BUSY
printf 'BAD-MIB DEFINITIONS ::= BEGIN oops END\n' > "$WORK/bad.mib"
run compile --time=$T "$WORK/BUSY.DBD" "$WORK/bad.mib"
[ -s "$WORK/BUSY.ERR" ] || fail "no error file from the first compile"
cp "$WORK/BUSY.ERR" "$WORK/busy.err"
cp "$WORK/BUSY.HIS" "$WORK/busy.his"
# The database's lock, as an exclusive open of another process holds it.
perl -e 'use Fcntl; open(my $f, "+<", $ARGV[0]) or die; my $l = pack("s s x4 q q i x4", F_WRLCK, 0, 0x7FFF0000, 1, 0);
         fcntl($f, F_SETLK, $l) or die "lock: $!"; open(my $o, ">", $ARGV[1]); close($o); sleep 60;' \
    "$WORK/BUSY.d01" "$WORK/held" &
HOLDER=$!
i=0
while [ ! -e "$WORK/held" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -e "$WORK/held" ] || fail "could not hold the database"
run compile --time=$T "$WORK/BUSY.DBD" "$WORK/good.mib"
expect_failure "compile into a busy database" "Couldn't open database." "BUSY.DBD" "busy"
cmp -s "$WORK/BUSY.ERR" "$WORK/busy.err" || fail "the refused compile changed the error file"
cmp -s "$WORK/BUSY.HIS" "$WORK/busy.his" || fail "the refused compile changed the history file"
kill "$HOLDER"
HOLDER=
echo ok
