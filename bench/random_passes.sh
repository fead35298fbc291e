#!/bin/sh
# PASSES random passes over the prompts' ranges, the last answered n, the
# others y: the same every run, and too many for a branch to be learnt.
# Usage: bench/random_passes.sh PASSES
awk -v n="$1" 'BEGIN { srand(20270101); for (i = 0; i < n; i++) printf "%d\n%d\n%d\n%d\n%s\n", 1 + int(rand() * 64), 2 + int(rand() * 33554431), int(rand() * 65536), int(rand() * 65536), i == n - 1 ? "n" : "y" }'
