# Prints each cross build of CMakePresets.json, one a line: the preset's
# name, its compiler and what runs its programs (qemu-user), for the
# platform matrix. The presets are the one list of the CPUs.
# Usage: cmake -DPRESETS=CMakePresets.json -P cross_presets.cmake
file(READ "${PRESETS}" json)
string(JSON count LENGTH "${json}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" configurePresets ${i} name)
  string(JSON inherits ERROR_VARIABLE no_parent GET "${json}" configurePresets ${i} inherits)
  if(NOT no_parent AND inherits STREQUAL "cross")
    string(JSON compiler GET "${json}" configurePresets ${i} cacheVariables CMAKE_CXX_COMPILER)
    string(JSON runner GET "${json}" configurePresets ${i} cacheVariables SCREENMEM_RUNNER)
    message(NOTICE "${name} ${compiler} ${runner}")
  endif()
endforeach()
