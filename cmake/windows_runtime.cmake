# What a Qt program built with MinGW-w64 needs beside it to start on a Windows that has
# nothing else: Qt's libraries, the plugins Kitloom loads (the platform qwindows and the
# Windows style) and the MinGW runtime Qt's libraries were linked against (libstdc++,
# libgcc_s_seh, libwinpthread). Kitloom's own programs link that runtime statically. Qt finds
# plugins in the folders platforms/ and styles/ beside the program.
#
#   kitloom_qt_runtime_beside(name folder [TESTING])  a target (built by default) that copies
#                                    them into a build folder, so its programs run from there;
#                                    TESTING adds QtTest and the offscreen platform the window
#                                    tests use.
#   kitloom_install_qt_runtime(destination)     installs them beside the installed programs.

function(kitloom_mingw_runtime_dlls var)
  set(dlls)
  foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "The MinGW runtime ${name} that Qt's libraries load was not found by ${CMAKE_CXX_COMPILER}")
    endif()
    file(REAL_PATH ${path} path)
    list(APPEND dlls ${path})
  endforeach()
  set(${var} ${dlls} PARENT_SCOPE)
endfunction()

function(kitloom_qt_runtime_beside name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TESTING" "" "")
  if(NOT MINGW)
    return()
  endif()
  kitloom_mingw_runtime_dlls(runtime)
  set(libraries $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
  set(platforms $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
  if(arg_TESTING)
    list(APPEND libraries $<TARGET_FILE:Qt6::Test>)
    list(APPEND platforms $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>)
  endif()
  add_custom_target(${name} ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/platforms ${folder}/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${libraries} ${runtime} ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${platforms} ${folder}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> ${folder}/styles
    COMMENT "Qt's libraries and plugins beside the programs in ${folder}"
    VERBATIM)
endfunction()

function(kitloom_install_qt_runtime destination)
  if(NOT MINGW)
    return()
  endif()
  kitloom_mingw_runtime_dlls(runtime)
  install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> ${runtime}
          DESTINATION ${destination})
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION ${destination}/platforms)
  install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${destination}/styles)
endfunction()
