# Prints the builds of the platform matrix in CMakePresets.json, one a
# line: the preset's name, its compiler and what runs its programs (a
# qemu-user, or - for this machine). The presets are the one list of them:
# those that inherit "cross" (the other CPUs), and with -DWITH_NATIVE=ON
# first those that inherit "matrix" (this machine's compilers).
# Usage: cmake -DPRESETS=CMakePresets.json [-DWITH_NATIVE=ON] -P cross_presets.cmake
file(READ "${PRESETS}" json)
string(JSON count LENGTH "${json}" configurePresets)
math(EXPR last "${count} - 1")
foreach(kind matrix cross)
  if(kind STREQUAL "matrix" AND NOT WITH_NATIVE)
    continue()
  endif()
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" configurePresets ${i} name)
    string(JSON inherits ERROR_VARIABLE no_parent GET "${json}" configurePresets ${i} inherits)
    if(NOT no_parent AND inherits STREQUAL kind)
      string(JSON compiler GET "${json}" configurePresets ${i} cacheVariables CMAKE_CXX_COMPILER)
      if(kind STREQUAL "cross")
        string(JSON runner GET "${json}" configurePresets ${i} cacheVariables SCREENMEM_RUNNER)
      else()
        set(runner -)
      endif()
      message(NOTICE "${name} ${compiler} ${runner}")
    endif()
  endforeach()
endforeach()
