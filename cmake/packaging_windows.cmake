# Packaging for Windows: cpack makes a ZIP of one folder holding sesrv.exe,
# README.txt, the manual for Windows as plain text (sesrv.txt) and
# LICENSE.txt, all with CR LF line ends, and the sample log and its report
# in a folder of their own, so that copying the ZIP's files into a board's
# folder never meets its own ACTIVITY.LOG.
# README.txt is written for Windows users, in plain ASCII.
set(windows_texts ${PROJECT_BINARY_DIR}/README.txt)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/README.txt
                   COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
                           -DOUT=${PROJECT_BINARY_DIR}/README.txt
                           -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
                           ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake VERBATIM)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/LICENSE.txt
                     COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/LICENSE
                             -DOUT=${PROJECT_BINARY_DIR}/LICENSE.txt
                             -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake VERBATIM)
  list(APPEND windows_texts ${PROJECT_BINARY_DIR}/LICENSE.txt)
endif()
find_program(SESRV_GROFF groff)
if(SESRV_GROFF)
  # The manual page's Windows text (-rWIN=1), plain: no overstriking for
  # bold or underlined words.
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/sesrv.txt
                     COMMAND ${SESRV_GROFF} -man -rWIN=1 -rHY=0 -Tascii -P-c -P-b -P-o -P-u
                             ${PROJECT_SOURCE_DIR}/man/sesrv.1 > ${PROJECT_BINARY_DIR}/sesrv-lf.txt
                     COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/sesrv-lf.txt
                             -DOUT=${PROJECT_BINARY_DIR}/sesrv.txt
                             -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/man/sesrv.1 ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake VERBATIM)
  list(APPEND windows_texts ${PROJECT_BINARY_DIR}/sesrv.txt)
else()
  message(WARNING "groff not found (groff-base): the ZIP holds no manual")
endif()
add_custom_target(windows_texts ALL DEPENDS ${windows_texts})
install(TARGETS sesrv RUNTIME DESTINATION .)
install(FILES ${windows_texts} DESTINATION .)
install(FILES examples/ACTIVITY.LOG examples/ACTIVITY.RPT DESTINATION examples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME sesrv)
set(CPACK_PACKAGE_VENDOR "The sesrv developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search a bulletin-board caller log by date and user name")
set(CPACK_PACKAGE_FILE_NAME sesrv-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)
