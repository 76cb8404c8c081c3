# kitloom_windows_resources(<target> NAME <file name without .exe> DESCRIPTION <text> [DPI_AWARE])
# Gives a Windows program Kitloom's icon, version information and application manifest
# (resources/windows/kitloom.rc.in, resources/windows/kitloom.manifest.in). DPI_AWARE: the program
# draws its windows for each monitor's scale itself (the desktop program).
function(kitloom_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DPI_AWARE" "NAME;DESCRIPTION" "")
  set(KITLOOM_RC_NAME ${arg_NAME})
  set(KITLOOM_RC_DESCRIPTION ${arg_DESCRIPTION})
  set(KITLOOM_RC_DPI "")
  if(arg_DPI_AWARE)
    string(CONCAT KITLOOM_RC_DPI "\n"
      "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>\n"
      "      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>")
  endif()
  set(KITLOOM_ICO ${PROJECT_SOURCE_DIR}/resources/icons/kitloom.ico)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(KITLOOM_RC_MANIFEST ${folder}/${arg_NAME}.exe.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/kitloom.manifest.in ${KITLOOM_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/kitloom.rc.in ${folder}/${arg_NAME}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${arg_NAME}.rc)
  set_property(SOURCE ${folder}/${arg_NAME}.rc APPEND PROPERTY OBJECT_DEPENDS
               ${KITLOOM_RC_MANIFEST} ${KITLOOM_ICO})
  # MSVC's linker writes a manifest of its own, which would be a second one.
  if(MSVC)
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
