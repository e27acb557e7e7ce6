#!/bin/sh
# A compile killed at any point leaves a consistent database: a fixed
# number of kills at points drawn from a fixed seed, each followed by an
# integrity check, a dump, and a compile of the same modules that must
# bring the database to what one uninterrupted compile makes.
# Arguments: mibc, the shared folder.
set -eu
MIBC=$1
MIBS=$2/mibs
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v sqlite3 >/dev/null || fail "sqlite3 is needed (package sqlite3)"
T=2000-01-01T00:00:00
FILES="$MIBS/RFC1213-MIB.txt $MIBS/RFC1271-MIB.txt"
KILLS=6

"$MIBC" create "$WORK/REF.DBD" || fail "create"
start=$(date +%s%N)
# shellcheck disable=SC2086
"$MIBC" compile --time=$T "$WORK/REF.DBD" $FILES 2>/dev/null || fail "reference compile"
took=$((($(date +%s%N) - start) / 1000000))
"$MIBC" dump "$WORK/REF.DBD" > "$WORK/ref.dump" || fail "reference dump"

# Kill points within the compile's own time, from a fixed seed.
points=$(awk -v n=$KILLS -v t="$took" 'BEGIN { srand(31); for (i = 0; i < n; i++) printf "%.3f\n", (20 + rand() * t * 0.9) / 1000 }')
for p in $points; do
    rm -f "$WORK"/K.*
    "$MIBC" create "$WORK/K.DBD" || fail "create"
    # shellcheck disable=SC2086
    "$MIBC" compile --time=$T "$WORK/K.DBD" $FILES 2>/dev/null &
    pid=$!
    sleep "$p"
    kill -KILL "$pid" 2>/dev/null || true
    # Until it is gone: a process killed inside a sync still holds its locks.
    wait "$pid" 2>/dev/null || true
    check=$(sqlite3 "$WORK/K.d01" "PRAGMA integrity_check")
    [ "$check" = ok ] || fail "killed after ${p}s: integrity check says $check"
    "$MIBC" dump "$WORK/K.DBD" > "$WORK/k.dump" || fail "killed after ${p}s: dump fails"
    # What was stored is whole: the compile again adds the rest.
    # shellcheck disable=SC2086
    "$MIBC" compile --time=$T "$WORK/K.DBD" $FILES 2>/dev/null || true
    "$MIBC" dump "$WORK/K.DBD" > "$WORK/k.dump" || fail "killed after ${p}s: dump after the second compile"
    cmp -s "$WORK/k.dump" "$WORK/ref.dump" ||
        { diff "$WORK/ref.dump" "$WORK/k.dump" | head; fail "killed after ${p}s: the database differs"; }
done
echo ok
