# Installing and packaging. `cmake --install` and the Debian package that
# cpack makes (where dpkg is) hold the same tree: the program, its manual
# page compressed, and in the documentation directory the changelog and the
# copyright file.
# `cmake --install --strip` and the package also strip the program the way a
# Debian package build does. The source package is the tree without build/
# and the Git metadata.
include(GNUInstallDirs)

set(SESRV_MAINTAINER "The sesrv developers <developers@sesrv.org>")

# gzip -n leaves out the name and the time stamp, so the same text always
# gives the same bytes.
find_program(SESRV_GZIP gzip REQUIRED)
set(SESRV_MANPAGE_GZ ${PROJECT_BINARY_DIR}/sesrv.1.gz)
set(SESRV_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
foreach(pair "man/sesrv.1|${SESRV_MANPAGE_GZ}" "packaging/changelog|${SESRV_CHANGELOG_GZ}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${SESRV_GZIP} ${PROJECT_SOURCE_DIR}/${source} ${output}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endforeach()
add_custom_target(sesrv_docs ALL DEPENDS ${SESRV_MANPAGE_GZ} ${SESRV_CHANGELOG_GZ})

# The program in DIRECTORY; then, beyond the symbols that the stripped
# install drops, the compiler's identification and the old-style note
# section, as dh_strip takes them off.
function(sesrv_install_program directory)
  install(TARGETS sesrv RUNTIME DESTINATION ${directory} ${ARGN})
  # The sections are ELF's; Apple's strip knows no --remove-section.
  if(CMAKE_STRIP AND NOT APPLE)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${directory}/$<TARGET_FILE_NAME:sesrv>\"
                        RESULT_VARIABLE strip_status)
        if(NOT strip_status EQUAL 0)
          message(FATAL_ERROR \"strip failed: \${strip_status}\")
        endif()
      endif()" ${ARGN})
  endif()
endfunction()

sesrv_install_program(${CMAKE_INSTALL_BINDIR})
install(FILES ${SESRV_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SESRV_CHANGELOG_GZ} packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The tar.gz holds one folder: the program, the manual page as written, the
# README and the licence, and the docs the README links to. They are a
# component of their own, which neither `cmake --install` nor the Debian
# package takes.
sesrv_install_program(. COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES man/sesrv.1 README.md LICENSE DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(DIRECTORY docs/ DESTINATION docs COMPONENT archive EXCLUDE_FROM_ALL)

# A Debian package only for Linux, and only where dpkg is to tell the
# machine's name, the libraries' packages and what lintian would say.
find_program(SESRV_DPKG dpkg)
if(SESRV_DPKG AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB TGZ)
else()
  set(CPACK_GENERATOR TGZ)
endif()

# The Debian name of the machine the program is built for: a cross
# toolchain file names it, a native build asks dpkg; without dpkg it is the
# system's own name of the processor (amd64 on FreeBSD, arm64 on a Mac).
if(NOT SESRV_DEBIAN_ARCHITECTURE)
  if(SESRV_DPKG AND NOT CMAKE_CROSSCOMPILING)
    execute_process(COMMAND ${SESRV_DPKG} --print-architecture OUTPUT_VARIABLE SESRV_DEBIAN_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  else()
    set(SESRV_DEBIAN_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  endif()
endif()

# ---- The Debian package and the tar.gz ----
set(CPACK_PACKAGE_NAME sesrv)
set(CPACK_PACKAGE_VENDOR "The sesrv developers")
set(CPACK_PACKAGE_CONTACT "${SESRV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SESRV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search a bulletin-board caller log by date and user name")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "sesrv walks the caller log ACTIVITY.LOG of a dial-up bulletin-board\n"
    "system for a window of login dates and a user name. It pages through\n"
    "the matching sessions as labelled cards on a framed 80x25 text screen,\n"
    "or writes them one line each under a short header to a report file,\n"
    "for instance a daily report run from cron.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${SESRV_DEBIAN_ARCHITECTURE})
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps knows only this machine's libraries; the cross-built
  # program links nothing but libc (CMakeLists.txt), so Depends names libc6
  # at the newest symbol version the program asks for (packaging_config.cmake).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_SESRV_LIBC_FROM ${PROJECT_BINARY_DIR}/sesrv)
  set(CPACK_SESRV_READELF ${CMAKE_READELF})
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # Depends: from the libraries the binary links
endif()
# Named for the system the program runs on: linux, freebsd, darwin.
string(TOLOWER "${CMAKE_SYSTEM_NAME}" system_name)
set(CPACK_SESRV_ARCHIVE_NAME sesrv-${PROJECT_VERSION}-${system_name}-${SESRV_DEBIAN_ARCHITECTURE})
set(CPACK_SESRV_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/packaging_config.cmake)

# ---- The source package ----
# Anchored at the source directory, so that a checkout that itself lies
# under some ".../build/..." directory is still packed.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" source_dir_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_VERBATIM_VARIABLES ON)   # the patterns reach cpack as written here
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "^${source_dir_pattern}/build/" "^${source_dir_pattern}/\\.git(/|$)")
include(CPack)
