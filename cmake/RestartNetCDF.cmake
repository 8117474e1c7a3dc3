# restart::netcdf: netCDF-C, for the classic, 64-bit-offset and CDF-5 formats,
# also written to and read from memory (netcdf_mem.h).
#
# - Linux: Debian's libnetcdf-dev. Its CMake package names HDF5, curl and
#   libxml2 for every program that links it; the shared library brings those
#   itself, so only it is named. It is linked "as needed": a program that
#   links the core but calls no netCDF function does not load it at start-up.
# - Cross build for Windows: the static library that scripts/windows-netcdf
#   builds, found through CMAKE_PREFIX_PATH, never the build machine's own.
# - Native Windows: a netCDF CMake package that find_package finds.
if(TARGET restart::netcdf)
  return()
endif()

if(UNIX AND NOT CMAKE_CROSSCOMPILING)
  find_path(RESTART_NETCDF_INCLUDE_DIR netcdf_mem.h REQUIRED
            DOC "netCDF-C's headers (libnetcdf-dev)")
  find_library(RESTART_NETCDF_LIBRARY netcdf REQUIRED DOC "netCDF-C (libnetcdf-dev)")
  add_library(restart::netcdf INTERFACE IMPORTED)
  target_include_directories(restart::netcdf INTERFACE ${RESTART_NETCDF_INCLUDE_DIR})
  if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang" OR CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(CMAKE_LINK_LIBRARY_USING_RESTART_AS_NEEDED
        "LINKER:--push-state,--as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
    set(CMAKE_LINK_LIBRARY_USING_RESTART_AS_NEEDED_SUPPORTED TRUE)
    target_link_libraries(restart::netcdf INTERFACE
      "$<LINK_LIBRARY:RESTART_AS_NEEDED,${RESTART_NETCDF_LIBRARY}>")
  else()
    target_link_libraries(restart::netcdf INTERFACE ${RESTART_NETCDF_LIBRARY})
  endif()
else()
  if(CMAKE_CROSSCOMPILING)
    find_package(netCDF 4.9 CONFIG REQUIRED NO_CMAKE_SYSTEM_PATH NO_SYSTEM_ENVIRONMENT_PATH
                 NO_CMAKE_PACKAGE_REGISTRY NO_CMAKE_SYSTEM_PACKAGE_REGISTRY)
  else()
    find_package(netCDF 4.9 CONFIG REQUIRED)
  endif()
  add_library(restart::netcdf INTERFACE IMPORTED)
  target_link_libraries(restart::netcdf INTERFACE netCDF::netcdf)
endif()
