#!/usr/bin/env bash
# The Windows build under wine on a console: wine gives the terminal that
# tmux draws to the program as a Windows console. Keys go in with tmux
# send-keys, the screen comes back with capture-pane. console_modes.exe
# runs the program and prints the console's modes before and after it and
# its exit status.
# Usage: console_test.sh WINDOWS_BUILD_DIR
set -euo pipefail
for tool in wine tmux; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
build=$1
# A tmux server of its own for each run, so that no run meets the last
# one's server on its way out.
runs=0
socket=""
failures=0
passes=0
screen=""
stop_server() { [ -z "$socket" ] || tmux -L "$socket" kill-server 2>/dev/null || true; }
trap stop_server EXIT

# Waits until the screen shows text (20 s at most).
wait_for() {
  for _ in $(seq 200); do
    screen=$(tmux -L "$socket" capture-pane -t run -p)
    grep -qF -- "$1" <<<"$screen" && return 0
    sleep 0.1
  done
  echo "the screen never showed: $1" >&2
  echo "$screen" >&2
  return 1
}

# Starts the program, types each argument as one send-keys call once the
# prompt is there, and waits for the program's end.
run_with_keys() {
  stop_server
  runs=$((runs + 1))
  socket=screenmem-test-$$-$runs
  tmux -L "$socket" new-session -d -s run -x 100 -y 40 "wine '$build/tests/windows/console_modes.exe' '$build/screenmem.exe'; sleep 600"
  wait_for "(2-64)      :"
  for keys in "$@"; do
    # shellcheck disable=SC2086
    tmux -L "$socket" send-keys -t run $keys
    sleep 0.3
  done
  wait_for "status "
}

expect_line() {
  if grep -qxF -- "$2" <<<"$screen"; then
    passes=$((passes + 1))
  else
    echo "FAILED: $1: no line \"$2\" on the screen:" >&2
    echo "$screen" >&2
    failures=$((failures + 1))
  fi
}

expect_modes_as_found() {
  local before after
  before=$(sed -n 's/^modes before: //p' <<<"$screen")
  after=$(sed -n 's/^modes after: //p' <<<"$screen")
  if [ -n "$before" ] && [ "$before" = "$after" ]; then
    passes=$((passes + 1))
  else
    echo "FAILED: $1: the console's modes were \"$before\" before and \"$after\" after" >&2
    failures=$((failures + 1))
  fi
}

run_with_keys "8 Enter" "1 6 Enter" "6 4 0 Enter" "4 8 0 Enter" "n"
expect_line "a typical pass" "Number of pixels in y-axis       (1-65535)   :480"
expect_line "a typical pass" "It takes 153600.000000 byte(s) to one screen."
expect_line "a typical pass" "Or            0.146484 megabytes."
expect_line "a typical pass" "Do you wish to repeat it again?n"
expect_line "a typical pass ends with status 0" "status 0"
expect_modes_as_found "a typical pass"

# Backspace, the digit and value limits, rejected answers, then a repeat.
run_with_keys "9 BSpace 8 Enter" "0 3 3 5 5 4 4 3 2 9 Enter" "6 5 5 3 6 Enter" "0 1 2 3 4 5 Enter" "x q 3" "y" \
  "8 Enter 2 Enter 1 Enter 1 Enter" "N"
expect_line "Backspace" "Number of bits in a word         (2-64)      :8"
expect_line "the digit limit" "Max. number of colors in a pixel (2-33554432):03355443"
expect_line "the value limit" "Number of pixels in x-axis       (1-65535)   :6553"
expect_line "a leading zero counts" "Number of pixels in y-axis       (1-65535)   :01234"
expect_line "rejected answers are erased" "Do you wish to repeat it again?y"
expect_line "the repeat" "It takes 0.125000 byte(s) to one screen."
expect_line "N ends with status 0" "status 0"
expect_modes_as_found "limits and repeats"

# Keys without a character, and characters that are not ASCII, enter
# nothing: never their low byte (U+0131 would be 1, U+016E n).
run_with_keys "1 Left Delete Home End PageUp F5 ı 6 Ů Up Down Enter" "8 Enter 6 4 0 Enter 4 8 0 Enter" "Ů ı F1 y" \
  "8 Enter 2 Enter 1 Enter 1 Enter" "n"
expect_line "editing keys enter nothing" "Number of bits in a word         (2-64)      :16"
expect_line "U+016E does not answer n" "Do you wish to repeat it again?y"
expect_line "the answer" "status 0"
expect_modes_as_found "editing keys"

echo "windows console: $passes passed, $failures failed"
exit $((failures > 0))
