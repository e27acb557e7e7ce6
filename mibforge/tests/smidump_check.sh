#!/bin/sh
# Every node of the standard modules that the compiler stores has the name
# and identifier that an independent implementation (smidump of the
# smitools) gives it, and the compiler stores every node smidump lists.
set -eu
MIBC=$1
SHARED=$2
command -v smidump >/dev/null || { echo "smidump not installed (package smitools)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/smi"
ACCEPTED="RFC1213-MIB RFC1271-MIB TOKEN-RING-RMON-MIB RFC1231-MIB RFC1286-MIB RFC1516-MIB"
files=""
for m in RFC1155-SMI RFC-1212 RFC-1215 $ACCEPTED; do
    ln -s "$SHARED/mibs/$m.txt" "$WORK/smi/$m"
done
for m in $ACCEPTED; do files="$files $SHARED/mibs/$m.txt"; done

"$MIBC" create "$WORK/DB.DBD"
# shellcheck disable=SC2086
"$MIBC" compile --time=2000-01-01T00:00:00 "$WORK/DB.DBD" $files 2>/dev/null
"$MIBC" dump "$WORK/DB.DBD" | awk '{ print $2, $1 }' | sort > "$WORK/ours"

# smidump's nodes, tables, rows and columns, with the SMI nodes that a new
# database holds.
for m in $ACCEPTED; do
    SMIPATH="$WORK/smi" smidump -k -f identifiers "$m" 2>/dev/null
done | awk '$3 ~ /^(node|table|row|column|scalar)$/ { print $2, $4 }' > "$WORK/theirs.raw"
printf '%s\n' "internet 1.3.6.1" "directory 1.3.6.1.1" "mgmt 1.3.6.1.2" "experimental 1.3.6.1.3" \
    "private 1.3.6.1.4" "enterprises 1.3.6.1.4.1" >> "$WORK/theirs.raw"
sort -u "$WORK/theirs.raw" > "$WORK/theirs"

if ! diff "$WORK/theirs" "$WORK/ours" > "$WORK/diff"; then
    echo "identifiers differ from smidump's (< smidump, > ours):"
    head -40 "$WORK/diff"
    exit 1
fi
echo "$(wc -l < "$WORK/ours") identifiers agree"
