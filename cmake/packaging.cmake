# `make package`: a Debian package of the desktop program and kitloom-cli, built by CPack
# from the install rules. Library dependencies are found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kitloom)
set(CPACK_PACKAGE_VENDOR "The Kitloom developers")
set(CPACK_PACKAGE_CONTACT "The Kitloom developers <kitloom@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "swap and make team shirts in PlayStation football game disc images")
# Lines of the long description stay within 80 columns, as Debian's tools want them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Kitloom changes the team shirts of five PlayStation football games (Winning\n"
  "Eleven 2000 u-23 Olympic, J-League and J-League 2nd, ISSPro Evolution 2 in\n"
  "English and Italian) by patching the game disc's raw CD image in place: it\n"
  "copies one team's shirts over another's, writes a shirt file of your own over\n"
  "a team's, and makes new shirt files from the parts of others.\n"
  "\n"
  "The desktop program is started with kitloom; kitloom-cli does the same from\n"
  "the command line, and also checks and repairs the error codes of an image's\n"
  "sectors.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The desktop program's Qt platform plugin for an X11 or Wayland session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# The package's documentation folder: the copyright file in Debian's machine-readable
# format and the changelog, which a package of our own version scheme keeps as changelog.gz.
if(UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING)
  include(GNUInstallDirs)
  include(cmake/compressed_docs.cmake)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kitloom)
  kitloom_install_gzipped(kitloom_changelog ${PROJECT_SOURCE_DIR}/resources/linux/changelog
                          ${CMAKE_INSTALL_DATADIR}/doc/kitloom)

  # A stripped install (the package's) also drops the compilers' version strings, as
  # Debian's own packaging does; they are of no use to the program.
  if(CMAKE_OBJCOPY)
    set(programs ${CMAKE_INSTALL_BINDIR}/kitloom-cli)
    if(KITLOOM_BUILD_GUI)
      list(APPEND programs ${CMAKE_INSTALL_LIBEXECDIR}/kitloom/Kitloom)
    endif()
    foreach(program IN LISTS programs)
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endforeach()
  endif()
endif()

include(CPack)
