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
  NetcdfLibrary& library = loaded.library;
  std::string missing;
#define RESTART_NETCDF_BIND(member, function) Bind(handle, #function, library.member, missing);
  RESTART_NETCDF_FUNCTIONS(RESTART_NETCDF_BIND)
#undef RESTART_NETCDF_BIND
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
