#!/usr/bin/env bash
# The Windows build under wine, through pipes: the same bytes and exit
# statuses as the Linux build, for the scripted sessions of the pipe tests,
# the formula table and a few hundred random passes.
# Usage: pipe_test.sh WINDOWS_PROGRAM LINUX_PROGRAM WORK_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
command -v wine >/dev/null || { echo "skipped: wine is not installed"; exit 77; }
windows=$1
linux=$2
work=$3
mkdir -p "$work"

# Wine itself now and then fails to start a program ("wine client error:0:
# recvmsg: Connection reset by peer"): its own words on standard error, and
# not a byte from the program. Such a run is tried again, at most twice,
# and said; any other run counts as it is.
wine_failed_to_start() {
  local output=$1 errors=$2
  grep -qE '^wine( client error|: )' "$errors" && ! grep -q '^screenmem: ' "$errors" &&
    { [ ! -f "$output" ] || [ ! -s "$output" ]; }
}
# run_wine NAME INPUT OUTPUT ERRORS: the Windows program's status.
run_wine() {
  local name=$1 input=$2 output=$3 errors=$4 status try
  for try in 1 2 3; do
    status=0
    wine "$windows" <"$input" >"$output" 2>"$errors" || status=$?
    wine_failed_to_start "$output" "$errors" || break
    echo "note: $name: wine failed to start the program (try $try of 3): $(head -1 "$errors")" >&2
  done
  return "$status"
}

compare() {
  local name=$1 input=$2
  local ours_status=0 theirs_status=0
  printf '%s' "$input" >"$work/$name.in"
  run_wine "$name" "$work/$name.in" "$work/$name.windows" "$work/$name.wine-errors" || ours_status=$?
  "$linux" <"$work/$name.in" >"$work/$name.linux" || theirs_status=$?
  # The program always writes its first prompt: a case without its output
  # never passes, whatever the Linux build did.
  if [ -s "$work/$name.windows" ] && cmp -s "$work/$name.windows" "$work/$name.linux" && [ "$ours_status" = "$theirs_status" ]; then
    echo "ok: $name (status $ours_status, $(wc -c <"$work/$name.linux") bytes)"
    passes=$((passes + 1))
  else
    echo "FAILED: $name: status $ours_status against $theirs_status, $(wc -c <"$work/$name.windows") bytes against $(wc -c <"$work/$name.linux")" >&2
    cmp "$work/$name.windows" "$work/$name.linux" >&2 || true
    if [ -s "$work/$name.wine-errors" ]; then
      echo "standard error under wine:" >&2
      head -20 "$work/$name.wine-errors" >&2
    fi
    failures=$((failures + 1))
  fi
}

compare "line-feeds" $'8\n16\n640\n480\ny\n8\n2\n1\n1\nn\n'
compare "cr-lf" $'8\r\n16\r\n640\r\n480\r\ny\r\n8\r\n2\r\n1\r\n1\r\nn\r\n'
compare "carriage-returns" $'8\r16\r640\r480\ry\r8\r2\r1\r1\rn'
compare "answers-with-more-on-the-line" $'8\n16\n640\n480\nyes\n8\n2\n1\n1\nno thanks\n'
compare "rejected-answers" $'8\n16\n640\n480\nmaybe\nn\n'
compare "empty-input" ''
compare "ends-in-an-entry" $'8\n16\n64'
compare "ends-at-the-question" $'8\n16\n640\n480\n'
compare "no-screen-size" $'0\n16\n640\n480\ny\n8\n1\n640\n480\nn\n'
compare "limits-and-backspace" $'065\n033554433\n65536\x7f9\n01234567\nn\n'

# The formula table's entries, one pass each: the first four numbers of
# each row of tests/formula_table.inc.
table=$(sed -n 's/^{\([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\),.*/\1 \2 \3 \4/p' "$(dirname "$0")/../formula_table.inc")
compare "formula-table" "$(awk '{ printf "%s%s\n%s\n%s\n%s\n", (NR > 1 ? "y\n" : ""), $1, $2, $3, $4 } END { printf "n\n" }' <<<"$table")"

# Random passes, the same every run.
compare "random-passes" "$(awk 'BEGIN { srand(20261220); for (i = 0; i < 400; i++) printf "%d\n%d\n%d\n%d\n%s\n", 1 + int(rand() * 64), 2 + int(rand() * 33554431), int(rand() * 65536), int(rand() * 65536), (i < 399 ? "y" : "n") }')"

# A failed write says why, with status 1; a reader that goes away ends the
# program quietly with status 1, the counterpart of SIGPIPE.
status=0
printf '8\n16\n640\n480\nn\n' >"$work/full.in"
run_wine "a full disk" "$work/full.in" /dev/full "$work/full.err" || status=$?
check "a full disk: status 1" test "$status" = 1
check "a full disk: the reason on standard error" grep -q '^screenmem: cannot write the output: .' "$work/full.err"
# A failed read says why, with status 1, as on Linux: a standard input
# open for writing only. A pipe whose writer has closed it is the end of
# the input, quietly.
status=0
wine "$windows" 0>/dev/null >"$work/unreadable.out" 2>"$work/unreadable.err" || status=$?
check "a failed read: status 1" test "$status" = 1
check "a failed read: the first prompt and a newline" test "$(cat "$work/unreadable.out")" = "$(printf '\nNumber of bits in a word         (2-64)      :')"
check "a failed read: the reason on standard error" grep -q '^screenmem: cannot read the input: .' "$work/unreadable.err"
status=0
printf '8\n16\n64' | wine "$windows" >"$work/pipe-end.out" 2>"$work/pipe-end.err" || status=$?
check "the end of a pipe: status 1" test "$status" = 1
check "the end of a pipe: nothing on standard error" test ! -s "$work/pipe-end.err"
check "the end of a pipe: its last line entered" grep -q 'x-axis       (1-65535)   :64$' "$work/pipe-end.out"
awk 'BEGIN { for (i = 0; i < 2000; i++) printf "8\n16\n640\n480\ny\n" }' >"$work/many.in"
set +o pipefail
for try in 1 2 3; do
  wine "$windows" <"$work/many.in" 2>"$work/broken.err" | head -c 10 >"$work/broken.out"
  status=${PIPESTATUS[0]}
  wine_failed_to_start "$work/broken.out" "$work/broken.err" || break
  echo "note: a broken pipe: wine failed to start the program (try $try of 3): $(head -1 "$work/broken.err")" >&2
done
set -o pipefail
check "a broken pipe: the program's first bytes" test -s "$work/broken.out"
check "a broken pipe: status 1" test "$status" = 1
check "a broken pipe: nothing on standard error" test ! -s "$work/broken.err"
[ ! -s "$work/broken.err" ] || head -20 "$work/broken.err" >&2

echo "windows pipes: $passes passed, $failures failed"
exit $((failures > 0))
