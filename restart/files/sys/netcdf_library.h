// netCDF-C as the core uses it: the functions that make a file in memory
// and read one from bytes, reached through one table.
//
// On Linux the library (Debian's libnetcdf, with HDF5, curl and some forty
// libraries behind it) is loaded when it is first needed, never at start-up:
// linked in, it would make every start of restart-tool some ten times
// slower, and scripts start it once per file. Windows builds link a static
// netCDF-C of their own and fill the table from it.
#pragma once

#include <netcdf.h>
#include <netcdf_mem.h>

namespace restart::sys {

// Every function the core calls, once: X(member, function) for each, the
// member of NetcdfLibrary named `member` holding `function`. Both systems
// fill the table from this list by name, so that two functions of one type
// (nc_close and nc_abort) cannot trade places.
#define RESTART_NETCDF_FUNCTIONS(X)      \
  X(create_mem, nc_create_mem)           \
  X(close_memio, nc_close_memio)         \
  X(open_mem, nc_open_mem)               \
  X(close, nc_close)                     \
  X(abort, nc_abort)                     \
  X(strerror, nc_strerror)               \
  X(set_fill, nc_set_fill)               \
  X(enddef, nc__enddef)                  \
  X(def_dim, nc_def_dim)                 \
  X(def_var, nc_def_var)                 \
  X(put_att_text, nc_put_att_text)       \
  X(put_att_double, nc_put_att_double)   \
  X(put_var_double, nc_put_var_double)   \
  X(put_var_text, nc_put_var_text)       \
  X(put_var_int, nc_put_var_int)         \
  X(inq_dimid, nc_inq_dimid)             \
  X(inq_dimlen, nc_inq_dimlen)           \
  X(inq_varid, nc_inq_varid)             \
  X(inq_var, nc_inq_var)                 \
  X(get_vara_double, nc_get_vara_double) \
  X(get_vara_text, nc_get_vara_text)

struct NetcdfLibrary {
#define RESTART_NETCDF_MEMBER(member, function) decltype(&::function) member;
  RESTART_NETCDF_FUNCTIONS(RESTART_NETCDF_MEMBER)
#undef RESTART_NETCDF_MEMBER
};

// The library, loaded at the first call. Raises Exception "netCDF-C
// (libnetcdf.so.19) cannot be loaded: ..." where it is not installed, or
// where this build has none.
const NetcdfLibrary& Netcdf();

}  // namespace restart::sys
