#!/usr/bin/env bash
# `make windows-release`: the zip for Windows users, from the cross build in BUILD_DIR:
#   BUILD_DIR/Kitloom-<version>-windows-x64.zip
# Kitloom.exe and kitloom-cli.exe with Qt's libraries and the plugins they load beside
# them (cmake --install), README.txt for a Windows user, Kitloom's licence and the third
# party notices, and Qt's licence texts with the exact source and build script of its
# libraries, as the LGPL asks. Text files get Windows line ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: windows-release.sh BUILD_DIR}
build=$(cd "$build" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "windows-release.sh: $build is not a configured build" >&2; exit 1; }
grep -q '^KITLOOM_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt" ||
  { echo "windows-release.sh: $build was built without the desktop program (Qt for Windows)" >&2; exit 1; }
for file in LICENSE THIRD-PARTY-NOTICES.txt; do
  [ -f "$here/$file" ] || { echo "windows-release.sh: $here/$file is missing" >&2; exit 1; }
done

qt_debian_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_upstream=${qt_debian_version%%+*}
qt_upstream=${qt_upstream%%-*}
mingw_gcc=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)

name=Kitloom-$version-windows-x64
zip=$build/$name.zip
stage=$build/release-stage
rm -rf "$stage" "$zip"
cmake --install "$build" --prefix "$stage/install" >/dev/null
folder=$stage/$name
mkdir -p "$folder/Qt"
# Only the programs and what they load: cmake --install puts them all in bin/.
cp -R "$stage/install/bin/." "$folder/"

crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1" >"$2"; }
expand() {
  sed -e "s|@VERSION@|$version|g" -e "s|@QT_UPSTREAM@|$qt_upstream|g" \
      -e "s|@QT_DEBIAN_VERSION@|$qt_debian_version|g" -e "s|@QT_DEBIAN_VERSION_URL@|${qt_debian_version//+/%2B}|g" \
      -e "s|@MINGW_GCC@|$mingw_gcc|g" "$1"
}
expand "$here/resources/windows/README.txt" >"$stage/README.txt"
crlf "$stage/README.txt" "$folder/README.txt"
crlf "$here/LICENSE" "$folder/LICENSE.txt"
crlf "$here/THIRD-PARTY-NOTICES.txt" "$folder/THIRD-PARTY-NOTICES.txt"
expand "$here/resources/windows/Qt-SOURCE.txt" >"$stage/SOURCE.txt"
crlf "$stage/SOURCE.txt" "$folder/Qt/SOURCE.txt"
crlf /usr/share/common-licenses/LGPL-3 "$folder/Qt/LGPL-3.txt"
crlf /usr/share/common-licenses/GPL-3 "$folder/Qt/GPL-3.txt"
cp "$here/scripts/build-qt-windows.sh" "$folder/Qt/build-qt-windows.sh"

# The files in a fixed order with their build times: the same build gives the same zip.
(cd "$folder" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | zip -X -q -D "$zip" -@)
rm -rf "$stage"
echo "$zip"
