#!/bin/sh
# The package's own test (piped-pass) passes with the program and fails
# with each stand-in that gets one thing wrong: the status, the
# transcript, three newlines more, a message on standard error.
# Usage: package_test_fails.sh PIPED_PASS PROGRAM WORK_DIR
set -u
test=$1 program=$2 work=$3
mkdir -p "$work"
failures=0 passes=0
SCREENMEM="$program" sh "$test" >/dev/null || { echo "FAILED: the test fails with the program" >&2; failures=$((failures + 1)); }
stand_in() {
  name=$1 body=$2
  printf '#!/bin/sh\n%s\n' "$body" >"$work/$name"
  chmod +x "$work/$name"
  if SCREENMEM="$work/$name" sh "$test" >/dev/null 2>&1; then
    echo "FAILED: the test passes with a program that gets $name wrong" >&2
    failures=$((failures + 1))
  else
    echo "ok: it fails with a program that gets $name wrong"
    passes=$((passes + 1))
  fi
}
stand_in status "head -4 | \"$program\""
stand_in transcript "\"$program\" >/dev/null; echo hello"
stand_in trailing-newlines "\"$program\"; printf '\\n\\n\\n'"
stand_in standard-error "\"$program\"; echo warning >&2"
echo "package test stand-ins: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
