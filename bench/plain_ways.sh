#!/usr/bin/env bash
# What each quick way buys: the program with one quick way replaced by its
# plain way (bench/plain_ways/NAME.patch), built as the program is, against
# the program, on 200000 random passes through one pipe, output to a file
# in memory: the ratio of CPU time, plain way over program, as the median,
# least and most of the pairs. Each plain program must write the
# program's bytes.
# Usage: bench/plain_ways.sh PROGRAM BATCH_COST WORK_DIR [PAIRS] [NAME ...]
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "$1") batch_cost=$(realpath "$2") work=$3 pairs=${4:-31}
shift $(($# < 4 ? $# : 4))
names=("$@")
((${#names[@]})) || for patch in bench/plain_ways/*.patch; do names+=("$(basename "$patch" .patch)"); done
mkdir -p "$work"
sh bench/random_passes.sh 200000 >"$work/passes.keys"
"$program" <"$work/passes.keys" >"$work/passes.expected" || true
memory=$(mktemp -d /dev/shm/screenmem-bench.XXXXXX)
trap 'rm -rf "$memory"' EXIT
for name in "${names[@]}"; do
  tree=$work/$name
  rm -rf "$tree"
  mkdir -p "$tree"
  git ls-files -z | xargs -0 cp --parents -t "$tree"
  patch -s -d "$tree" -p1 <"bench/plain_ways/$name.patch"
  cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DSCREENMEM_TESTS=OFF >/dev/null
  cmake --build "$tree/build" --target screenmem -j"$(nproc)" >/dev/null
  "$tree/build/screenmem" <"$work/passes.keys" | cmp - "$work/passes.expected"
  echo "== $name: the plain way against the program"
  "$batch_cost" "$pairs" "$memory" "$tree/build/screenmem" "$work/passes.keys" "$program" "$work/passes.keys" | tail -1
done
