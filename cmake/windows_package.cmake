# The Windows zip (cpack -G ZIP): the program, with its version resource,
# and the README, the licence, NEWS and the manual as plain text, with the
# CR LF line ends Windows users expect, side by side.
install(TARGETS screenmem RUNTIME DESTINATION .)
set(windows_texts "")
foreach(text README.md LICENSE NEWS)
  add_custom_command(OUTPUT ${text}.crlf
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${text} -DOUTPUT=${PROJECT_BINARY_DIR}/${text}.crlf -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${text} ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake)
  list(APPEND windows_texts ${PROJECT_BINARY_DIR}/${text}.crlf)
  install(FILES ${PROJECT_BINARY_DIR}/${text}.crlf DESTINATION . RENAME ${text})
endforeach()
find_program(GROFF groff)
if(GROFF)
  add_custom_command(OUTPUT screenmem.txt
    COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${PROJECT_SOURCE_DIR}/doc/screenmem.1 > screenmem.lf.txt
    COMMAND ${CMAKE_COMMAND} -DINPUT=screenmem.lf.txt -DOUTPUT=screenmem.txt -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/screenmem.1)
  list(APPEND windows_texts ${PROJECT_BINARY_DIR}/screenmem.txt)
  install(FILES ${PROJECT_BINARY_DIR}/screenmem.txt DESTINATION .)
endif()
add_custom_target(plain_text_manual ALL DEPENDS ${windows_texts})
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME screenmem)
set(CPACK_SYSTEM_NAME windows-x86_64)
# The program is stripped by its link (CMakeLists.txt).
set(CPACK_STRIP_FILES OFF)
include(CPack)
