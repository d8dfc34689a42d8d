# Packaging for Windows: cpack makes a ZIP of one folder holding sesrv.exe,
# the README, the manual as plain text, the licence and the sample log.
find_program(SESRV_GROFF groff)
if(SESRV_GROFF)
  # Plain text: no overstriking for bold or underlined words.
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/sesrv.txt
                     COMMAND ${SESRV_GROFF} -man -Tascii -P-c -P-b -P-o -P-u
                             ${PROJECT_SOURCE_DIR}/man/sesrv.1 > ${PROJECT_BINARY_DIR}/sesrv.txt
                     DEPENDS ${PROJECT_SOURCE_DIR}/man/sesrv.1 VERBATIM)
  add_custom_target(manual_text ALL DEPENDS ${PROJECT_BINARY_DIR}/sesrv.txt)
  install(FILES ${PROJECT_BINARY_DIR}/sesrv.txt DESTINATION .)
else()
  message(WARNING "groff not found (groff-base): the ZIP holds no manual")
endif()
install(TARGETS sesrv RUNTIME DESTINATION .)
install(FILES README.md examples/ACTIVITY.LOG DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES LICENSE DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME sesrv)
set(CPACK_PACKAGE_VENDOR "The sesrv developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search a bulletin-board caller log by date and user name")
set(CPACK_PACKAGE_FILE_NAME sesrv-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)
