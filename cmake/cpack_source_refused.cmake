# Read by cpack for each package it makes: the source package is the dist
# target's, not CPack's, which would take the build folder and the
# packaging prefix with it.
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "the release tarball is made by the dist target (cmake --build BUILD --target dist), not by package_source")
endif()
