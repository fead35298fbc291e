#!/usr/bin/env bash
# tools/release on a clone of the commit checked out (what is not committed
# is not released): its refusals, then one release, each of whose
# artefacts is checked as a user would take it. That two runs write the
# same bytes is a step before a release (CONTRIBUTING.md), not a test.
# Skipped, with the reason, where a tool is missing or the source is no
# git checkout.
# Usage: release_test.sh SOURCE_DIR VERSION
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
source_dir=$(cd "$1" && pwd)
version=$2
for tool in git dpkg-buildpackage dh dpkg-source dpkg-deb readelf objdump sha256sum unzip groff gpg gpgv x86_64-w64-mingw32-g++; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mapfile -t cross < <(cmake -DPRESETS="$source_dir/CMakePresets.json" -P "$source_dir/cmake/cross_presets.cmake" 2>&1)
for line in "${cross[@]}"; do
  read -r _ compiler runner <<<"$line"
  for tool in "$compiler" "$runner"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
done
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "skipped: the source is no git checkout, so there is no release to make"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
clone=$scratch/clone
git clone -q "$source_dir" "$clone"
git() { command git -C "$clone" -c user.name=release-test -c user.email=release-test@localhost "$@"; }

# Each refusal comes before anything is built, with the reason.
refuses() {
  local reason=$1 output
  if output=$(bash "$clone/tools/release" "$scratch/refused" 2>&1); then return 1; fi
  grep -q "$reason" <<<"$output" && [ ! -e "$scratch/refused" ]
}
touch "$clone/stray-file"
check "a tree with a file that is not committed is refused" refuses "uncommitted changes"
rm "$clone/stray-file"
sed -i "s/^Version $version /Version 0.0.0 /" "$clone/NEWS"
git commit -qam "NEWS without this version"
check "a version without its NEWS entry is refused" refuses "NEWS has no entry for version $version"
git reset -q --hard HEAD~1
git tag v0.9.9
check "a HEAD that a tag of another version points at is refused" refuses "HEAD is tagged v0.9.9"
git tag -d v0.9.9 >/dev/null
git commit -q --allow-empty -m "a commit after the version's tag"
git tag "v$version" HEAD~1
check "a tag of this version elsewhere than HEAD is refused" refuses "the tag v$version points at"
git tag -d "v$version" >/dev/null
git reset -q --hard HEAD~1
mkdir -p "$scratch/used"
touch "$scratch/used/stale-file"
used_refused() {
  local output
  if output=$(bash "$clone/tools/release" "$scratch/used" 2>&1); then return 1; fi
  grep -q "is not empty" <<<"$output" && [ "$(ls "$scratch/used")" = stale-file ]
}
check "a folder that is not empty is refused" used_refused

# A release made by the command given, its output in LOG: the checks
# after it cannot go on without it.
make_release() {
  local what=$1 log=$2 start
  start=$(date +%s)
  shift 2
  if "$@" >"$log" 2>&1; then
    echo "ok: $what, in $(($(date +%s) - start)) s"
    passes=$((passes + 1))
  else
    tail -30 "$log" >&2
    echo "FAILED: $what" >&2
    exit 1
  fi
}

# One release, with this version's tag on HEAD, as it is made.
git tag "v$version"
out=$scratch/release
make_release "tools/release" "$scratch/release.log" bash "$clone/tools/release" "$out"
cd "$out"
debian_version=$(sed -n "1s/^screenmem (\($version-[0-9]*\)) .*/\1/p" "$clone/packaging/debian/changelog")
arch=$(dpkg --print-architecture)
expected=("screenmem-$version.tar.gz" "screenmem_$version.orig.tar.gz" "screenmem_$debian_version.dsc"
  "screenmem_$debian_version.debian.tar.xz" "screenmem_${debian_version}_$arch.deb" "screenmem_${debian_version}_$arch.buildinfo"
  "screenmem-$version-windows-x86_64.zip" "screenmem-$version-linux-x86_64.tar.gz")
for line in "${cross[@]}"; do expected+=("screenmem-$version-linux-${line%% *}.tar.gz"); done
check "SHA256SUMS names every artefact and nothing else" \
  cmp <(awk '{ print $2 }' SHA256SUMS | sort) <(printf '%s\n' "${expected[@]}" SHA256SUMS | grep -v '^SHA256SUMS$' | sort)
check "SHA256SUMS holds for every artefact" sha256sum --quiet -c SHA256SUMS
check "the tarball holds the tracked files and nothing else" \
  cmp <(tar tzf "screenmem-$version.tar.gz" | sed -n "s|^screenmem-$version/||p" | grep -v -e '/$' -e '^$' | sort) <(git ls-files | sort)
check "the Debian source package unpacks" sh -c "dpkg-source -x --no-check 'screenmem_$debian_version.dsc' '$scratch/unpacked' >/dev/null && test -x '$scratch/unpacked/debian/rules'"
dpkg-deb -x "screenmem_${debian_version}_$(dpkg --print-architecture).deb" "$scratch/root"
check "the Debian package's program runs a piped pass" env SCREENMEM="$scratch/root/usr/bin/screenmem" sh "$clone/packaging/debian/tests/piped-pass"
check "the Windows zip holds the program and its texts" \
  test "$(unzip -Z1 "screenmem-$version-windows-x86_64.zip" | grep -cE '/(screenmem\.exe|README\.md|LICENSE|NEWS|screenmem\.txt)$')" = 5
unzip -q "screenmem-$version-windows-x86_64.zip" -d "$scratch/zip"
crlf_only() {
  local file
  for file in $(find "$scratch/zip" -type f ! -name '*.exe'); do
    # Every line end is CR LF: no LF without its CR.
    ! tr -d '\r' <"$file" | cmp -s - "$file" || return 1
    [ "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" ] || return 1
  done
}
check "the Windows zip's texts have CR LF line ends only" crlf_only
if command -v wine >/dev/null && command -v wineboot >/dev/null; then
  # In a wine prefix of its own, whose server is ended after.
  printf '#!/bin/sh\nexec wine "%s"\n' "$(find "$scratch/zip" -name screenmem.exe)" >"$scratch/run-exe"
  chmod +x "$scratch/run-exe"
  export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >/dev/null 2>&1 || true
  check "the Windows zip's program runs a piped pass under wine" env SCREENMEM="$scratch/run-exe" sh "$clone/packaging/debian/tests/piped-pass"
  wineserver -k >/dev/null 2>&1 || true
  unset WINEPREFIX
else
  echo "skipped: wine is not installed: the Windows zip's program is not run"
  skipped=1
fi

# A plain rebuild of the released source package, the Debian way, gives
# the released package byte for byte.
plain_rebuild() {
  mkdir -p "$scratch/rebuild" && dpkg-source -x --no-check "screenmem_$debian_version.dsc" "$scratch/rebuild/src" >/dev/null &&
    (cd "$scratch/rebuild/src" && DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -us -uc -b >"$scratch/rebuild.log" 2>&1) &&
    cmp "$scratch/rebuild/screenmem_${debian_version}_$arch.deb" "screenmem_${debian_version}_$arch.deb"
}
check "dpkg-source -x and dpkg-buildpackage -us -uc -b give the released .deb" plain_rebuild

# Each static binary is of its CPU, asks for no program interpreter, and
# runs a typical pass under its qemu-user (x86-64 natively).
machine_of() {
  case $1 in
  x86_64) echo "Advanced Micro Devices X86-64" ;; i686) echo "Intel 80386" ;; armhf) echo "ARM" ;;
  aarch64) echo "AArch64" ;; s390x) echo "IBM S/390" ;; riscv64) echo "RISC-V" ;; ppc64le) echo "PowerPC64" ;;
  esac
}
check "the tarball's modes are 0644 and 0755" \
  sh -c "! tar tvzf 'screenmem-$version.tar.gz' | grep -v -e '^-rw-r--r-- ' -e '^-rwxr-xr-x ' -e '^drwxr-xr-x '"
# Each static binary ships in a tarball of fixed modes, owner and times,
# with its licence, README, manual, and the notice and licences of what
# is linked into it.
for line in "x86_64 - " "${cross[@]}"; do
  read -r cpu _ runner <<<"$line"
  name=screenmem-$version-linux-$cpu
  check "the $cpu tarball holds the program, its texts and the licences of what it links" \
    cmp <(tar tzf "$name.tar.gz" | sort) <(printf "$name/%s\n" "" COPYING.LGPL-2.1 LICENSE NOTICE README.md copyright.glibc copyright.libgcc screenmem screenmem.1 | sort)
  check "the $cpu tarball's members are root's, 0644 or 0755, of one time" \
    sh -c "tar tvzf '$name.tar.gz' --numeric-owner | awk '{ print \$1, \$2, \$4, \$5 }' | sort -u | grep -v -E '^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x) 0/0 ' | grep -q . && exit 1; test \$(tar tvzf '$name.tar.gz' | awk '{ print \$4, \$5 }' | sort -u | wc -l) = 1"
  tar xzf "$name.tar.gz" -C "$scratch"
  check "the $cpu notice names the GNU C Library, its licence and its source package" \
    sh -c "grep -q 'The GNU C Library (glibc), version [0-9]' '$scratch/$name/NOTICE' && grep -q 'Lesser General Public License' '$scratch/$name/NOTICE' && grep -q 'source package glibc\\|source package cross-toolchain-base' '$scratch/$name/NOTICE'"
  binary=$scratch/$name/screenmem
  check "the $cpu binary names its version and has no .comment" \
    sh -c "strings '$binary' | grep -qx 'screenmem $version' && ! readelf -SW '$binary' | grep -q ' .comment '"
  check "the $cpu binary is for $(machine_of "$cpu")" sh -c "readelf -hW '$binary' | grep -qx ' *Machine: *$(machine_of "$cpu")'"
  check "the $cpu binary is static" sh -c "readelf -hW '$binary' | grep -q 'Type: *EXEC' && ! readelf -lW '$binary' | grep -q INTERP"
  printf '#!/bin/sh\nexec %s "%s"\n' "$runner" "$binary" >"$scratch/run-$cpu"
  chmod +x "$scratch/run-$cpu"
  check "the $cpu binary runs a piped pass" env SCREENMEM="$scratch/run-$cpu" sh "$clone/packaging/debian/tests/piped-pass"
done

# A second release, signed with a throwaway key, from an environment that
# sets a packager's flags and another compiler: its signatures verify with
# gpgv, and everything but the signed files is the same bytes as the first.
export GNUPGHOME=$scratch/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key "release test <release-test@localhost>" ed25519 sign never 2>/dev/null
key=$(gpg --batch --list-keys --with-colons | awk -F: '/^fpr/ { print $10; exit }')
gpg --batch --export "$key" >"$scratch/keyring.gpg"
signed=$scratch/signed
make_release "tools/release --sign, with a packager's flags set" "$scratch/signed.log" \
  env DEB_CXXFLAGS_APPEND=-fno-stack-protector DEB_BUILD_OPTIONS=nostrip CXX=clang++ CXXFLAGS=-O0 \
  bash "$clone/tools/release" --sign "$key" "$signed"
check "SHA256SUMS.asc verifies with gpgv" gpgv --keyring "$scratch/keyring.gpg" "$signed/SHA256SUMS.asc" "$signed/SHA256SUMS"
check "the .dsc's signature verifies with gpgv" gpgv --keyring "$scratch/keyring.gpg" "$signed/screenmem_$debian_version.dsc"
check "the .buildinfo's signature verifies with gpgv" gpgv --keyring "$scratch/keyring.gpg" "$signed/screenmem_${debian_version}_$arch.buildinfo"
check "a packager's flags change nothing that ships" \
  cmp <(grep -v -e '\.dsc$' -e '\.buildinfo$' SHA256SUMS) <(grep -v -e '\.dsc$' -e '\.buildinfo$' "$signed/SHA256SUMS")
check "the unsigned release says so" grep -q "^UNSIGNED" "$scratch/release.log"

echo "release: $passes passed, $failures failed"
# A check left out for a missing tool makes the whole test a skip, unless
# another check failed.
((failures == 0)) || exit 1
[ -z "${skipped:-}" ] || exit 77
