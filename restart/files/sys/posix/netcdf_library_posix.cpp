#include <dlfcn.h>

#include <string>

#include "restart/base/failures.h"
#include "restart/files/sys/netcdf_library.h"

// The build names the library it found (restart/CMakeLists.txt); a build
// without CMake (pip's) loads Debian 12's.
#ifndef RESTART_NETCDF_SONAME
#define RESTART_NETCDF_SONAME "libnetcdf.so.19"
#endif
static_assert(sizeof(RESTART_NETCDF_SONAME) > 1, "an empty name would load the program itself");

namespace restart::sys {
namespace {

// Each function by its own name, with the type its declaration gives it.
template <typename Function>
void Bind(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) missing += missing.empty() ? name : std::string(", ") + name;
}

struct Loaded {
  NetcdfLibrary library{};
  std::string problem;  // empty once loaded
};

Loaded Load() {
  Loaded loaded;
  // Kept for the life of the process, as any linked library would be.
  void* handle = dlopen(RESTART_NETCDF_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    loaded.problem = reason != nullptr ? reason : "not found";
    return loaded;
  }
  NetcdfLibrary& l = loaded.library;
  std::string missing;
  Bind(handle, "nc_create_mem", l.create_mem, missing);
  Bind(handle, "nc_close_memio", l.close_memio, missing);
  Bind(handle, "nc_open_mem", l.open_mem, missing);
  Bind(handle, "nc_close", l.close, missing);
  Bind(handle, "nc_abort", l.abort, missing);
  Bind(handle, "nc_strerror", l.strerror, missing);
  Bind(handle, "nc_set_fill", l.set_fill, missing);
  Bind(handle, "nc__enddef", l.enddef, missing);
  Bind(handle, "nc_def_dim", l.def_dim, missing);
  Bind(handle, "nc_def_var", l.def_var, missing);
  Bind(handle, "nc_put_att_text", l.put_att_text, missing);
  Bind(handle, "nc_put_att_double", l.put_att_double, missing);
  Bind(handle, "nc_put_var_double", l.put_var_double, missing);
  Bind(handle, "nc_put_var_text", l.put_var_text, missing);
  Bind(handle, "nc_put_var_int", l.put_var_int, missing);
  Bind(handle, "nc_inq_dimid", l.inq_dimid, missing);
  Bind(handle, "nc_inq_dimlen", l.inq_dimlen, missing);
  Bind(handle, "nc_inq_varid", l.inq_varid, missing);
  Bind(handle, "nc_inq_var", l.inq_var, missing);
  Bind(handle, "nc_get_vara_double", l.get_vara_double, missing);
  Bind(handle, "nc_get_vara_text", l.get_vara_text, missing);
  if (!missing.empty()) loaded.problem = "it lacks " + missing;
  return loaded;
}

}  // namespace

const NetcdfLibrary& Netcdf() {
  static const Loaded loaded = Load();
  if (!loaded.problem.empty()) {
    throw Exception("netCDF-C (" RESTART_NETCDF_SONAME ") cannot be loaded: " + loaded.problem);
  }
  return loaded.library;
}

}  // namespace restart::sys
