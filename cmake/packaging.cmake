# `make package`: a Debian package of the desktop program and kitloom-cli, built by CPack
# from the install rules. Library dependencies are found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kitloom)
set(CPACK_PACKAGE_VENDOR "The Kitloom contributors")
set(CPACK_PACKAGE_CONTACT "The Kitloom contributors <kitloom@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "swap and make team shirts in PlayStation football game disc images")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Kitloom changes the team shirts of five PlayStation football games (Winning Eleven 2000 "
  "u-23 Olympic, J-League and J-League 2nd, ISSPro Evolution 2 in English and Italian) by "
  "patching the game disc's raw CD image in place: it copies one team's shirts over "
  "another's, writes a shirt file of your own over a team's, and makes new shirt files "
  "from the parts of others. The desktop program is started with `kitloom`; "
  "`kitloom-cli` does the same from the command line.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The desktop program's Qt platform plugin for an X11 or Wayland session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
