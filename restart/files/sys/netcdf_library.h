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

struct NetcdfLibrary {
  decltype(&::nc_create_mem) create_mem;
  decltype(&::nc_close_memio) close_memio;
  decltype(&::nc_open_mem) open_mem;
  decltype(&::nc_close) close;
  decltype(&::nc_abort) abort;
  decltype(&::nc_strerror) strerror;
  decltype(&::nc_set_fill) set_fill;
  decltype(&::nc__enddef) enddef;
  decltype(&::nc_def_dim) def_dim;
  decltype(&::nc_def_var) def_var;
  decltype(&::nc_put_att_text) put_att_text;
  decltype(&::nc_put_att_double) put_att_double;
  decltype(&::nc_put_var_double) put_var_double;
  decltype(&::nc_put_var_text) put_var_text;
  decltype(&::nc_put_var_int) put_var_int;
  decltype(&::nc_inq_dimid) inq_dimid;
  decltype(&::nc_inq_dimlen) inq_dimlen;
  decltype(&::nc_inq_varid) inq_varid;
  decltype(&::nc_inq_var) inq_var;
  decltype(&::nc_get_vara_double) get_vara_double;
  decltype(&::nc_get_vara_text) get_vara_text;
};

// The library, loaded at the first call. Raises Exception "netCDF-C
// (libnetcdf.so.19) cannot be loaded: ..." where it is not installed, or
// where this build has none.
const NetcdfLibrary& Netcdf();

}  // namespace restart::sys
