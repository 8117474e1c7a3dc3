#!/bin/bash
# The layers of scripts/windows-qt's cache, on a copy of this machine's
# qtbase for Windows and two stand-in modules made as Debian source packages
# (each a static library built against that Qt): adding the modules builds
# them over a copy of qtbase and leaves qtbase alone, a finished layer is
# used as it is, and modules whose sources cannot be had leave qtbase's
# prefix in use. Nothing is fetched.
#   library_cache_test.sh REPOSITORY WORK_FOLDER
set -euo pipefail

repo=$1
work=$2
windows_qt=$repo/scripts/windows-qt

layered=$("$windows_qt" --prefix)
base=${layered%-svg-charts-*}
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
for module in qt6-svg:qt6-svg-dev qt6-charts:qt6-charts-dev; do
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
check "it prints the layered prefix" '[ "$prefix" = "$cache/$(basename "$layered")" ]'
check "it builds no qtbase" '! grep -q "building Qt [0-9.]* for Windows" "$work/err"'
check "the layer holds both modules" '[ -f "$prefix/lib/libqt6_svg.a" ] && [ -f "$prefix/lib/libqt6_charts.a" ]'
check "the layer holds qtbase" '[ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] && [ -f "$prefix/lib/libQt6Core.a" ]'
check "the layer is stamped" '[ -f "$prefix/.restart-reader-stamp" ]'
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

if [ "$failures" -ne 0 ]; then
  cat "$work/err"
  exit 1
fi
# The copy of qtbase is large; only a failure's is kept, to be looked at.
rm -rf "$work"
echo "library cache layers: all checks passed"
