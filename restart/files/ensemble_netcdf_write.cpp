// The ensemble's netCDF file made in memory (nc_create_mem), handed back as
// bytes for the replace to save.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "restart/files/ensemble_netcdf.h"
#include "restart/files/sys/netcdf_library.h"
#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"

namespace restart {
namespace {

using detail::Check;
using detail::Library;

// A file being made, given up (its memory freed) unless it is closed.
class MemoryFile {
 public:
  // Creates a 64-bit-offset file held in the library's memory. A failed create throws before id_
  // is set, so nothing is aborted.
  MemoryFile(const sys::NetcdfLibrary& nc, std::size_t initial_size) : nc_(nc) {
    Check(nc_.create_mem("ensemble.nc", NC_64BIT_OFFSET, initial_size, &id_), "create");
  }
  // Reached without Close, for instance when a Check throws while the file is built, this aborts
  // the file and its memory is given up.
  ~MemoryFile() {
    if (id_ >= 0) nc_.abort(id_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int Id() const { return id_; }

  // id_ is cleared before the status is checked, so a failed close is not followed by an abort in
  // the destructor. The library's buffer is copied into the string and then freed.
  std::string Close() {
    NC_memio memio{};
    const int status = nc_.close_memio(id_, &memio);
    id_ = -1;
    Check(status, "close");
    std::string bytes(static_cast<const char*>(memio.memory), memio.size);
    std::free(memio.memory);  // the library's to give, ours to free
    return bytes;
  }

 private:
  const sys::NetcdfLibrary& nc_;
  int id_ = -1;
};

void PutText(const sys::NetcdfLibrary& nc, int file, int variable, const char* name,
             std::string_view text) {
  Check(nc.put_att_text(file, variable, name, text.size(), text.data()), name);
}

void PutNumber(const sys::NetcdfLibrary& nc, int file, int variable, const char* name,
               nc_type type, double value) {
  Check(nc.put_att_double(file, variable, name, type, 1, &value), name);
}

// What every one of `indices` has alike under `field`, or nothing.
template <typename Field>
auto Agreed(const StateDescription& description, const std::vector<int>& indices, Field field)
    -> std::optional<std::decay_t<decltype(field(description.Variable(0)))>> {
  // `indices` must not be empty. The first index's field is compared against every index, and the
  // first disagreement gives nothing.
  const auto first = field(description.Variable(indices.front()));
  for (const int index : indices) {
    if (!(field(description.Variable(index)) == first)) return std::nullopt;
  }
  return first;
}

// The CF attributes of a value variable, where the description gives them.
void PutDescription(const sys::NetcdfLibrary& nc, int file, int variable,
                    const StateDescription& description, const std::vector<int>& indices) {
  // An attribute is written only when all the indices agree on it and it is set: nonempty text, or
  // a present number. valid_min and valid_max are optionals inside the agreement optional, hence
  // the double dereference. Layers with different units get no units attribute.
  const auto long_name =
      Agreed(description, indices, [](const VariableDescription& v) { return v.long_name; });
  if (long_name && !long_name->empty()) PutText(nc, file, variable, "long_name", *long_name);
  const auto units =
      Agreed(description, indices, [](const VariableDescription& v) { return v.units; });
  if (units && !units->empty()) PutText(nc, file, variable, "units", *units);
  const auto valid_min =
      Agreed(description, indices, [](const VariableDescription& v) { return v.valid_min; });
  if (valid_min && *valid_min) PutNumber(nc, file, variable, "valid_min", NC_DOUBLE, **valid_min);
  const auto valid_max =
      Agreed(description, indices, [](const VariableDescription& v) { return v.valid_max; });
  if (valid_max && *valid_max) PutNumber(nc, file, variable, "valid_max", NC_DOUBLE, **valid_max);
}

}  // namespace

// Defines the dimensions, variables and attributes, ends define mode, writes paths, layer numbers
// and values, and returns the bytes. states.values must hold members × kValueCount doubles.
std::string EncodeEnsembleNetcdf(const EnsembleStates& states,
                                 const StateDescription& description, std::string_view source) {
  const sys::NetcdfLibrary& nc = Library();
  const std::size_t members = states.paths.size();
  // A dimension of length 0 would be netCDF's unlimited one.
  if (members == 0) throw ENetcdfError("no member to write");
  // Whole words of path, so that no padding is left for the library to fill.
  std::size_t path_length = 4;
  // The width is at least 4 and is rounded up to a multiple of 4: a longest path of 9 gives 12,
  // and all-empty paths give 4.
  for (const std::string& path : states.paths) path_length = std::max(path_length, path.size());
  path_length = (path_length + 3) / 4 * 4;

  MemoryFile memory(nc, 0);
  const int file = memory.Id();
  // set_fill reports the previous fill mode here; it is not needed.
  int unused_fill = 0;
  // Every byte is written below: filling first would write it twice.
  Check(nc.set_fill(file, NC_NOFILL, &unused_fill), "fill mode");

  int file_dim = -1;
  int layer_dim = -1;
  int path_dim = -1;
  Check(nc.def_dim(file, "file", members, &file_dim), "file dimension");
  Check(nc.def_dim(file, "layer", kGroupSize, &layer_dim), "layer dimension");
  Check(nc.def_dim(file, "path_length", path_length, &path_dim), "path_length dimension");

  int path_var = -1;
  const int path_dims[] = {file_dim, path_dim};
  Check(nc.def_var(file, "path", NC_CHAR, 2, path_dims, &path_var), "path");
  PutText(nc, file, path_var, "long_name", "restart file");
  PutText(nc, file, path_var, "_Encoding", "utf-8");
  int layer_var = -1;
  Check(nc.def_var(file, "layer", NC_INT, 1, &layer_dim, &layer_var), "layer");
  PutText(nc, file, layer_var, "long_name", "layer, from the top");

  const std::span<const detail::NetcdfValueVariable> variables = detail::NetcdfValueVariables();
  std::vector<int> ids;
  for (const detail::NetcdfValueVariable& variable : variables) {
    const std::string name(variable.name);
    const bool group = variable.value_indices.size() > 1;
    const int dims[] = {file_dim, layer_dim};
    int id = -1;
    // A single value variable uses only dims[0], the file dimension.
    Check(nc.def_var(file, name.c_str(), NC_DOUBLE, group ? 2 : 1, dims, &id), name);
    // The path beside each value, as xarray and CF readers take it.
    PutText(nc, file, id, "coordinates", "path");
    PutDescription(nc, file, id, description, variable.value_indices);
    ids.push_back(id);
  }
  PutText(nc, file, NC_GLOBAL, "Conventions", "CF-1.8");
  PutText(nc, file, NC_GLOBAL, "title", "Restart states of an ensemble, one per file");
  PutText(nc, file, NC_GLOBAL, "source", source);
  PutNumber(nc, file, NC_GLOBAL, "restart_value_count", NC_INT, kValueCount);
  // No free space kept in the header, variables one after another.
  Check(nc.enddef(file, 0, 4, 0, 4), "end of definitions");

  // Rows are path_length wide and start as NULs. Each path is no longer than a row, so the copy
  // fits and the rest stays NUL, which the reader cuts at.
  std::string paths(members * path_length, '\0');
  for (std::size_t m = 0; m < members; ++m) {
    std::memcpy(paths.data() + m * path_length, states.paths[m].data(), states.paths[m].size());
  }
  Check(nc.put_var_text(file, path_var, paths.data()), "path");
  int layers[kGroupSize];
  // Layers are numbered 1 to kGroupSize.
  for (int n = 0; n < kGroupSize; ++n) layers[n] = n + 1;
  Check(nc.put_var_int(file, layer_var, layers), "layer");

  // Each column is laid out member by member, each member's layers together, matching (file,
  // layer). For 2 members and a group of 10 that is 20 doubles, with member 1 at positions 10 to
  // 19.
  std::vector<double> column;
  for (std::size_t v = 0; v < variables.size(); ++v) {
    const std::vector<int>& indices = variables[v].value_indices;
    column.resize(members * indices.size());
    double* out = column.data();
    for (std::size_t m = 0; m < members; ++m) {
      const double* record = states.values.data() + m * kValueCount;
      for (const int index : indices) *out++ = record[index];
    }
    Check(nc.put_var_double(file, ids[v], column.data()), variables[v].name);
  }
  // Only here is the file closed and its bytes taken. Any earlier throw leaves the abort in
  // MemoryFile's destructor.
  return memory.Close();
}

// Accepts the HDF5 signature used by netCDF-4, or "CDF" followed by version byte 1, 2 or 5.
// Neither check touches bytes that are not there.
bool LooksLikeNetcdf(std::string_view bytes) noexcept {
  static constexpr std::string_view kHdf5Signature("\x89HDF\r\n\x1a\n", 8);
  if (bytes.starts_with(kHdf5Signature)) return true;
  return bytes.size() >= 4 && bytes.starts_with("CDF") &&
         (bytes[3] == 1 || bytes[3] == 2 || bytes[3] == 5);
}

}  // namespace restart
