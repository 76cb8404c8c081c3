# CLI11 and, for the tests, GoogleTest, found once for the whole tree. The other libraries
# are found where they are used: Qt in src/gui and tests/gui, Threads in src/health,
# Google Benchmark in the top CMakeLists.txt. When cross-compiling for Windows, GoogleTest is built from the sources
# Debian's libgtest-dev ships, and CLI11, a header-only library, is taken from the build
# machine's headers.

find_package(CLI11 CONFIG QUIET)
if(NOT TARGET CLI11::CLI11)
  find_path(KITLOOM_CLI11_INCLUDE_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  # Only CLI11's own folder: the build machine's other headers must not reach the target's
  # compiler.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/cli11)
  file(CREATE_LINK ${KITLOOM_CLI11_INCLUDE_DIR}/CLI ${PROJECT_BINARY_DIR}/cli11/CLI SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_BINARY_DIR}/cli11)
endif()

if(BUILD_TESTING)
  if(CMAKE_CROSSCOMPILING)
    set(KITLOOM_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target system")
    if(NOT EXISTS ${KITLOOM_GTEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "No GoogleTest sources at ${KITLOOM_GTEST_SOURCE_DIR} (Debian package libgtest-dev)")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory(${KITLOOM_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    # Test programs are listed when the tests run, under Wine, not while building.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()
