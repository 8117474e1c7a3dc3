// The ensemble's netCDF file read from bytes the core read (nc_open_mem).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "restart/files/ensemble_netcdf.h"
#include "restart/files/sys/netcdf_library.h"
#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"

namespace restart {
namespace {

using detail::Check;
using detail::Library;

// "soilw (the layers soilw1 to soilw10)" or "snoww".
std::string Described(const detail::NetcdfValueVariable& variable) {
  // A single variable gives its name alone; a group adds its first and last layer names, taken
  // from the first and last of its value indices.
  std::string text(variable.name);
  if (variable.value_indices.size() > 1) {
    text += " (the layers " + std::string(kVariableNames[variable.value_indices.front()]) +
            " to " + std::string(kVariableNames[variable.value_indices.back()]) + ")";
  }
  return text;
}

// The classic forms' header, read far enough to know where the data end:
// the library reads a file cut short without a word, handing back whatever
// the missing bytes would be. (HDF5, under netCDF-4, checks this itself.)
class ClassicHeader {
 public:
  // Byte 3 is the version byte: 5 makes counts 8 bytes wide, and anything but 1 makes offsets 8
  // bytes wide. The caller passes only bytes that start with "CDF" and passed LooksLikeNetcdf, so
  // at least 4 bytes exist.
  explicit ClassicHeader(std::string_view bytes)
      : bytes_(bytes), wide_(bytes[3] == 5), wide_offsets_(bytes[3] != 1) {}

  // The end of the last variable's data, or none where the header cannot
  // be read (the library then says why).
  std::optional<std::uint64_t> DataEnd() {
    // The fields begin after the four bytes of magic and version. Resetting here makes repeated
    // calls start over.
    at_ = 4;
    std::uint64_t records = 0;
    std::vector<std::uint64_t> dims;
    if (!Count(records)) return std::nullopt;
    if (records == (wide_ ? ~std::uint64_t{0} : 0xFFFFFFFFu)) return std::nullopt;  // streaming
    std::uint64_t tag = 0;
    std::uint64_t count = 0;
    // The dimension list's tag is not checked: an absent list reads as tag and count zero, which
    // the loop handles.
    if (!Word(tag) || !Count(count)) return std::nullopt;
    for (std::uint64_t d = 0; d < count; ++d) {
      std::uint64_t length = 0;
      // A dimension of length 0 is the record dimension; its length is kept as 0 and tested below.
      if (!Name() || !Count(length)) return std::nullopt;
      dims.push_back(length);
    }
    if (!Attributes()) return std::nullopt;
    if (!Word(tag) || !Count(count)) return std::nullopt;
    struct Stored {
      std::uint64_t begin, size;  // size: one record's, for a record variable
      bool record;
    };
    std::vector<Stored> stored;
    std::uint64_t record_size = 0;
    for (std::uint64_t v = 0; v < count; ++v) {
      std::uint64_t rank = 0;
      // Ranks over 1024 are refused before looping, so a corrupt count cannot drive a long loop.
      if (!Name() || !Count(rank) || rank > 1024) return std::nullopt;
      std::uint64_t size = 1;
      bool record = false;
      for (std::uint64_t r = 0; r < rank; ++r) {
        std::uint64_t dim = 0;
        // A dimension id must index a dimension read above.
        if (!Count(dim) || dim >= dims.size()) return std::nullopt;
        // Only a first dimension of length 0 makes a record variable, whose size then counts one
        // record's elements.
        if (r == 0 && dims[dim] == 0) {
          record = true;
        } else if (dims[dim] != 0 && size > (std::uint64_t{1} << 62) / dims[dim]) {
          return std::nullopt;
        } else {
          size *= dims[dim];
        }
      }
      std::uint64_t type = 0;
      std::uint64_t vsize = 0;
      std::uint64_t begin = 0;
      // After the variable's attributes come its type, a size count, and its begin offset. The
      // size used below is worked out from dimensions and type instead.
      if (!Attributes() || !Word(type) || !Count(vsize) || !Offset(begin)) return std::nullopt;
      const std::uint64_t bytes = TypeSize(type);
      // An unknown type makes the header unreadable. The 2^60 cap keeps the multiply by at most 8
      // bytes within 64 bits.
      if (bytes == 0 || size > (std::uint64_t{1} << 60)) return std::nullopt;
      size *= bytes;
      stored.push_back({begin, size, record});
      // Each record variable adds its size rounded up to 4 bytes to one record's stride: 3 bytes
      // add 4.
      if (record) record_size += (size + 3) / 4 * 4;
    }
    std::size_t record_variables = 0;
    for (const Stored& variable : stored) record_variables += variable.record ? 1 : 0;
    // With exactly one record variable the stride is its unpadded size, so a 3-byte record
    // variable gives a stride of 3.
    if (record_variables == 1) {  // one record variable: records unpadded
      for (const Stored& variable : stored) {
        if (variable.record) record_size = variable.size;
      }
    }
    // Starting at the header's end means a file with no variables still needs its whole header.
    std::uint64_t end = at_;
    for (const Stored& variable : stored) {
      // For example, begin 100, size 8, 3 records and a stride of 16 give 100 + 8 + 2 × 16 = 140.
      std::uint64_t last = variable.begin + variable.size;
      if (variable.record) {
        // With no records, a record variable holds no data and sets no end.
        if (records == 0) continue;
        last += (records - 1) * record_size;
      }
      end = std::max(end, last);
    }
    return end;
  }

 private:
  // Returns 0 for any type not listed, which every caller takes as an unreadable header.
  static std::uint64_t TypeSize(std::uint64_t type) {
    switch (type) {
      case NC_BYTE: case NC_CHAR: case NC_UBYTE: return 1;
      case NC_SHORT: case NC_USHORT: return 2;
      case NC_INT: case NC_FLOAT: case NC_UINT: return 4;
      case NC_DOUBLE: case NC_INT64: case NC_UINT64: return 8;
      default: return 0;
    }
  }

  // Reads `width` bytes big-endian at the cursor and advances past them. It fails, leaving the
  // cursor alone, when fewer bytes remain.
  bool Big(int width, std::uint64_t& value) {
    if (bytes_.size() - at_ < static_cast<std::size_t>(width) || at_ > bytes_.size()) return false;
    value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(bytes_[at_++]);
    return true;
  }
  bool Word(std::uint64_t& value) { return Big(4, value); }
  bool Count(std::uint64_t& value) { return Big(wide_ ? 8 : 4, value); }
  bool Offset(std::uint64_t& value) { return Big(wide_offsets_ ? 8 : 4, value); }
  // Fields are padded to 4 bytes: skipping 5 moves 8. It fails when the rounding overflows or
  // would run past the end.
  bool Skip(std::uint64_t bytes) {
    const std::uint64_t padded = (bytes + 3) / 4 * 4;
    if (padded < bytes || padded > bytes_.size() - at_) return false;
    at_ += padded;
    return true;
  }
  // A name is its length count followed by its padded bytes.
  bool Name() {
    std::uint64_t length = 0;
    return Count(length) && Skip(length);
  }
  // Skips an attribute list: a tag and count, then for each attribute its name, type, value count
  // and padded values.
  bool Attributes() {
    std::uint64_t tag = 0;
    std::uint64_t count = 0;
    if (!Word(tag) || !Count(count)) return false;
    for (std::uint64_t a = 0; a < count; ++a) {
      std::uint64_t type = 0;
      std::uint64_t values = 0;
      if (!Name() || !Word(type) || !Count(values)) return false;
      const std::uint64_t size = TypeSize(type);
      // The 2^60 cap keeps values × size (at most 8) within 64 bits.
      if (size == 0 || values > (std::uint64_t{1} << 60) || !Skip(values * size)) return false;
    }
    return true;
  }

  std::string_view bytes_;
  bool wide_;          // CDF-5: counts of 8 bytes
  bool wide_offsets_;  // 64-bit offset and CDF-5: offsets of 8 bytes
  // Read position in bytes_, set by DataEnd and moved only by Big and Skip.
  std::size_t at_ = 0;
};

}  // namespace

// The bytes live in the member bytes_ for the object's whole life, and the library is opened over
// that buffer. The library is loaded before the signature check, so a missing library reports
// itself first.
NetcdfEnsemble::NetcdfEnsemble(std::string bytes) : bytes_(std::move(bytes)) {
  const sys::NetcdfLibrary& nc = Library();
  if (!LooksLikeNetcdf(bytes_)) throw ENetcdfError("not a netCDF file");
  Check(nc.open_mem("ensemble.nc", NC_NOWRITE, bytes_.size(), bytes_.data(), &ncid_), "open");
  // Only the classic forms are checked for truncation. When the header cannot be read, the end is
  // none and the open's own result stands.
  if (bytes_.starts_with("CDF")) {
    const std::optional<std::uint64_t> end = ClassicHeader(bytes_).DataEnd();
    if (end && *end > bytes_.size()) {
      // The constructor throws here, so no destructor will run; the file must be closed first.
      nc.close(ncid_);
      throw ENetcdfError("cut short: its variables need " + std::to_string(*end) +
                         " bytes, it holds " + std::to_string(bytes_.size()));
    }
  }
  // Any failure from here on closes the open file and rethrows, for the same reason.
  try {
    int file_dim = -1;
    // The "file" dimension is required, and its length becomes the member count size_.
    if (nc.inq_dimid(ncid_, "file", &file_dim) != NC_NOERR) {
      throw ENetcdfError("no dimension file (the members)");
    }
    Check(nc.inq_dimlen(ncid_, file_dim, &size_), "file dimension");

    int path_id = -1;
    // "path" is optional and used only when it is text over (file, something). Otherwise path_id_
    // keeps its value, and Path() returns empty when it is negative.
    if (nc.inq_varid(ncid_, "path", &path_id) == NC_NOERR) {
      nc_type type = NC_NAT;
      int ndims = 0;
      int dims[NC_MAX_VAR_DIMS] = {};
      Check(nc.inq_var(ncid_, path_id, nullptr, &type, &ndims, dims, nullptr), "path");
      if (type == NC_CHAR && ndims == 2 && dims[0] == file_dim) {
        path_id_ = path_id;
        Check(nc.inq_dimlen(ncid_, dims[1], &path_length_), "path_length dimension");
      }
    }

    // Every value variable must exist, hold doubles, and lie over (file) or, for a group, over
    // (file, layer) with kGroupSize layers. variables_ keeps the order of NetcdfValueVariables.
    for (const detail::NetcdfValueVariable& wanted : detail::NetcdfValueVariables()) {
      const std::string name(wanted.name);
      const bool group = wanted.value_indices.size() > 1;
      Variable variable{-1, wanted.value_indices};
      if (nc.inq_varid(ncid_, name.c_str(), &variable.id) != NC_NOERR) {
        throw ENetcdfError("no variable " + Described(wanted));
      }
      nc_type type = NC_NAT;
      int ndims = 0;
      int dims[NC_MAX_VAR_DIMS] = {};
      Check(nc.inq_var(ncid_, variable.id, nullptr, &type, &ndims, dims, nullptr), name);
      if (type != NC_DOUBLE) {
        throw ENetcdfError(name + " holds no doubles, so its values would not be exact");
      }
      bool shaped = ndims == (group ? 2 : 1) && dims[0] == file_dim;
      if (shaped && group) {
        std::size_t layers = 0;
        Check(nc.inq_dimlen(ncid_, dims[1], &layers), name);
        shaped = layers == static_cast<std::size_t>(kGroupSize);
      }
      if (!shaped) {
        throw ENetcdfError(name + " is not over " +
                           (group ? "(file, layer) with " + std::to_string(kGroupSize) + " layers"
                                  : std::string("(file)")));
      }
      variables_.push_back(std::move(variable));
    }
  } catch (...) {
    nc.close(ncid_);
    throw;
  }
}

// Closes through the library handle the constructor opened the file with.
NetcdfEnsemble::~NetcdfEnsemble() { sys::Netcdf().close(ncid_); }

// Reads one row of path_length_ characters and cuts it at the first NUL, since the writer pads
// rows with NULs. "run1.rst" in a 12-wide row comes back as 8 characters.
std::string NetcdfEnsemble::Path(std::size_t member) const {
  if (path_id_ < 0) return {};
  std::string path(path_length_, '\0');
  const std::size_t start[] = {member, 0};
  const std::size_t count[] = {1, path_length_};
  Check(sys::Netcdf().get_vara_text(ncid_, path_id_, start, count, path.data()), "path");
  path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
  return path;
}

// Reads each member's path in turn and returns the first exact match. The cost is one library read
// per member tried.
std::optional<std::size_t> NetcdfEnsemble::FindPath(std::string_view path) const {
  for (std::size_t m = 0; m < size_; ++m) {
    if (Path(m) == path) return m;
  }
  return std::nullopt;
}

// Reads each variable's row for `member` into `layers` and scatters it to the variable's value
// indices. `layers` is big enough because a group was checked to have kGroupSize layers. The
// variables together cover every index, so each value gets written.
std::vector<double> NetcdfEnsemble::Values(std::size_t member) const {
  const sys::NetcdfLibrary& nc = sys::Netcdf();
  std::vector<double> values(kValueCount);
  double layers[kGroupSize];
  for (const Variable& variable : variables_) {
    const std::size_t start[] = {member, 0};
    const std::size_t count[] = {1, variable.value_indices.size()};
    Check(nc.get_vara_double(ncid_, variable.id, start, count, layers), "values");
    for (std::size_t n = 0; n < variable.value_indices.size(); ++n) {
      values[static_cast<std::size_t>(variable.value_indices[n])] = layers[n];
    }
  }
  return values;
}

}  // namespace restart
