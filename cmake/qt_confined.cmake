# Qt lives in src/gui alone (and in tests/gui, which tests it). The core libraries and
# kitloom-cli are plain C++ and build where no Qt is installed; a file outside those two
# folders that includes a Qt header stops the configuration here, naming it, rather
# than building only on machines that happen to have Qt.
file(GLOB_RECURSE kitloom_qt_free_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
     ${PROJECT_SOURCE_DIR}/cli/*.h ${PROJECT_SOURCE_DIR}/cli/*.cpp
     ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp
     ${PROJECT_SOURCE_DIR}/fuzz/*.h ${PROJECT_SOURCE_DIR}/fuzz/*.cpp
     ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp)
list(FILTER kitloom_qt_free_sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/(src|tests)/gui/")
foreach(source IN LISTS kitloom_qt_free_sources)
  file(STRINGS ${source} qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|Qt[A-Za-z]*/)")
  if(qt_includes)
    file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${source})
    list(GET qt_includes 0 first)
    message(FATAL_ERROR "${where} includes a Qt header (${first}); Qt code belongs in src/gui.")
  endif()
endforeach()
