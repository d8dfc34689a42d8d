# GoogleTest built from its sources with the build's own (cross) compiler, as
# a cross build cannot link the host's libraries. Sets SESRV_GTEST_FOUND;
# gtest and gtest_main are then targets of this build.
set(SESRV_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources (Debian package googletest), built with the cross compiler")

set(SESRV_GTEST_FOUND OFF)
if(EXISTS ${SESRV_GTEST_SOURCE}/CMakeLists.txt)
  set(SESRV_GTEST_FOUND ON)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SESRV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own code is not held to the project's warnings.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
endif()
