#!/usr/bin/env bash
# The release as a distribution takes it: the dist tarball, made twice,
# gives the same bytes; unpacked as screenmem_VERSION.orig.tar.gz with
# packaging/debian put in as debian/, it builds with dpkg-buildpackage
# (the suite is not run again inside its own test: nocheck), and lintian
# finds nothing in the .changes, source and binary, beyond the tags that
# only a real upload can settle. Skipped, with the reason, where a tool is
# missing or the source is no git checkout.
# Usage: source_package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
. "$(dirname "$0")/lintian_tags.sh"
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
version=$3
for tool in git dpkg-buildpackage dh lintian dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "skipped: the source is no git checkout, so there is no release to make"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

tarball=$build/screenmem-$version.tar.gz
cmake --build "$build" --target dist >/dev/null
cp "$tarball" "$scratch/first.tar.gz"
sleep 1
cmake --build "$build" --target dist >/dev/null
check "two runs of dist give the same tarball" cmp "$scratch/first.tar.gz" "$tarball"
check "the tarball holds the tracked files and nothing else" \
  cmp <(tar tzf "$tarball" | sed -n "s|^screenmem-$version/||p" | grep -v -e '/$' -e '^$' | sort) <(git -C "$source_dir" ls-files | sort)
check "debian/copyright is the one the build makes from LICENSE" cmp "$source_dir/packaging/debian/copyright" "$build/copyright"
check "debian/changelog packages the project's version" grep -q "^screenmem ($version-[0-9]*) " "$source_dir/packaging/debian/changelog"

work=$scratch/package
mkdir -p "$work"
cp "$tarball" "$work/screenmem_$version.orig.tar.gz"
tar xzf "$work/screenmem_$version.orig.tar.gz" -C "$work"
cp -r "$work/screenmem-$version/packaging/debian" "$work/screenmem-$version/debian"
start=$(date +%s)
if (cd "$work/screenmem-$version" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -us -uc >"$scratch/build.log" 2>&1); then
  echo "ok: dpkg-buildpackage -us -uc, in $(($(date +%s) - start)) s"
  passes=$((passes + 1))
else
  tail -30 "$scratch/build.log" >&2
  echo "FAILED: dpkg-buildpackage -us -uc" >&2
  failures=$((failures + 1))
fi
changes=$(ls "$work"/screenmem_"$version"-*_*.changes 2>/dev/null | head -1)
if [ -n "$changes" ]; then
  # Only a real upload settles these: an ITP bug to close, a place to
  # watch for releases, a home page, and the upstream metadata, which
  # needs a public repository and bug tracker to name.
  allowed='initial-upload-closes-no-bugs|debian-watch-file-is-missing|no-homepage-field|upstream-metadata-file-is-missing'
  if tags=$(lintian_tags "$changes" "$allowed"); then
    check "lintian finds nothing in the source and binary packages but what an upload settles" test -z "$tags"
    [ -z "$tags" ] || echo "$tags" >&2
  else
    check "lintian runs on the source and binary packages" false
  fi
  deb=$(ls "$work"/screenmem_"$version"-*_*.deb | head -1)
  dpkg-deb -x "$deb" "$scratch/root"
  check "the package's program runs a piped pass" env SCREENMEM="$scratch/root/usr/bin/screenmem" sh "$source_dir/packaging/debian/tests/piped-pass"
fi

echo "source package: $passes passed, $failures failed"
exit $((failures > 0))
