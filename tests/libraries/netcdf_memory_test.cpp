// netCDF files made and read in memory, as the core does before it saves
// the bytes through its own replace: every format the library was built
// for, doubles kept to the bit, and bytes that are no such file refused.

#include <netcdf.h>
#include <netcdf_mem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bit patterns a conversion on the way would change: payloads (a signalling
// one among them), the sign of zero, the extremes.
constexpr std::array<std::uint64_t, 7> kPatterns = {
    0x7FF4000000000001,  // signalling NaN with a payload
    0xFFF8000000000ABC,  // negative quiet NaN with a payload
    0x8000000000000000,  // -0.0
    0x0000000000000001,  // smallest denormal
    0x7FEFFFFFFFFFFFFF,  // largest finite
    0xFFF0000000000000,  // -inf
    0x3FB999999999999A,  // 0.1
};

std::vector<double> PatternValues() {
  std::vector<double> values(kPatterns.size());
  std::memcpy(values.data(), kPatterns.data(), sizeof(kPatterns));
  return values;
}

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The memory nc_close_memio hands over, freed as the library asks.
struct MemoryImage {
  std::unique_ptr<unsigned char, decltype(&std::free)> bytes{nullptr, &std::free};
  std::size_t size = 0;
};

#define NC_OK(call)                                          \
  do {                                                       \
    const int nc_status = (call);                            \
    ASSERT_EQ(nc_status, NC_NOERR) << nc_strerror(nc_status); \
  } while (false)

// A file of one double variable over a dimension of the values' length.
void WriteImage(int mode, const std::vector<double>& values, MemoryImage* image) {
  int ncid = -1;
  NC_OK(nc_create_mem("state.nc", mode, 0, &ncid));
  int dim = -1;
  int var = -1;
  NC_OK(nc_def_dim(ncid, "value", values.size(), &dim));
  NC_OK(nc_def_var(ncid, "state", NC_DOUBLE, 1, &dim, &var));
  NC_OK(nc_enddef(ncid));
  NC_OK(nc_put_var_double(ncid, var, values.data()));
  NC_memio memio{};
  NC_OK(nc_close_memio(ncid, &memio));
  image->bytes.reset(static_cast<unsigned char*>(memio.memory));
  image->size = memio.size;
}

struct Format {
  const char* name;
  int mode;
  int format;       // what nc_inq_format says of the file read back
  char version;     // the fourth byte of the file, after "CDF"
};

const Format kFormats[] = {
    {"classic", NC_CLOBBER, NC_FORMAT_CLASSIC, 1},
    {"64-bit offset", NC_64BIT_OFFSET, NC_FORMAT_64BIT_OFFSET, 2},
    {"CDF-5", NC_64BIT_DATA, NC_FORMAT_CDF5, 5},
};

TEST(NetcdfMemory, DoublesRoundTripToTheBitInEveryFormat) {
  const std::vector<double> values = PatternValues();
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    MemoryImage image;
    ASSERT_NO_FATAL_FAILURE(WriteImage(f.mode, values, &image));
    ASSERT_GE(image.size, 4u);
    EXPECT_EQ(std::memcmp(image.bytes.get(), "CDF", 3), 0);
    EXPECT_EQ(image.bytes.get()[3], f.version);

    int ncid = -1;
    NC_OK(nc_open_mem("state.nc", NC_NOWRITE, image.size, image.bytes.get(), &ncid));
    int format = -1;
    NC_OK(nc_inq_format(ncid, &format));
    EXPECT_EQ(format, f.format);
    int var = -1;
    NC_OK(nc_inq_varid(ncid, "state", &var));
    std::vector<double> back(values.size());
    NC_OK(nc_get_var_double(ncid, var, back.data()));
    NC_OK(nc_close(ncid));
    for (std::size_t i = 0; i < values.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Bits(back[i]), kPatterns[i]);
    }
  }
}

// A round trip alone would hide a build that took the wrong byte order for
// the machine: every reader expects the values big-endian, one after another.
TEST(NetcdfMemory, TheFileHoldsTheValuesBigEndian) {
  MemoryImage image;
  ASSERT_NO_FATAL_FAILURE(WriteImage(NC_64BIT_DATA, PatternValues(), &image));
  std::vector<unsigned char> expected;
  for (std::uint64_t bits : kPatterns) {
    for (int shift = 56; shift >= 0; shift -= 8) {
      expected.push_back(static_cast<unsigned char>(bits >> shift));
    }
  }
  const unsigned char* begin = image.bytes.get();
  const unsigned char* end = begin + image.size;
  EXPECT_NE(std::search(begin, end, expected.begin(), expected.end()), end);
}

// Bytes that are no netCDF file, or a file cut short, give an error at the
// open or at the read, never values (the sanitizers watch the reads). The
// library's code for it varies (a cut header gives EPERM's), so callers
// must not word their message by it.
TEST(NetcdfMemory, BytesThatAreNoCompleteFileGiveAnError) {
  MemoryImage image;
  ASSERT_NO_FATAL_FAILURE(WriteImage(NC_64BIT_DATA, PatternValues(), &image));
  const unsigned char* whole = image.bytes.get();

  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases = {
      {"text", {'n', 'a', 'm', 'e', ',', 'v', 'a', 'l', 'u', 'e', '\n'}},
      {"magic alone", {'C', 'D', 'F', 5}},
      {"header cut", std::vector<unsigned char>(whole, whole + 24)},
      {"last value cut", std::vector<unsigned char>(whole, whole + image.size - 1)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ncid = -1;
    int status = nc_open_mem("state.nc", NC_NOWRITE, c.bytes.size(), c.bytes.data(), &ncid);
    if (status == NC_NOERR) {
      int var = -1;
      ASSERT_EQ(nc_inq_varid(ncid, "state", &var), NC_NOERR);
      std::vector<double> back(kPatterns.size());
      status = nc_get_var_double(ncid, var, back.data());
      nc_close(ncid);
    }
    EXPECT_NE(status, NC_NOERR);
  }
}

}  // namespace
