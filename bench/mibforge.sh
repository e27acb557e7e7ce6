#!/bin/sh
# The MIB compiler beside Debian's smilint on the same standard modules:
# wall time of RFC1213-MIB, and of RFC1213-MIB with RFC1271-MIB, each run
# five times. mibc compiles into a fresh database (creation not counted);
# smilint parses and checks the same modules.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
MIBC=$BUILD/bin/mibc
SHARED=${HUBDESK_SHARED_DIR:-$ROOT/../shared}
RUNS=5
command -v smilint >/dev/null || { echo "smilint not installed (package smitools)"; exit 1; }
[ -x "$MIBC" ] || { echo "no $MIBC"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# smilint finds imported modules by their module names.
mkdir "$WORK/smi"
for m in RFC1155-SMI RFC-1212 RFC-1215 RFC1213-MIB RFC1271-MIB; do
    ln -s "$SHARED/mibs/$m.txt" "$WORK/smi/$m"
done

now_ms() { date +%s%N | cut -b1-13; }

# total milliseconds of RUNS runs of: mibc | smilint, modules...
run_mibc() {
    total=0
    i=0
    while [ $i -lt $RUNS ]; do
        rm -f "$WORK"/DB.*
        "$MIBC" create "$WORK/DB.DBD"
        files=""
        for m in "$@"; do files="$files $SHARED/mibs/$m.txt"; done
        t0=$(now_ms)
        # shellcheck disable=SC2086
        "$MIBC" compile --time=2000-01-01T00:00:00 "$WORK/DB.DBD" $files 2>/dev/null
        t1=$(now_ms)
        total=$((total + t1 - t0))
        i=$((i + 1))
    done
    echo $total
}
run_smilint() {
    total=0
    i=0
    while [ $i -lt $RUNS ]; do
        t0=$(now_ms)
        for m in "$@"; do SMIPATH="$WORK/smi" smilint -l 0 "$WORK/smi/$m" >/dev/null 2>&1 || true; done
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
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
    printf '%-22s mibc %6.1f ms  smilint %6.1f ms  ratio mibc/smilint %s\n' "$label" \
        "$(awk -v t="$a" -v n=$RUNS 'BEGIN { print t / n }')" \
        "$(awk -v t="$b" -v n=$RUNS 'BEGIN { print t / n }')" "$ratio"
}

echo "MIB compile, mean of $RUNS runs (mibc stores every object with a durable commit)"
report "RFC1213-MIB" RFC1213-MIB
report "RFC1213+RFC1271" RFC1213-MIB RFC1271-MIB
