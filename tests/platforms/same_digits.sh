#!/usr/bin/env bash
# Builds the formula digest with g++ and clang++ at -O0 and -O3, and for
# aarch64 (run under qemu), and checks that every build prints the same
# doubles as the first. Usage: same_digits.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
mkdir -p "$work"
sources=("$source_dir/calculator/extended.cpp" "$source_dir/calculator/formula.cpp" "$source_dir/tests/platforms/formula_digest.cpp")
flags=(-std=c++20 -ffp-contract=off -fno-exceptions -I"$source_dir")

builds=()
for compiler in g++ clang++; do
  for level in -O0 -O3; do
    name="$compiler$level"
    "$compiler" "${flags[@]}" "$level" "${sources[@]}" -o "$work/$name"
    "$work/$name" >"$work/$name.txt"
    builds+=("$name")
  done
done
if command -v aarch64-linux-gnu-g++ >/dev/null && command -v qemu-aarch64 >/dev/null; then
  aarch64-linux-gnu-g++ "${flags[@]}" -O3 -static "${sources[@]}" -o "$work/aarch64"
  qemu-aarch64 "$work/aarch64" >"$work/aarch64.txt"
  builds+=(aarch64)
elif [ "${CI:-}" = true ]; then
  echo "the aarch64 cross compiler or qemu-aarch64 is missing" >&2
  exit 1
fi

status=0
for name in "${builds[@]}"; do
  if cmp -s "$work/${builds[0]}.txt" "$work/$name.txt"; then
    echo "$name: the same $(wc -l <"$work/$name.txt") figures"
  else
    echo "$name: different figures:" >&2
    diff "$work/${builds[0]}.txt" "$work/$name.txt" | head -5 >&2
    status=1
  fi
done
exit $status
