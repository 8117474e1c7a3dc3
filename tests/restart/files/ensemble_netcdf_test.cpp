/*
 * Tests the ensemble netCDF encoder and reader. Fixture builds three members' values, Encode turns
 * them into file bytes with a description, and NetcdfEnsemble parses the bytes back. The tests
 * compare every value bit for bit, tie the encoding to a golden file, and check that empty,
 * foreign or cut bytes are refused with ENetcdfError. LooksLikeNetcdf is checked on leading bytes
 * alone.
 */
#include "restart/files/ensemble_netcdf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "restart/record/description_file.h"
#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"

namespace restart {
namespace {

// RESTART_TEST_DATA is a macro naming the test data folder; the byte test fails when the golden
// file is not there.
const std::filesystem::path kGolden = std::filesystem::path(RESTART_TEST_DATA) / "ensemble.nc";

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Three members whose values a conversion on the way would change: NaN
// payloads (a signalling one), -0, subnormals, infinities, the extremes.
EnsembleStates Fixture() {
  EnsembleStates states;
  states.paths = {"runs/site1/end.rst", "runs/site2/end.rst", "runs/s\xC3\xA9te3/end.rst"};
  const std::uint64_t patterns[] = {0x7FF4000000000001, 0xFFF8000000000ABC, 0x8000000000000000,
                                    0x0000000000000001, 0x7FEFFFFFFFFFFFFF, 0xFFF0000000000000,
                                    0x3FB999999999999A};
  // values is flat: member m's value k sits at index m*kValueCount + k, the order in which the
  // read-back test indexes it.
  for (std::size_t m = 0; m < states.paths.size(); ++m) {
    for (int k = 0; k < kValueCount; ++k) {
      // Every third value takes a pattern, shifted by member so each member places them
      // differently; the rest are k*0.25 + m, so k=1 in member 2 gives 2.25.
      const std::uint64_t pattern = patterns[(k + m) % std::size(patterns)];
      states.values.push_back(k % 3 == 0 ? std::bit_cast<double>(pattern) : k * 0.25 + m);
    }
  }
  return states;
}

StateDescription FixtureDescription() {
  // A group entry and two variable entries, so the golden bytes also depend on described
  // attributes.
  return ParseDescription(
      "[groups.soilw]\nlong_name = \"soil water\"\nunits = \"kg m-2\"\nvalid_min = 0\n"
      "[variables.soilw3]\nunits = \"mm\"\n"
      "[variables.snoww]\nlong_name = \"snow water\"\nvalid_max = 1000\n",
      "fixture.toml");
}

std::string Encode(const EnsembleStates& states, const StateDescription& description) {
  return EncodeEnsembleNetcdf(states, description, "restart-tool tests");
}

TEST(EnsembleNetcdf, ReadsBackBitForBit) {
  const EnsembleStates states = Fixture();
  const NetcdfEnsemble back(Encode(states, BuiltInDescription()));
  ASSERT_EQ(back.Size(), 3u);
  for (std::size_t m = 0; m < back.Size(); ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(back.Path(m), states.paths[m]);
    const std::vector<double> values = back.Values(m);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kValueCount));
    for (int k = 0; k < kValueCount; ++k) {
      // Comparing bit patterns instead of doubles makes NaN payloads and -0 count: EXPECT_EQ on
      // the doubles would fail for every NaN and accept -0 as 0.
      EXPECT_EQ(Bits(values[k]), Bits(states.values[m * kValueCount + k])) << kVariableNames[k];
    }
  }
  EXPECT_EQ(back.FindPath("runs/site2/end.rst"), 1u);
  // FindPath matches whole paths only, so a prefix of a stored path gives nullopt.
  EXPECT_EQ(back.FindPath("runs/site2"), std::nullopt);
}

TEST(EnsembleNetcdf, TheSameStatesGiveTheSameBytesOnEverySystem) {
  const std::string bytes = Encode(Fixture(), FixtureDescription());
  EXPECT_TRUE(bytes.starts_with(std::string("CDF\x02", 4)));  // the 64-bit-offset form
  EXPECT_EQ(Encode(Fixture(), FixtureDescription()), bytes);
  std::ifstream in(kGolden, std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Setting RESTART_WRITE_GOLDEN to a path writes the fresh bytes there; the comparison below
  // still runs against the file in the test data folder.
  if (const char* out = std::getenv("RESTART_WRITE_GOLDEN")) {
    std::ofstream(out, std::ios::binary) << bytes;  // to make the file anew, on purpose
  }
  ASSERT_FALSE(golden.empty()) << kGolden << " is missing";
  EXPECT_TRUE(bytes == golden) << "the bytes differ from " << kGolden << " (" << bytes.size()
                               << " bytes, the file " << golden.size() << ")";
}

TEST(EnsembleNetcdf, BytesThatAreNoEnsembleAreRefused) {
  const std::string whole = Encode(Fixture(), BuiltInDescription());
  struct Case {
    const char* why;
    std::string bytes;
    std::string message;  // the start of it
  };
  const Case cases[] = {
      {"a CSV", "name,value\nsoilw1,0.25\n", "not a netCDF file"},
      {"empty", "", "not a netCDF file"},
      {"the magic alone", std::string("CDF\x02", 4), "netCDF: open: "},
      {"the header cut", whole.substr(0, 200), "netCDF: open: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      NetcdfEnsemble ensemble(c.bytes);
      ADD_FAILURE() << "opened";
    } catch (const ENetcdfError& error) {
      EXPECT_TRUE(error.Message().starts_with(c.message)) << error.Message();
    }
  }
  // Cut in its values, the library would read it and make up the rest.
  for (const std::size_t cut : {std::size_t{8}, std::size_t{1}, std::size_t{3000}}) {
    SCOPED_TRACE(cut);
    try {
      NetcdfEnsemble ensemble(whole.substr(0, whole.size() - cut));
      ADD_FAILURE() << "opened";
    } catch (const ENetcdfError& error) {
      EXPECT_EQ(error.Message(), "cut short: its variables need " + std::to_string(whole.size()) +
                                     " bytes, it holds " + std::to_string(whole.size() - cut));
    }
  }
}

TEST(EnsembleNetcdf, NoMemberIsNoFile) {
  // States with no members must throw instead of producing a file.
  EXPECT_THROW(EncodeEnsembleNetcdf({}, BuiltInDescription(), "tests"), ENetcdfError);
}

TEST(EnsembleNetcdf, TellsNetcdfBytesByTheirStart) {
  EXPECT_TRUE(LooksLikeNetcdf(std::string("CDF\x01", 4)));
  EXPECT_TRUE(LooksLikeNetcdf(std::string("CDF\x05", 4)));
  EXPECT_TRUE(LooksLikeNetcdf(std::string("\x89HDF\r\n\x1a\n", 8)));
  // Version byte 3 after "CDF" is refused while 1 and 5 are accepted, the HDF signature counts
  // too, and three bytes alone are too short to tell.
  EXPECT_FALSE(LooksLikeNetcdf(std::string("CDF\x03", 4)));
  EXPECT_FALSE(LooksLikeNetcdf("CDF"));
  EXPECT_FALSE(LooksLikeNetcdf("name,value\n"));
}

}  // namespace
}  // namespace restart
