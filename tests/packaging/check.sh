#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR, makes the Debian package,
# unpacks it into a scratch root with dpkg-deb -x and runs a piped pass
# with the packaged program. Usage: check.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /usr/local >/dev/null
check "cmake --install puts the program in bin" test -x "$scratch/destdir/usr/local/bin/screenmem"
check "cmake --install puts the manual in share/man/man1" test -f "$scratch/destdir/usr/local/share/man/man1/screenmem.1"

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
package=$(ls "$scratch"/package/screenmem_*.deb)
dpkg-deb -x "$package" "$scratch/root"
control=$(dpkg-deb -f "$package")
check "the package has a maintainer" grep -q '^Maintainer: .*@' <<<"$control"
check "the package has a description" grep -q '^Description: ' <<<"$control"
check "the package's dependencies were computed" grep -q '^Depends: libc6' <<<"$control"
check "the package's version is the project's" grep -qx "Version: $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" <<<"$control"
check "the packaged manual is gzipped" sh -c "gzip -t '$scratch/root/usr/share/man/man1/screenmem.1.gz'"
check "the package holds no plain manual" test ! -e "$scratch/root/usr/share/man/man1/screenmem.1"

output=$(printf '8\n16\n640\n480\nn\n' | "$scratch/root/usr/bin/screenmem")
check "the packaged program runs a piped pass" grep -q '^Or            0.146484 megabytes\.$' <<<"$output"

echo "packaging: $((9 - failures)) passed, $failures failed"
exit $((failures > 0))
