# The install rules and the Debian package (cpack -G DEB).
include(GNUInstallDirs)
install(TARGETS screenmem RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/screenmem.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)

# The package carries the manual gzipped, as Debian ships manuals; a plain
# install keeps it as it is.
find_program(GZIP gzip)
if(GZIP)
  add_custom_command(OUTPUT screenmem.1.gz
    COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/doc/screenmem.1 > screenmem.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/screenmem.1)
  add_custom_target(compressed_manual ALL DEPENDS screenmem.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/screenmem.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT packaged_manual EXCLUDE_FROM_ALL)
endif()

# The package's documentation: the copyright file in Debian's
# machine-readable form, made from LICENSE, and the changelog, gzipped as
# Debian ships it for a native package.
add_custom_command(OUTPUT copyright
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=copyright
    -P ${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake)
add_custom_target(debian_copyright ALL DEPENDS copyright)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT packaged_documents EXCLUDE_FROM_ALL)
# The changelog's signature carries the maintainer's address, set once in
# CMakeLists.txt.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in changelog @ONLY)
if(GZIP)
  add_custom_command(OUTPUT changelog.gz
    COMMAND ${GZIP} -9n -c ${PROJECT_BINARY_DIR}/changelog > changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/changelog)
  add_custom_target(compressed_changelog ALL DEPENDS changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT packaged_documents EXCLUDE_FROM_ALL)
endif()
# The packaged program carries no compiler notes.
if(CMAKE_OBJCOPY)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/screenmem\")" COMPONENT packaged_program EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME screenmem)
set(CPACK_PACKAGE_CONTACT "${SCREENMEM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator of the display memory one screen takes")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "An interactive console calculator. It asks for the bits in a storage word,\n"
  "the most colours of one pixel and the screen's width and height, and prints\n"
  "how many storage words one screen takes and the same in kilobytes,\n"
  "megabytes and gigabytes, with the same digits on every platform.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The program, the gzipped manual (not the plain one) and the documents.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};screenmem;Unspecified;/"
  "${PROJECT_BINARY_DIR};screenmem;packaged_program;/"
  "${PROJECT_BINARY_DIR};screenmem;packaged_manual;/"
  "${PROJECT_BINARY_DIR};screenmem;packaged_documents;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The release tarball: the tracked files of the commit checked out, under
# screenmem-VERSION/, made by git archive and gzip -n, so that two runs give
# the same bytes. CPack's own source package would take the build folder
# and the packaging prefix with it: it refuses, and names this one.
if(GIT)
  add_custom_target(dist
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/make-dist.sh ${GIT} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION}
      ${PROJECT_BINARY_DIR}/screenmem-${PROJECT_VERSION}.tar.gz
    COMMENT "screenmem-${PROJECT_VERSION}.tar.gz from the commit checked out")
endif()
include(CPack)
