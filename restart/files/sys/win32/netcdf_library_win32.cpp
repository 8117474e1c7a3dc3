#include "restart/base/failures.h"
#include "restart/files/sys/netcdf_library.h"

namespace restart::sys {

#ifdef RESTART_NETCDF_LINKED
const NetcdfLibrary& Netcdf() {
  static const NetcdfLibrary library = {
      &::nc_create_mem,     &::nc_close_memio,     &::nc_open_mem,     &::nc_close,
      &::nc_abort,          &::nc_strerror,        &::nc_set_fill,     &::nc__enddef,
      &::nc_def_dim,        &::nc_def_var,         &::nc_put_att_text, &::nc_put_att_double,
      &::nc_put_var_double, &::nc_put_var_text,    &::nc_put_var_int,  &::nc_inq_dimid,
      &::nc_inq_dimlen,     &::nc_inq_varid,       &::nc_inq_var,      &::nc_get_vara_double,
      &::nc_get_vara_text,
  };
  return library;
}
#else
const NetcdfLibrary& Netcdf() {
  throw Exception("netCDF-C (libnetcdf) cannot be loaded: this build has none");
}
#endif

}  // namespace restart::sys
