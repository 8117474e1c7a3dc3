# Sourced by scripts/windows-qt, windows-netcdf and windows-qcustomplot: the
# per-machine cache of libraries built for x86_64-w64-mingw32 from Debian's
# own source packages, outside the clone, in
# ${RESTART_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/restart-reader}.
#
# Each library goes into <name>-<version>-mingw-static-<key>, whose key is a
# hash of everything its build depends on (source version, cross compiler,
# toolchain file, options); a finished copy holds .restart-reader-stamp and is
# used as it is. Builds take one lock on the cache, so that two at once (make
# test and make windows-package in two shells) never share a work folder.
#
# RESTART_DEB_SOURCES=<folder> holds Debian source packages (a .dsc and the
# files it lists) to use instead of fetching them with apt-get source.
#
# The caller sets `tool` (its name, for messages) before sourcing.

here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$here/cmake/mingw-w64.cmake
cache_root=${RESTART_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/restart-reader}
jobs=${JOBS:-$(nproc)}
log=/dev/null

fail() {
  echo "$tool: $*" >&2
  exit 1
}

# The version of an installed host package, or of the source package it was
# built from with "source".
host_version() {
  local format='${Version}'
  [ "${2:-}" = source ] && format='${source:Version}'
  local version
  version=$(dpkg-query -W -f="$format" "$1" 2>/dev/null || true)
  [ -n "$version" ] || fail "$1 is not installed (scripts/install-deps test)"
  echo "$version"
}

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || true)
[ -n "$multiarch" ] || fail "dpkg-architecture is missing (scripts/install-deps test)"
compiler=$(x86_64-w64-mingw32-g++-posix --version 2>/dev/null | head -n 1 || true)
[ -n "$compiler" ] || fail "x86_64-w64-mingw32-g++-posix is missing (scripts/install-deps test)"

# The first 12 hex digits of the SHA-256 of standard input.
cache_key() {
  sha256sum | cut -c1-12
}

# Holds the cache's lock until the script ends.
lock_cache() {
  mkdir -p "$cache_root"
  exec 9> "$cache_root/.lock"
  if ! flock -n 9; then
    echo "$tool: another build of a library for Windows is running; waiting for it" >&2
    flock 9
  fi
}

# With --prefix (`$2`), or when `$1` holds a finished build, prints `$1`
# and ends the script; otherwise takes the cache's lock, and ends the
# same way should another build have finished it meanwhile.
use_cached_or_lock() {
  if [ "${2:-}" = "--prefix" ] || [ -f "$1/.restart-reader-stamp" ]; then
    echo "$1"
    exit 0
  fi
  lock_cache
  if [ -f "$1/.restart-reader-stamp" ]; then
    echo "$1"
    exit 0
  fi
}

step() {
  echo "$tool: $*" >&2
  echo "== $*" >> "$log"
}

# apt-get source needs deb-src entries for the machine's own suites; Debian 12
# ships none. Mirrors each deb entry as deb-src, in a file of our own.
ensure_deb_src() {
  local sudo=
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if grep -rqsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null ||
    grep -rqsE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources 2>/dev/null; then
    return 0
  fi
  step "adding deb-src entries for the machine's Debian suites"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f" |
      $sudo tee "/etc/apt/sources.list.d/restart-reader-src-$(basename "$f")" > /dev/null
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n -e 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/restart-reader-src.list > /dev/null
  fi
  $sudo apt-get update -qq >> "$log" 2>&1
}

# Unpacks Debian's source package $1 at version $2 (Debian's patches applied)
# into the folder $3 and prints the source tree's path; fails, with apt's
# words on standard error, where the source cannot be had.
fetch_source() {
  local package=$1 version=$2 work=$3
  local upstream=${version#*:}
  upstream=${upstream%-*}
  upstream=${upstream%%+*}
  # A tree is whole once the fetch has ended; one a killed run left is
  # fetched again.
  local done_mark=$work/.$package-fetched
  if [ -f "$done_mark" ]; then
    find "$work" -maxdepth 1 -type d -name "$package-$upstream*" | head -n 1
    return 0
  fi
  mkdir -p "$work"
  find "$work" -maxdepth 1 -name "$package[-_]$upstream*" -exec rm -rf {} +
  local dsc=${RESTART_DEB_SOURCES:-}/${package}_${version#*:}.dsc
  if [ -n "${RESTART_DEB_SOURCES:-}" ] && [ -f "$dsc" ]; then
    step "unpacking Debian's $package $version source from $RESTART_DEB_SOURCES"
    # dpkg-source checks every file against the checksums the .dsc lists.
    (cd "$work" && dpkg-source -x "$dsc") >> "$log" 2>&1 || return 1
  else
    ensure_deb_src
    step "fetching Debian's $package $version source"
    local output status=0
    output=$(cd "$work" && apt-get source -q "$package=$version" 2>&1) || status=$?
    echo "$output" >> "$log"
    if [ "$status" -ne 0 ]; then
      echo "$output" | grep -E '^E:' | head -n 1 | sed "s/^/$tool: /" >&2
      return 1
    fi
  fi
  local found
  found=$(find "$work" -maxdepth 1 -type d -name "$package-$upstream*" | head -n 1)
  [ -n "$found" ] || return 1
  : > "$done_mark"
  echo "$found"
}

# Builds the CMake build folder $1; every line goes to the log, the terminal
# gets a line every 100 steps.
build_logged() {
  cmake --build "$1" --parallel "$jobs" 2>&1 | tee -a "$log" |
    awk -v tool="$tool" '/^\[[0-9]+\/[0-9]+\]/ { split(substr($1, 2), n, "/"); n[2] += 0;
         if (n[1] % 100 == 0 || n[1] == n[2]) { printf "%s: step %d of %d\n", tool, n[1], n[2] > "/dev/stderr" } }'
}

# Starts a build logged into $1, saying $2 on the terminal; with a third
# argument "append", what the log holds so far stays.
begin_build() {
  log=$1
  [ "${3:-}" = append ] || : > "$log"
  echo "$tool: $2" >&2
  echo "$tool: log in $log" >&2
  started=$(date +%s)
}

# Configures the source tree $2 in the build folder $3 (options after it),
# builds it and installs it into $4; $1 names it in messages.
build_and_install() {
  local name=$1 source_dir=$2 build=$3 prefix=$4
  shift 4
  step "configuring $name for x86_64-w64-mingw32"
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >> "$log" 2>&1 ||
    fail "configuring $name failed (log in $log)"
  step "building $name with $jobs jobs"
  build_logged "$build" || fail "building $name failed (log in $log)"
  step "installing $name into $prefix"
  cmake --install "$build" >> "$log" 2>&1 || fail "installing $name failed (log in $log)"
}

# Marks the finished copy $1 with the lines after $2 (what it was built
# from) and removes the work folder $2.
end_build() {
  local prefix=$1 work=$2
  shift 2
  printf '%s\n' "$@" > "$prefix/.restart-reader-stamp"
  rm -rf "$work"
  local seconds=$(( $(date +%s) - started ))
  step "done in $(( seconds / 60 )) min $(( seconds % 60 )) s"
}
