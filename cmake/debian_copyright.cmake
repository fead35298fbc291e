# Writes Debian's machine-readable copyright file (DEP-5) from LICENSE.
# Usage: cmake -DLICENSE=... -DOUTPUT=... -P debian_copyright.cmake
cmake_policy(SET CMP0007 NEW)
file(READ "${LICENSE}" license)
string(REGEX REPLACE "\n$" "" license "${license}")
# The licence has no semicolons, so its lines make a CMake list.
string(REPLACE "\n" ";" lines "${license}")
# The first line names the licence and the third holds the notice; the
# text proper follows the notice's blank line.
list(GET lines 2 notice)
string(REGEX REPLACE "^Copyright \\(c\\) " "" holder "${notice}")
list(SUBLIST lines 4 -1 text)
set(body "")
foreach(line IN LISTS text)
  if(line STREQUAL "")
    string(APPEND body " .\n")
  else()
    string(APPEND body " ${line}\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: screenmem

Files: *
Copyright: ${holder}
License: Expat
${body}")
