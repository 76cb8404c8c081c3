# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix:
# the posix thread model, which std::thread needs). Test programs run under Wine through
# scripts/wine.sh, which CTest uses as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries built for Windows live under MinGW-w64's own root, and under the folders given
# in CMAKE_PREFIX_PATH (Qt for Windows, scripts/build-qt-windows.sh), which are searched as
# roots of their own. Qt's host tools (moc, rcc, uic) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt, whose moc, rcc and uic build for Windows")
endif()
if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
  file(GLOB kitloom_host_qt_cmake LIST_DIRECTORIES true ${QT_HOST_PATH}/lib/*/cmake/Qt6HostInfo)
  if(kitloom_host_qt_cmake)
    list(GET kitloom_host_qt_cmake 0 kitloom_host_qt_cmake)
    get_filename_component(kitloom_host_qt_cmake ${kitloom_host_qt_cmake} DIRECTORY)
    set(QT_HOST_PATH_CMAKE_DIR ${kitloom_host_qt_cmake} CACHE PATH "The build machine's Qt CMake packages")
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine.sh)
