#!/usr/bin/env bash
# Builds the formula digest with CMake for every target at hand: x86-64
# with g++ and clang++ at -O0 and -O3 and with the portable 128-bit
# arithmetic, and i686, armhf, aarch64, s390x, riscv64 and ppc64le with
# Debian's cross compilers, run under qemu-user. Every build must print the
# same figures as the first. The whole program, built statically for i686
# and armhf, must also print the same bytes as the native build for a
# scripted session through a pipe.
# Usage: same_digits.sh SOURCE_DIR WORK_DIR NATIVE_PROGRAM
set -euo pipefail
source_dir=$1
work=$2
native_program=$3
mkdir -p "$work"

builds=()
runners=()
missing=()
# Every build of the matrix is a preset (cmake/cross_presets.cmake lists
# them): this machine's compilers first, the first of them the reference,
# then the other CPUs.
while read -r name compiler runner; do
  [ "$runner" = - ] && runner=""
  if command -v "$compiler" >/dev/null && { [ -z "$runner" ] || command -v "$runner" >/dev/null; }; then
    cmake -S "$source_dir" --preset "$name" -B "$work/$name" >"$work/$name.configure.log" ||
      { cat "$work/$name.configure.log" >&2; exit 1; }
    builds+=("$name")
    runners+=("$runner")
  else
    missing+=("$name")
  fi
done < <(cmake -DPRESETS="$source_dir/CMakePresets.json" -DWITH_NATIVE=ON -P "$source_dir/cmake/cross_presets.cmake" 2>&1)
# Nothing proves the same digits on a target that was not built: the test
# is skipped (77), with the reason.
if ((${#missing[@]})); then
  echo "skipped: no compiler, cross compiler or qemu for: ${missing[*]}"
  exit 77
fi

status=0
for i in "${!builds[@]}"; do
  name=${builds[$i]}
  cmake --build "$work/$name" --target formula_digest -j"$(nproc)" >"$work/$name.build.log" 2>&1 ||
    { cat "$work/$name.build.log" >&2; exit 1; }
  grep -E "warning" "$work/$name.build.log" >&2 || true
  ${runners[$i]} "$work/$name/tests/platforms/formula_digest" >"$work/$name.txt"
  if cmp -s "$work/${builds[0]}.txt" "$work/$name.txt"; then
    echo "$name: the same $(wc -l <"$work/$name.txt") figures"
  else
    echo "$name: different figures:" >&2
    diff "$work/${builds[0]}.txt" "$work/$name.txt" | head -5 >&2
    status=1
  fi
done

# A multi-pass session, with every line end and a rejected answer.
session=$'8\n16\n640\n480\ny\n8\n3\n1024\n768\nmaybe\n\n1\n2\n1\n1\nyes\n7\n33554431\n65535\n65535\nn\n'
printf '%s' "$session" | "$native_program" >"$work/session.native" || true
for i in "${!builds[@]}"; do
  name=${builds[$i]}
  case $name in i686 | armhf) ;; *) continue ;; esac
  cmake --build "$work/$name" --target screenmem -j"$(nproc)" >"$work/$name.program.log" 2>&1 ||
    { cat "$work/$name.program.log" >&2; exit 1; }
  printf '%s' "$session" | ${runners[$i]} "$work/$name/screenmem" >"$work/session.$name" || true
  if cmp -s "$work/session.native" "$work/session.$name"; then
    echo "$name: the same session, $(wc -c <"$work/session.$name") bytes"
  else
    echo "$name: a different session:" >&2
    cmp "$work/session.native" "$work/session.$name" >&2 || true
    status=1
  fi
done
exit $status
