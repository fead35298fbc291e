#!/usr/bin/env bash
# The cost of one more pass through one pipe against the I/O floor: the
# program on 200000 random passes and on 20000, output to a file in memory
# (tmpfs), against a floor that reads the same input and writes the same
# output in 64 KiB reads and writes (io_floor.c). The floor must write the
# program's bytes.
# Usage: bench/pass_cost.sh PROGRAM BATCH_COST WORK_DIR [ROUNDS]
set -euo pipefail
program=$1 batch_cost=$2 work=$3 rounds=${4:-21}
mkdir -p "$work"
large=200000 small=20000
sh "$(dirname "$0")/random_passes.sh" $large >"$work/large.keys"
sh "$(dirname "$0")/random_passes.sh" $small >"$work/small.keys"
for size in large small; do
  "$program" <"$work/$size.keys" >"$work/$size.expected"
  cc -O2 -DOUTPUT_FILE="$(realpath "$work/$size.expected")" "$(dirname "$0")/io_floor.c" -o "$work/io_floor_$size"
  cmp <("$work/io_floor_$size" <"$work/$size.keys") "$work/$size.expected"
done
memory=$(mktemp -d /dev/shm/screenmem-bench.XXXXXX)
trap 'rm -rf "$memory"' EXIT
"$batch_cost" --per-pass "$rounds" "$memory" "$work/large.keys" "$work/small.keys" $((large - small)) "$program" \
  "$work/io_floor_large" "$work/io_floor_small"
