# The Windows zip (cpack -G ZIP): the program, the README, the licence and
# the manual as plain text, side by side.
install(TARGETS screenmem RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
find_program(GROFF groff)
if(GROFF)
  add_custom_command(OUTPUT screenmem.txt
    COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${PROJECT_SOURCE_DIR}/doc/screenmem.1 > screenmem.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/screenmem.1)
  add_custom_target(plain_text_manual ALL DEPENDS screenmem.txt)
  install(FILES ${PROJECT_BINARY_DIR}/screenmem.txt DESTINATION .)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME screenmem)
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)
