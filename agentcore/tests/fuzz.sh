#!/bin/bash
# Replays the committed corpus, then a bounded run: fixed seed, fixed count.
set -euo pipefail
FUZZ=$1
CORPUS=$2
"$FUZZ" "$CORPUS"/*
WORK=$(mktemp -d /tmp/agentcore-fuzz-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp "$CORPUS"/* "$WORK"/
"$FUZZ" -seed=20261221 -runs=${FUZZ_RUNS:-20000} -max_len=2100 -print_final_stats=1 "$WORK" 2>&1 | tee "$WORK/log"
# The library's code is steered by its own counters: two modules (the
# target and the library) are instrumented.
modules=$(sed -n 's/^INFO: Loaded \([0-9]*\) modules.*/\1/p' "$WORK/log" | head -1)
if [ "${modules:-0}" -lt 2 ]; then
    echo "the fuzz target sees ${modules:-no} instrumented modules; the library carries no coverage counters" >&2
    exit 1
fi
