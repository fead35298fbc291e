# Sourced by the shell tests. check WHAT COMMAND [ARGUMENT ...] runs the
# command and says "ok: WHAT" or "FAILED: WHAT", counting in passes and
# failures, so that a test goes on past a failed check and sums them up.
passes=0
failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; passes=$((passes + 1)); else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
