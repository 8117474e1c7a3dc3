#!/bin/bash
# The layers of scripts/windows-qt's cache, on a copy of this machine's
# qtbase for Windows and a stand-in Qt SVG made as a Debian source package (a
# static library built against that Qt): adding the module builds it over a
# copy of qtbase and leaves qtbase alone, a finished layer is used as it is,
# and a module whose source cannot be had leaves qtbase's prefix in use.
# Nothing is fetched.
#   library_cache_test.sh REPOSITORY WORK_FOLDER
set -euo pipefail

repo=$1
work=$2
windows_qt=$repo/scripts/windows-qt

# The prefix in use: qtbase's, or the layer's where Qt SVG could be had.
in_use=$("$windows_qt" --prefix)
base=${in_use%-svg-*}
if [ ! -f "$base/.restart-reader-stamp" ]; then
  echo "no qtbase for Windows in the cache yet (scripts/windows-qt builds it)"
  exit 77
fi

failures=0
check() {
  if ! eval "$2"; then
    echo "FAILED: $1"
    failures=$((failures + 1))
  fi
}

rm -rf "$work"
mkdir -p "$work/sources" "$work/broken"
# A module's stand-in: a static library of one function that uses QtCore.
for module in qt6-svg:qt6-svg-dev; do
  package=${module%%:*}
  version=$(dpkg-query -W -f='${source:Version}' "${module#*:}")
  name=${package//-/_}
  tree=$work/sources/$package-${version%-*}
  mkdir -p "$tree/debian"
  cat > "$tree/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project($name LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core)
file(WRITE \${CMAKE_BINARY_DIR}/$name.cpp "#include <QString>\nQString $name() { return QStringLiteral(\"$package\"); }\n")
add_library($name STATIC \${CMAKE_BINARY_DIR}/$name.cpp)
target_link_libraries($name PRIVATE Qt6::Core)
install(TARGETS $name ARCHIVE DESTINATION lib)
EOF
  printf '%s (%s) unstable; urgency=low\n\n  * Stand-in.\n\n -- Tests <tests@example.invalid>  Thu, 01 Jan 2026 00:00:00 +0000\n' \
    "$package" "$version" > "$tree/debian/changelog"
  printf 'Source: %s\nMaintainer: Tests <tests@example.invalid>\n\nPackage: %s\nArchitecture: any\nDescription: stand-in\n stand-in\n' \
    "$package" "$name" > "$tree/debian/control"
  (cd "$work/sources" && dpkg-source -b "$(basename "$tree")" > /dev/null 2>&1)
  # The same package with its tarball damaged: its checksum no longer holds.
  cp "$work/sources/${package}_$version".* "$work/broken/"
  echo damage >> "$work/broken/${package}_$version.tar.gz"
done

# Were qtbase built again, its fetch fails at once on this stand-in rather
# than download and build it.
qtbase_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
mkdir -p "$work/none"
for folder in sources broken none; do
  echo "no source" > "$work/$folder/qt6-base_${qtbase_version#*:}.dsc"
done

# The modules over a qtbase that is there already.
cache=$work/cache
mkdir -p "$cache"
cp -a "$base" "$cache/"
copied_base=$cache/$(basename "$base")
run() {
  RESTART_CACHE_DIR=$cache RESTART_DEB_SOURCES=$1 "$windows_qt" > "$work/out" 2> "$work/err"
}
check "the first run succeeds" 'run "$work/sources"'
prefix=$(tail -n 1 "$work/out")
check "it prints the layered prefix" '[[ "$prefix" =~ ^$copied_base-svg-[0-9a-f]{12}$ ]]'
check "it builds no qtbase" '! grep -q "building Qt [0-9.]* for Windows" "$work/err"'
check "the layer holds the module" '[ -f "$prefix/lib/libqt6_svg.a" ]'
check "the layer holds qtbase" '[ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] && [ -f "$prefix/lib/libQt6Core.a" ]'
check "the layer is stamped" '[ -f "$prefix/.restart-reader-stamp" ]'
check "--prefix names the layer" '[ "$(RESTART_CACHE_DIR=$cache "$windows_qt" --prefix)" = "$prefix" ]'
check "qtbase is left alone" '[ ! -e "$copied_base/lib/libqt6_svg.a" ] && [ -f "$copied_base/.restart-reader-stamp" ]'
check "no work folder is left" '[ -z "$(find "$cache" -maxdepth 1 -name "work-*")" ]'

# A finished layer is used as it is, even with the sources gone.
check "the second run succeeds" 'run "$work/none"'
check "it prints the same prefix" '[ "$(tail -n 1 "$work/out")" = "$prefix" ]'
check "it builds nothing" '[ ! -s "$work/err" ]'

# Sources that cannot be had: qtbase's prefix, and a word why.
rm -rf "$prefix" "$prefix.log"
check "a run without the sources succeeds" 'run "$work/broken"'
check "it prints qtbase's prefix" '[ "$(tail -n 1 "$work/out")" = "$copied_base" ]'
check "it says why" 'grep -q "cannot be had" "$work/err"'
check "it leaves no layer" '[ ! -e "$prefix" ]'
check "--prefix names qtbase" '[ "$(RESTART_CACHE_DIR=$cache "$windows_qt" --prefix)" = "$copied_base" ]'

# scripts/windows-qcustomplot over the copied qtbase, on a stand-in of
# Debian's qcustomplot: its CMakeLists makes a shared library that exports
# its classes, which the script makes a static one.
windows_qcustomplot=$repo/scripts/windows-qcustomplot
qcp_version=$(dpkg-query -W -f='${source:Version}' libqcustomplot-dev)
standin() {  # standin FOLDER LIBRARY-LINE
  local tree=$work/$1/qcustomplot-${qcp_version%-*}
  mkdir -p "$tree/debian"
  cat > "$tree/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(QCustomPlot LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core)
set(LIB_NAME QCustomPlotQt6)
add_definitions(-DQCUSTOMPLOT_COMPILE_LIBRARY)
file(WRITE \${CMAKE_BINARY_DIR}/qcustomplot.cpp "#include <QString>\nQString qcp() { return {}; }\n")
$2
target_link_libraries(\${LIB_NAME} PRIVATE Qt6::Core)
install(TARGETS \${LIB_NAME} ARCHIVE DESTINATION lib LIBRARY DESTINATION lib RUNTIME DESTINATION bin)
EOF
  printf 'qcustomplot (%s) unstable; urgency=low\n\n  * Stand-in.\n\n -- Tests <tests@example.invalid>  Thu, 01 Jan 2026 00:00:00 +0000\n' \
    "$qcp_version" > "$tree/debian/changelog"
  printf 'Source: qcustomplot\nMaintainer: Tests <tests@example.invalid>\n\nPackage: libqcustomplot-dev\nArchitecture: any\nDescription: stand-in\n stand-in\n' \
    > "$tree/debian/control"
  (cd "$work/$1" && dpkg-source -b "$(basename "$tree")" > /dev/null 2>&1)
}
standin qcp-sources 'add_library(${LIB_NAME} SHARED ${CMAKE_BINARY_DIR}/qcustomplot.cpp)'
standin qcp-changed 'add_library(${LIB_NAME} ${CMAKE_BINARY_DIR}/qcustomplot.cpp)'
qcp_run() {  # qcp_run SOURCES QT-PREFIX [--prefix]
  RESTART_CACHE_DIR=$cache RESTART_DEB_SOURCES=$work/$1 RESTART_WINDOWS_QT=$2 \
    "$windows_qcustomplot" ${3:-} > "$work/out" 2> "$work/err"
}
check "a source not as the script knows it is refused" '! qcp_run qcp-changed "$copied_base"'
check "it says why" 'grep -q "not the one this script edits" "$work/err"'
check "it leaves no build" '[ -z "$(find "$cache" -maxdepth 1 -name "qcustomplot-*" -type d)" ]'
rm -rf "$cache"/work-qcustomplot-*
check "QCustomPlot builds over qtbase" 'qcp_run qcp-sources "$copied_base"'
qcp=$(tail -n 1 "$work/out")
check "into its own prefix" '[[ "$qcp" =~ ^$cache/qcustomplot-2\.1\.0-mingw-static-[0-9a-f]{12}$ ]]'
check "as a static library" '[ -f "$qcp/lib/libQCustomPlotQt6.a" ] && [ -z "$(find "$qcp" -name "*.dll*")" ]'
check "stamped with the Qt it was built against" 'grep -qx "qt $(basename "$copied_base")" "$qcp/.restart-reader-stamp"'
check "a second run builds nothing" 'qcp_run none "$copied_base" && [ "$(tail -n 1 "$work/out")" = "$qcp" ] && [ ! -s "$work/err" ]'
check "another Qt, another key" 'qcp_run none "$copied_base-svg-000000000000" --prefix && [ "$(tail -n 1 "$work/out")" != "$qcp" ]'

if [ "$failures" -ne 0 ]; then
  cat "$work/err"
  exit 1
fi
# The copy of qtbase is large; only a failure's is kept, to be looked at.
rm -rf "$work"
echo "library cache layers: all checks passed"
