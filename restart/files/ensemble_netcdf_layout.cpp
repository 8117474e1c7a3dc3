// What the ensemble's netCDF writer and reader share: the value variables
// and the library's errors in the core's words.
#include <string>

#include "restart/files/ensemble_netcdf.h"
#include "restart/files/sys/netcdf_library.h"
#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"

namespace restart::detail {

// Builds the list once, on first call: each value index that belongs to no name group becomes its
// own variable under its own name. Each group becomes one variable under its stem, emitted when k
// reaches the group's first listed index. So a group {5,…,14} yields one entry at k == 5, and k 6
// to 14 add nothing. Every index ends up in exactly one entry.
std::span<const NetcdfValueVariable> NetcdfValueVariables() {
  static const std::vector<NetcdfValueVariable> variables = [] {
    std::vector<const NameGroup*> group_of(kValueCount, nullptr);
    for (const NameGroup& group : NameGroups()) {
      for (const int index : group.indices) group_of[static_cast<std::size_t>(index)] = &group;
    }
    std::vector<NetcdfValueVariable> list;
    for (int k = 0; k < kValueCount; ++k) {
      const NameGroup* group = group_of[static_cast<std::size_t>(k)];
      if (group == nullptr) {
        list.push_back({kVariableNames[static_cast<std::size_t>(k)], {k}});
      } else if (group->indices.front() == k) {
        list.push_back({group->stem, {group->indices.begin(), group->indices.end()}});
      }
    }
    return list;
  }();
  return variables;
}

// Loading failures come as a plain Exception; rethrowing them as ENetcdfError lets callers catch
// one type for everything netCDF.
const sys::NetcdfLibrary& Library() {
  try {
    return sys::Netcdf();
  } catch (const Exception& failure) {
    throw ENetcdfError(failure.Message());
  }
}

// Any status but NC_NOERR throws "netCDF: <what>: <library text>", using "error" where strerror
// gives null.
void Check(int status, std::string_view what) {
  if (status == NC_NOERR) return;
  const char* words = sys::Netcdf().strerror(status);
  throw ENetcdfError("netCDF: " + std::string(what) + ": " + (words != nullptr ? words : "error"));
}

}  // namespace restart::detail
