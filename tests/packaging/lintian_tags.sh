# Sourced by the package tests. lintian_tags FILE [ALLOWED]: prints every
# tag lintian finds in FILE (a .deb or a .changes), down to the pedantic
# and informational ones, but those whose names match the extended regular
# expression ALLOWED. Returns 1, with lintian's own words, when lintian did
# not run to its end: its status is 0 when it found nothing to fail on and
# 2 when it found a tag (--fail-on); 1 is its run-time error, and anything
# else (127, a signal) means it did not run at all.
lintian_tags() {
  local file=$1 allowed=${2:-} output status=0
  output=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$file" 2>&1) || status=$?
  case $status in
  0 | 2) ;;
  *)
    echo "lintian did not run to its end on $file (status $status):" >&2
    printf '%s\n' "$output" | tail -5 >&2
    return 1
    ;;
  esac
  printf '%s\n' "$output" | grep -E '^[EWIPXO]: ' | { if [ -n "$allowed" ]; then grep -vE ": ($allowed)( |$)"; else cat; fi; } || true
}
