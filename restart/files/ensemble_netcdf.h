// An ensemble of restart states as one netCDF file, the form that the
// field's viewers, operator suites and xarray read; made in memory and read
// from bytes, so that saving it goes through the all-or-nothing replace and
// reading it through the core's bounded reads.
//
// The layout (netCDF's 64-bit-offset form, which every netCDF reader takes):
//   dimensions  file = the members, in order; layer = 10; path_length
//   path(file, path_length)  char: each member's path as given (UTF-8,
//                            padded with NULs; _Encoding "utf-8")
//   layer(layer)             int: 1 to 10, from the top
//   soilw(file, layer), soil1c(file, layer), ...
//                            double: each ten-layer group by its stem, layer
//                            n at index n - 1
//   snoww(file), cpool(file), ...
//                            double: every other variable by its name
// in record order (a group where its first layer is). Each value variable
// names path as its coordinate (coordinates "path") and has the CF
// attributes the state description gives: long_name, units, valid_min,
// valid_max (a group's where its ten layers agree). Global
// attributes: Conventions "CF-1.8", title, source (what wrote the file),
// and restart_value_count (361). The doubles are stored as they were read,
// NaN payloads and -0 included; no _FillValue is set, so a reader masks no
// value (netCDF4-python masks values outside valid_min/valid_max unless its
// auto-masking is off; xarray does not). The same states, description and
// source give the same bytes on every system.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restart/base/failures.h"
#include "restart/files/ensemble_states.h"
#include "restart/record/state_description.h"

namespace restart {

namespace sys {
struct NetcdfLibrary;
}

// A netCDF file that cannot be made or read, or that is not of this layout:
// "no variable soilw (the layers soilw1 to soilw10)", "netCDF: NetCDF:
// Unknown file format". Names no file: a caller adds the path.
class ENetcdfError : public Exception {
 public:
  using Exception::Exception;
};

// The largest netCDF file read or looked at: 1,000,000 members take 2.9 GB.
inline constexpr std::size_t kMaxNetcdfBytes = std::size_t{8} << 30;

// The netCDF file of `states`. `source` says what wrote it ("restart-tool
// 1.0.0"). Raises ENetcdfError for states of no member, and where the
// netCDF library cannot be loaded.
std::string EncodeEnsembleNetcdf(const EnsembleStates& states,
                                 const StateDescription& description, std::string_view source);

// True when `bytes` begin as a netCDF file does: "CDF" and a classic,
// 64-bit-offset or CDF-5 version byte, or HDF5's signature (netCDF-4).
bool LooksLikeNetcdf(std::string_view bytes) noexcept;

// A netCDF file of the layout above (also one that another program wrote
// with the same dimensions and variables, netCDF-4 included where the
// library reads it), read from its bytes.
class NetcdfEnsemble {
 public:
  // Opens the file that `bytes` hold. Raises ENetcdfError for bytes that
  // are no netCDF file, and for a file without the dimension file or
  // without any of the state's variables as doubles over it.
  explicit NetcdfEnsemble(std::string bytes);
  ~NetcdfEnsemble();
  NetcdfEnsemble(const NetcdfEnsemble&) = delete;
  NetcdfEnsemble& operator=(const NetcdfEnsemble&) = delete;

  // The members in the file dimension.
  std::size_t Size() const noexcept { return size_; }

  // Member `member`'s path (as stored, without the padding); empty when the
  // file has no path variable. Raises ENetcdfError.
  std::string Path(std::size_t member) const;

  // True when the file holds the members' paths as text (a file that
  // another program rewrote may hold them otherwise, or not at all).
  bool HasPaths() const noexcept { return path_id_ >= 0; }

  // The first member whose path is `path`, exactly; none when no member's is.
  std::optional<std::size_t> FindPath(std::string_view path) const;

  // Member `member`'s complete record, bit for bit as stored.
  // Precondition: member < Size(). Raises ENetcdfError.
  std::vector<double> Values(std::size_t member) const;

 private:
  struct Variable {
    int id = -1;
    std::vector<int> value_indices;  // one, or a group's ten
  };

  std::string bytes_;  // the file, which the library reads in place
  int ncid_ = -1;
  std::size_t size_ = 0;
  int path_id_ = -1;
  std::size_t path_length_ = 0;
  std::vector<Variable> variables_;
};

namespace detail {

// A value variable of the layout: a group by its stem, or one variable.
struct NetcdfValueVariable {
  std::string_view name;
  std::vector<int> value_indices;  // a group's ten, or one
};

// The value variables in record order.
std::span<const NetcdfValueVariable> NetcdfValueVariables();

// The library (files/sys/netcdf_library.h), or ENetcdfError where it cannot
// be loaded.
const sys::NetcdfLibrary& Library();

// Raises ENetcdfError "netCDF: <what>: <the library's words>" unless
// `status` is NC_NOERR. (The library's code for a given fault varies: a cut
// header can give EPERM's; messages say what was being done.)
void Check(int status, std::string_view what);

}  // namespace detail

}  // namespace restart
