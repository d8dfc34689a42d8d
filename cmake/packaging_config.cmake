# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE): what
# only the built program can tell, and what the tar.gz holds. The source
# package (CPackSourceConfig.cmake names the directories it takes) is left as
# it is.
if(CPACK_INSTALLED_DIRECTORIES)
  return()
endif()
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_SESRV_ARCHIVE_NAME})
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_SESRV_BINARY_DIR};sesrv;archive;/")
elseif(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_SESRV_LIBC_FROM)
  # The newest GLIBC_ version the program's symbols ask for: the libc6 it needs.
  execute_process(COMMAND ${CPACK_SESRV_READELF} --version-info --wide ${CPACK_SESRV_LIBC_FROM}
                  OUTPUT_VARIABLE versions RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${CPACK_SESRV_LIBC_FROM}: ${status}")
  endif()
  string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" needed "${versions}")
  set(newest 0)
  foreach(entry ${needed})
    string(REGEX REPLACE "Name: GLIBC_" "" version "${entry}")
    if(version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
  if(newest VERSION_EQUAL 0)
    message(FATAL_ERROR "no GLIBC_ version found in ${CPACK_SESRV_LIBC_FROM}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()
