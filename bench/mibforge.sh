#!/bin/sh
# The MIB compiler beside Debian's smilint on the same modules, side by
# side in one run: RFC1213-MIB with RFC1271-MIB, all modules of the shared
# mibs folder, and generated modules of 1000 and 8000 objects (ten to a
# node) and of 4000 objects under one node, for growth. Each is run RUNS
# times; mibc compiles into a fresh database (creation not counted) and
# syncs it once at the end; one smilint run parses and checks the same
# modules.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
MIBC=$BUILD/bin/mibc
SHARED=${HUBDESK_SHARED_DIR:-$ROOT/../shared}
RUNS=${RUNS:-3}
command -v smilint >/dev/null || { echo "smilint not installed (package smitools)"; exit 1; }
[ -x "$MIBC" ] || { echo "no $MIBC"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# smilint finds imported modules by their module names.
mkdir "$WORK/smi"
ALL=""
for f in "$SHARED"/mibs/*.txt; do
    m=$(basename "$f" .txt)
    ln -s "$f" "$WORK/smi/$m"
done
# The shared modules in the order their imports need.
for m in RFC1155-SMI RFC-1212 RFC-1215 RFC1213-MIB RFC1231-MIB RFC1271-MIB RFC1286-MIB RFC1516-MIB TOKEN-RING-RMON-MIB; do
    [ -e "$WORK/smi/$m" ] && ALL="$ALL $m"
done

# gen NAME OBJECTS PER_NODE: a module of OBJECTS scalars, PER_NODE under each node.
gen() {
    awk -v name="$1" -v n="$2" -v per="$3" 'BEGIN {
        printf "%s DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI OBJECT-TYPE FROM RFC-1212;\n", name
        printf "gen OBJECT IDENTIFIER ::= { enterprises 64990 }\n"
        groups = int((n + per - 1) / per)
        for (g = 1; g <= groups; g++) printf "g%d OBJECT IDENTIFIER ::= { gen %d }\n", g, g
        for (i = 0; i < n; i++) {
            g = int(i / per) + 1
            printf "o%d OBJECT-TYPE\n SYNTAX INTEGER\n ACCESS read-only\n STATUS mandatory\n ::= { g%d %d }\n", i, g, i % per + 1
        }
        print "END"
    }' > "$WORK/smi/$1"
}
gen GEN-1000-MIB 1000 10
gen GEN-8000-MIB 8000 10
gen GEN-4000-ONE-MIB 4000 4000

now_ms() { date +%s%N | cut -b1-13; }

# total milliseconds of RUNS runs of mibc | smilint over the modules
run_mibc() {
    total=0
    i=0
    while [ $i -lt "$RUNS" ]; do
        rm -f "$WORK"/DB.*
        "$MIBC" create "$WORK/DB.DBD"
        files=""
        for m in "$@"; do files="$files $WORK/smi/$m"; done
        t0=$(now_ms)
        # shellcheck disable=SC2086
        "$MIBC" compile --time=2000-01-01T00:00:00 "$WORK/DB.DBD" $files 2>/dev/null || true
        t1=$(now_ms)
        total=$((total + t1 - t0))
        i=$((i + 1))
    done
    echo $total
}
run_smilint() {
    total=0
    i=0
    while [ $i -lt "$RUNS" ]; do
        t0=$(now_ms)
        files=""
        for m in "$@"; do files="$files $WORK/smi/$m"; done
        # shellcheck disable=SC2086
        SMIPATH="$WORK/smi" smilint -l 0 $files >/dev/null 2>&1 || true
        t1=$(now_ms)
        total=$((total + t1 - t0))
        i=$((i + 1))
    done
    echo $total
}

report() {
    label=$1
    shift
    a=$(run_mibc "$@")
    b=$(run_smilint "$@")
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }')
    printf '%-24s mibc %8.1f ms  smilint %7.1f ms  ratio mibc/smilint %s\n' "$label" \
        "$(awk -v t="$a" -v n="$RUNS" 'BEGIN { print t / n }')" \
        "$(awk -v t="$b" -v n="$RUNS" 'BEGIN { print t / n }')" "$ratio"
    eval "last_mibc=$a"
}

echo "MIB compile, mean of $RUNS runs (goal: the shared modules within 5x of smilint)"
report "RFC1213+RFC1271" RFC1213-MIB RFC1271-MIB
# shellcheck disable=SC2086
report "all shared modules" $ALL
report "1000 objects" GEN-1000-MIB
base=$last_mibc
report "8000 objects" GEN-8000-MIB
big=$last_mibc
report "4000 under one node" GEN-4000-ONE-MIB
one=$last_mibc
awk -v a="$base" -v b="$big" -v c="$one" 'BEGIN {
    printf "growth (goal at most 10x of 1000 objects): 8000 objects %.1fx, 4000 under one node %.1fx\n", b / a, c / a }'
