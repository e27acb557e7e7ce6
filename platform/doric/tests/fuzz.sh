#!/bin/bash
# Replays the committed corpus, then a bounded run: fixed seed, fixed count.
set -eu
FUZZ=$1
CORPUS=$2
"$FUZZ" "$CORPUS"/*
WORK=$(mktemp -d /tmp/doric-fuzz-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp "$CORPUS"/* "$WORK"/
"$FUZZ" -seed=20261221 -runs=${FUZZ_RUNS:-20000} -max_len=1200 "$WORK" 2>&1 | tail -3
