#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR, makes the Debian package,
# unpacks it into a scratch root with dpkg-deb -x and runs a piped pass
# with the packaged program; checks the package with lintian, the program's
# hardening with readelf and nm, and that two builds of the source from two
# directories, at different times and without SOURCE_DATE_EPOCH, give the
# same package byte for byte.
# A check whose tool is missing is skipped with the reason, and so is the
# whole test then (exit 77, which CTest reports as skipped), unless
# another check failed.
# Usage: check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
. "$(dirname "$0")/lintian_tags.sh"
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
# The fortified calls and lintian's view of them need an optimised build.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$build_type" = Debug ]; then
  echo "skipped: the package is checked on an optimised build; this one is Debug, which has no fortified calls"
  exit 77
fi
for tool in cpack dpkg-deb readelf nm gzip; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
skips=()
skip() { echo "skipped: $1"; skips+=("$1"); }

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

check "the packaged program runs a piped pass" env SCREENMEM="$scratch/root/usr/bin/screenmem" sh "$source_dir/packaging/debian/tests/piped-pass"

# Every tag lintian knows, down to the pedantic and informational ones.
if command -v lintian >/dev/null; then
  if lintian_tags=$(lintian_tags "$package"); then
    check "lintian finds nothing to say" test -z "$lintian_tags"
    [ -z "$lintian_tags" ] || echo "$lintian_tags" >&2
  else
    check "lintian runs on the package" false
  fi
else
  skip "lintian is not installed: the package is not checked against Debian's policy"
fi
# The hardening as the program itself shows it, whatever lintian says.
program="$scratch/root/usr/bin/screenmem"
check "the packaged program has no .comment section" sh -c "! readelf -SW '$program' | grep -q '\.comment'"
check "the packaged program is position-independent (PIE)" sh -c \
  "readelf -hW '$program' | grep -q 'Type: *DYN' && readelf -dW '$program' | grep -q 'FLAGS_1.*PIE'"
check "the packaged program is protected by the stack protector" sh -c "nm -D '$program' | grep -q ' U __stack_chk_fail'"
# A fortified call is __NAME_chk; __stack_chk_fail is the stack protector's.
check "the packaged program calls fortified functions" sh -c "nm -D '$program' | grep ' U __' | grep -v ' U __stack_chk_fail' | grep -q '_chk'"
check "the packaged program binds now, with full RELRO" sh -c "readelf -dW '$program' | grep -q 'BIND_NOW' && readelf -lW '$program' | grep -q GNU_RELRO"
check "the package holds the copyright file and the changelog" \
  test -f "$scratch/root/usr/share/doc/screenmem/copyright" -a -f "$scratch/root/usr/share/doc/screenmem/changelog.gz"

# The same source in two directories of different names and lengths.
build_package() {
  local where=$1
  mkdir -p "$where/source"
  # The tracked files; without git, every file but those of a build folder
  # (one with a CMakeCache.txt, whatever its name) and of .git.
  (cd "$source_dir" && git ls-files -z 2>/dev/null ||
    find . \( -name .git -o -type d -exec test -e '{}/CMakeCache.txt' \; \) -prune -o -type f -print0) |
    (cd "$source_dir" && xargs -0 cp -p --parents -t "$where/source")
  # The project's own flags: a packager's (dpkg-buildflags gives -g, whose
  # debug information names the directory) are not what this compares.
  env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS cmake -S "$where/source" -B "$where/build" -DSCREENMEM_TESTS=OFF >/dev/null
  cmake --build "$where/build" -j"$(nproc)" >/dev/null
  # No SOURCE_DATE_EPOCH: the package takes its times from the source.
  (cd "$where/build" && env -u SOURCE_DATE_EPOCH cpack -G DEB >/dev/null)
}
build_package "$scratch/first"
sleep 1
build_package "$scratch/a-second-place/deeper"
check "two builds from two directories give the same package" \
  cmp "$scratch"/first/build/screenmem_*.deb "$scratch"/a-second-place/deeper/build/screenmem_*.deb

echo "packaging: $passes passed, $failures failed, ${#skips[@]} skipped"
((failures == 0)) || exit 1
((${#skips[@]} == 0)) || exit 77
