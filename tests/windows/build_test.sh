#!/usr/bin/env bash
# The Windows build and its zip, cross-built with mingw-w64: the zip holds
# the program and the four texts; the program in it is the one built, with
# no time in its header and the project's version in its version resource;
# every text has CR LF line ends and no bare LF; two runs of cpack, at
# different times and without SOURCE_DATE_EPOCH, give the same zip.
# Usage: build_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
for tool in x86_64-w64-mingw32-g++ x86_64-w64-mingw32-objdump strings unzip od; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
source_dir=$1
build=$2
version=$3
cmake -S "$source_dir" --preset windows -B "$build" >/dev/null
cmake --build "$build" --target screenmem console_modes plain_text_manual
cd "$build"

zip=screenmem-$version-windows-x86_64.zip
folder=screenmem-$version-windows-x86_64
rm -f "$zip"
env -u SOURCE_DATE_EPOCH cpack -G ZIP >/dev/null
check "the zip holds the program, README.md, LICENSE, NEWS and screenmem.txt" \
  cmp <(unzip -Z1 "$zip" | grep -v '/$' | sort) <(printf "$folder/%s\n" LICENSE NEWS README.md screenmem.exe screenmem.txt)
check "the program in the zip is the one built" cmp <(unzip -p "$zip" "$folder/screenmem.exe") screenmem.exe
check "the program's header has no time" sh -c "x86_64-w64-mingw32-objdump -p screenmem.exe | grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970$'"

# The version resource: its texts (UTF-16) and its fixed part, whose
# file and product versions are major.minor in one word, patch.build in
# the next, after the signature FEEF04BD and the structure's version.
texts=$(strings -el screenmem.exe)
check "the version resource's FileVersion is $version" sh -c "grep -A1 -x FileVersion | tail -1 | grep -qx '$version'" <<<"$texts"
check "the version resource's ProductVersion is $version" sh -c "grep -A1 -x ProductVersion | tail -1 | grep -qx '$version'" <<<"$texts"
read -r -a fixed < <(od -An -tx1 -v screenmem.exe | tr -s ' \n' '  ' | grep -o 'bd 04 ef fe \([0-9a-f][0-9a-f] \)\{20\}' | head -1)
half() { echo $((16#${fixed[$1 + 1]}${fixed[$1]})); } # a little-endian 16-bit half at byte $1
fixed_versions() {
  ((${#fixed[@]} == 24)) || return 0
  echo "$(half 10).$(half 8).$(half 14) $(half 18).$(half 16).$(half 22)"
}
check "the version resource's fixed file and product versions are $version" test "$(fixed_versions)" = "$version $version"

for text in README.md LICENSE NEWS screenmem.txt; do
  content=$(unzip -p "$zip" "$folder/$text" | od -An -tx1 -v | tr -s ' \n' '  ')
  line_ends=$( (grep -o '0a' || true) <<<"$content" | wc -l)
  cr_lf=$( (grep -o '0d 0a' || true) <<<"$content" | wc -l)
  check "$text in the zip: $line_ends line ends, every one CR LF" test "$line_ends" -gt 0 -a "$line_ends" = "$cr_lf"
done

cp "$zip" first.zip
sleep 1
env -u SOURCE_DATE_EPOCH cpack -G ZIP >/dev/null
check "two runs of cpack give the same zip" cmp first.zip "$zip"

echo "windows build: $passes passed, $failures failed"
exit $((failures > 0))
