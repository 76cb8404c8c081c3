#!/usr/bin/env bash
# Builds Qt for Windows (x86_64, MinGW-w64) from Debian's own qt6-base source package, the
# same version as the host's Qt, whose moc, rcc and uic serve as the host tools. The result
# is installed into a cache folder outside the checkout, keyed by Qt version and by this
# configuration, and reused by every later build:
#   ${XDG_CACHE_HOME:-~/.cache}/kitloom/qt-windows/<version>-<configuration>/
#
#   scripts/build-qt-windows.sh          builds it unless the cache holds it already
#   scripts/build-qt-windows.sh --prefix prints the cached Qt's folder (builds it first if missing)
#
# The source comes through apt-get source with a private apt state folder, whose only
# source list is the machine's own Debian list with its type changed to deb-src: the
# system's lists are never touched and no address is written here. A cache folder is
# taken for a good one only when its stamp file exists, which is written last; anything
# else there is a half-built cache, thrown away and built again.
set -euo pipefail

print_prefix=0
[ "${1:-}" = "--prefix" ] && print_prefix=1
say() { [ $print_prefix -eq 1 ] && echo "build-qt-windows: $*" >&2 || echo "build-qt-windows: $*"; }
step=
fail() {
  trap - ERR
  rm -rf "$cache"
  echo "build-qt-windows: failed while $step." >&2
  echo "build-qt-windows: the half-built cache was removed; see the end of $log," >&2
  echo "build-qt-windows: then run 'make windows' (or scripts/build-qt-windows.sh) again to retry" >&2
  exit 1
}

host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$host_version" ]; then
  echo "build-qt-windows: the host Qt (qt6-base-dev) is not installed; run scripts/install-deps.sh windows" >&2
  exit 1
fi
upstream=${host_version%%+*}   # 6.4.2+dfsg-10 -> 6.4.2
upstream=${upstream%%-*}

# Everything that changes the built Qt is part of the key; change it and a new cache is built.
features=(
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DINPUT_opengl=no # configure's -no-opengl: FEATURE_opengl=OFF alone leaves dynamic OpenGL on, which fails to build
  -DFEATURE_tabletevent=OFF -DFEATURE_testlib=ON
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF
)
config_key=$(printf '%s\n' "$host_version" "${features[@]}" "$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null)" \
             | sha256sum | cut -c1-10)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/kitloom/qt-windows
cache=$cache_root/$upstream-mingw-$config_key
prefix=$cache/qt
stamp=$cache/complete
log=$cache_root/build-$upstream-$config_key.log

ready() { [ -f "$stamp" ] && [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; }
report_ready() {
  if [ $print_prefix -eq 1 ]; then echo "$prefix"; else say "Qt $host_version for Windows is ready in $prefix"; fi
  exit 0
}
ready && report_ready

# One build at a time: a second run waits for the first (a build takes 15 minutes
# to over an hour on 2 cores) and then takes its result.
mkdir -p "$cache_root"
exec 9>"$cache_root/lock"
if ! flock -n 9; then
  say "another build of Qt for Windows is running; waiting for it (at most 2 hours)"
  if ! flock -w 7200 9; then
    echo "build-qt-windows: the other build did not end within 2 hours; stop it and run this again" >&2
    exit 1
  fi
fi
ready && report_ready

rm -rf "$cache"
mkdir -p "$cache"
: >"$log"
trap fail ERR
started=$(date -u +%s)
say "building Qt $host_version for Windows into $cache (15 minutes on 2 cores alone, over an hour when they are busy; log: $log)"

step="fetching the qt6-base source package with apt-get source"
say "$step"
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$cache/src"
# The machine's Debian list, as deb-src. deb822 (.sources) and one-line (.list) forms.
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  sed -e 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] || continue
  sed -n -e 's/^deb \(.*\)/deb-src \1/p' "$file" >"$apt_dir/sources.list.d/$(basename "$file").list"
done
apt_options=(-o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists"
             -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
mkdir -p "$apt_dir/cache/archives/partial"
apt-get "${apt_options[@]}" update >>"$log" 2>&1
(cd "$cache/src" && apt-get "${apt_options[@]}" source --only-source "qt6-base=$host_version" >>"$log" 2>&1)
source_dir=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -n 1)
test -n "$source_dir"
test -f "$source_dir/CMakeLists.txt"

step="configuring Qt for MinGW-w64"
say "$step"
toolchain=$cache/toolchain.cmake
cat >"$toolchain" <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
host_cmake_dir=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")")
cmake -G Ninja -S "$source_dir" -B "$cache/build" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  "${features[@]}" >>"$log" 2>&1

step="building Qt (ninja in $cache/build)"
say "$step"
nice cmake --build "$cache/build" -j "${JOBS:-$(nproc)}" >>"$log" 2>&1

step="installing Qt into $prefix"
say "$step"
cmake --install "$cache/build" >>"$log" 2>&1
test -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake"

# The sources and the build tree are not needed any more; the stamp says the cache is whole.
# It also records how long the build took, for the README.
rm -rf "$cache/build" "$cache/src" "$cache/apt"
finished=$(date -u +%s)
printf 'qt6-base %s for x86_64-w64-mingw32, built %s in %d minutes on %d cores\n' \
  "$host_version" "$(date -u -d "@$finished" +%FT%TZ)" $(((finished - started + 30) / 60)) "$(nproc)" >"$stamp.new"
mv "$stamp.new" "$stamp"
trap - ERR
say "$(cat "$stamp")"
report_ready
