/*
 * Gives the netCDF function table. Linked builds fill it once from the library's own functions,
 * through the listed macro; other builds raise on every call.
 */
#include "restart/base/failures.h"
#include "restart/files/sys/netcdf_library.h"

namespace restart::sys {

#ifdef RESTART_NETCDF_LINKED
const NetcdfLibrary& Netcdf() {
  // Built on the first call only.
  static const NetcdfLibrary library = [] {
    NetcdfLibrary linked{};
#define RESTART_NETCDF_LINK(member, function) linked.member = &::function;
    RESTART_NETCDF_FUNCTIONS(RESTART_NETCDF_LINK)
#undef RESTART_NETCDF_LINK
    return linked;
  }();
  return library;
}
#else
const NetcdfLibrary& Netcdf() {
  throw Exception("netCDF-C (libnetcdf) cannot be loaded: this build has none");
}
#endif

}  // namespace restart::sys
