# Read by cpack for each package it makes.
#
# The source package is the dist target's, not CPack's, which would take
# the build folder and the packaging prefix with it.
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "the release tarball is made by the dist target (cmake --build BUILD --target dist), not by package_source")
endif()

# Every time in a package is the source's own, so that two runs give the
# same bytes without being told to: SOURCE_DATE_EPOCH where it is given,
# else the last commit's time, else (a source unpacked from the release
# tarball, whose files carry the commit's time) that of CMakeLists.txt.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(source_date "")
  if(CPACK_SCREENMEM_GIT)
    # Only the source's own checkout, not one that a tarball was unpacked in.
    execute_process(COMMAND "${CPACK_SCREENMEM_GIT}" -C "${CPACK_SCREENMEM_SOURCE_DIR}" rev-parse --show-toplevel
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH "${CPACK_SCREENMEM_SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(COMMAND "${CPACK_SCREENMEM_GIT}" -C "${source}" log -1 --format=%ct
        OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(source_date STREQUAL "")
    file(TIMESTAMP "${CPACK_SCREENMEM_SOURCE_DIR}/CMakeLists.txt" source_date "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${source_date}")
endif()
