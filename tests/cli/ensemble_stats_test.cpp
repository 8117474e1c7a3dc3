// Runs the real restart-tool's stats and inflate on small ensembles in a
// private folder: figures against hand-worked ones, the mean and spread
// files, inflation's bytes, and what each refuses.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/text/exact_text.h"
#include "tests/cli/tool_folder_test.h"

namespace restart::cli {
namespace {

// A NaN for snoww's second member, which stats must leave out of that variable's figures.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

class EnsembleStatsTest : public ToolFolderTest {
 protected:
  // Member m (from 0) holds (k + 1) * (m + 1) as value k: every mean and
  // deviation is an integer.
  void WriteSteps(int members) {
    for (int m = 0; m < members; ++m) {
      std::vector<double> values(kValueCount);
      for (int k = 0; k < kValueCount; ++k) values[k] = (k + 1.0) * (m + 1);
      Write(Member(m), values);
    }
  }
  static std::string Member(int m) { return "m" + std::to_string(m) + ".rst"; }
};

// The line of `name` in a csv listing.
std::string LineOf(const std::string& csv, const std::string& name) {
  // The search looks for "\n" + name + ",", so the header and longer names such as soilw10 do not
  // match soilw1.
  const std::size_t at = csv.find("\n" + name + ",");
  // It returns a marker string rather than failing, so a failed EXPECT_EQ shows which name had no
  // line.
  if (at == std::string::npos) return "no line " + name;
  return csv.substr(at + 1, csv.find('\n', at + 1) - at - 1);
}

// The fields of a csv line that quotes none.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // Splits on every comma, which is why it is used only on lines with no quoted fields.
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

TEST_F(EnsembleStatsTest, FiguresOfAFixedEnsemble) {
  // soilw1: 0.25, 0.5, 0.75, 1: mean 0.625, squares 2 * (0.375^2 + 0.125^2)
  // = 0.3125 over 3. cpool: 1e16 + 3 ones; the exact mean 2500000000000000.75
  // rounds to 2500000000000001, a sum in double precision to 2.5e15.
  // snoww: a NaN member is left out. soilw: each member's layers summed.
  const double soilw1[] = {0.25, 0.5, 0.75, 1};
  const double cpool[] = {1e16, 1, 1, 1};
  const double snoww[] = {2, kNan, 4, 9};
  for (int m = 0; m < 4; ++m) {
    std::vector<double> values(kValueCount, 0.0);
    values[Index("soilw1")] = soilw1[m];
    // 0, 10, 20 and 30 give soilw10 a mean of 15 and a spread of sqrt(500 / 3). They also feed the
    // soilw group totals.
    values[Index("soilw10")] = 10.0 * m;
    values[Index("cpool")] = cpool[m];
    values[Index("snoww")] = snoww[m];
    Write(Member(m), values);
  }
  const Outcome run = Tool({"stats", "m0.rst", "m1.rst", "m2.rst", "m3.rst", "--format", "csv",
                            "--names", "soilw*,cpool,snoww", "--mean", "mean.rst", "--spread",
                            "spread.rst"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "name,count,mean,sd,min,min_member,max,max_member");
  EXPECT_EQ(LineOf(run.out, "soilw1"),
            "soilw1,4,0.625," + ExactText(std::sqrt(0.3125 / 3)) + ",0.25,m0.rst,1,m3.rst");
  const std::vector<std::string> cpool_fields = Fields(LineOf(run.out, "cpool"));
  ASSERT_EQ(cpool_fields.size(), 8u);
  EXPECT_EQ(cpool_fields[2], "2500000000000001");
  // The minimum, 1, is held by m1, m2 and m3, and the first of them is named.
  EXPECT_EQ(cpool_fields[5], "m1.rst");  // the first of the ones
  EXPECT_EQ(cpool_fields[6], "1e+16");
  // Squares about 5: 9 + 1 + 16 = 26, over 2.
  EXPECT_EQ(LineOf(run.out, "snoww"), "snoww,3,5," + ExactText(std::sqrt(13.0)) + ",2,m0.rst,9,m3.rst");
  // Totals 0.25, 10.5, 20.75, 31: mean 15.625; squares 2 * (15.375^2 +
  // 5.125^2) = 525.3125 over 3.
  EXPECT_EQ(LineOf(run.out, "soilw"), "soilw,4,15.625," + ExactText(std::sqrt(525.3125 / 3)) +
                                          ",0.25,m0.rst,31,m3.rst");
  // A variable that is zero in every member has sd 0, and both its minimum and maximum name the
  // first member, m0.
  EXPECT_EQ(LineOf(run.out, "soilw2"), "soilw2,4,0,0,0,m0.rst,0,m0.rst");
  EXPECT_EQ(run.out.find("\nsoil1c"), std::string::npos);

  const std::vector<double> mean = Values("mean.rst");
  ASSERT_EQ(mean.size(), static_cast<std::size_t>(kValueCount));
  EXPECT_EQ(mean[Index("soilw1")], 0.625);
  EXPECT_EQ(mean[Index("cpool")], 2500000000000001.0);
  EXPECT_EQ(mean[Index("snoww")], 5);
  EXPECT_EQ(mean[Index("soil1c1")], 0);  // every variable, listed or not
  const std::vector<double> spread = Values("spread.rst");
  ASSERT_EQ(spread.size(), static_cast<std::size_t>(kValueCount));
  EXPECT_EQ(spread[Index("soilw1")], std::sqrt(0.3125 / 3));
  EXPECT_EQ(spread[Index("soilw10")], std::sqrt(500.0 / 3));  // 0, 10, 20, 30
}

TEST_F(EnsembleStatsTest, FormatsNameTheMembers) {
  WriteSteps(3);
  // snoww is value 10, so m0 and the odd-named copy hold 11 and m1 holds 22. That gives a mean of
  // 16.5 and one squared deviation pair of 2 × 5.5² = 60.5 over 1, hence sqrt(60.5).
  Write("odd,name.rst", Values("m0.rst"));
  Outcome run = Tool({"stats", "odd,name.rst", "m1.rst", "--names", "snoww", "--format", "csv"});
  EXPECT_EQ(LineOf(run.out, "snoww"), "snoww,2,16.5," + ExactText(std::sqrt(60.5)) +
                                          ",11,\"odd,name.rst\",22,m1.rst");
  run = Tool({"stats", "m0.rst", "m1.rst", "--names", "snoww", "--format", "json"});
  EXPECT_EQ(run.out, "[\n  {\"name\": \"snoww\", \"count\": 2, \"mean\": 16.5, \"sd\": " +
                         ExactText(std::sqrt(60.5)) +
                         ", \"min\": 11, \"min_member\": \"m0.rst\", \"max\": 22, "
                         "\"max_member\": \"m1.rst\"}\n]\n");
  // With no --format, the output is an aligned text table.
  run = Tool({"stats", "m0.rst", "m1.rst", "--names", "snoww"});
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "name   count  mean  sd                  min  min_member  max  max_member");
}

TEST_F(EnsembleStatsTest, StatsFailures) {
  WriteSteps(2);
  Write("short.rst", std::vector<double>(kValueCount - 1, 1.0));
  // A member that cannot be read is left out of the listing...
  Outcome run = Tool({"stats", "m0.rst", "missing.rst", "m1.rst", "--names", "snoww",
                      "--format", "csv"});
  // Status 1: the listing is still made from the readable members, and the missing one is reported
  // on standard error.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(LineOf(run.out, "snoww").substr(0, 12), "snoww,2,16.5");
  EXPECT_EQ(run.err, "restart-tool: missing.rst: File not found\n");
  // ...and then no mean is written: it would not be the ensemble's.
  run = Tool({"stats", "m0.rst", "short.rst", "m1.rst", "--mean", "mean.rst"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("1 of 3 files could not be read; --mean and --spread not written"),
            std::string::npos) << run.err;
  // A short record makes the command fail with status 2, and the mean file is not created.
  EXPECT_FALSE(std::filesystem::exists(Path("mean.rst")));

  // m1's bytes are kept so that the end of the test can show no refused command wrote over a
  // member.
  const std::vector<unsigned char> member = Bytes("m1.rst");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"stats", "m0.rst", "m1.rst", "--mean", "./m1.rst"},
       "restart-tool: --mean: ./m1.rst is one of the members; see restart-tool stats --help\n"},
      {{"stats", "m0.rst", "m1.rst", "--names", "soilw11"},
       "restart-tool: --names: unknown name \"soilw11\" (did you mean soilw1 or soilw10?); see "
       "restart-tool stats --help\n"},
      {{"stats", "missing.rst"}, "restart-tool: missing.rst: File not found\n"
                                 "restart-tool: no member could be read\n"},
      // Every command over many files: one refusal, one list reading.
      {{"stats"}, "restart-tool: FILE or --files-from is required; see restart-tool stats --help\n"},
      {{"inflate", "--factor", "2"},
       "restart-tool: FILE or --files-from is required; see restart-tool inflate --help\n"},
      {{"export", "--format", "netcdf", "--output", "e.nc"},
       "restart-tool: FILE or --files-from is required; see restart-tool export --help\n"},
      {{"inflate", "m0.rst", "--files-from", "nothere.txt", "--factor", "2"},
       "restart-tool: nothere.txt: File not found\n"},
  };
  for (const Case& c : cases) {
    // The last argument is enough to tell the cases apart in a failure trace.
    SCOPED_TRACE(c.arguments.back());
    run = Tool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(Bytes("m1.rst"), member);
}

TEST_F(EnsembleStatsTest, InflateByOneLeavesEveryByte) {
  WriteSteps(3);
  std::vector<double> odd = Values("m2.rst");
  odd[Index("cpool")] = std::bit_cast<double>(std::uint64_t{0x7FF4000000000001});
  odd[Index("npool")] = -0.0;
  odd[Index("snoww")] = 1e-300;
  Write("m2.rst", odd);
  std::vector<std::vector<unsigned char>> before;
  for (int m = 0; m < 3; ++m) before.push_back(Bytes(Member(m)));
  // A factor of 1 must leave the bytes unchanged, including the NaN's payload, the sign of -0 and
  // the value 1e-300.
  const Outcome run = Tool({"inflate", "m0.rst", "m1.rst", "m2.rst", "--factor", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (int m = 0; m < 3; ++m) EXPECT_EQ(Bytes(Member(m)), before[m]) << m;
}

TEST_F(EnsembleStatsTest, InflateByTwoDoublesEachDeviation) {
  // With a factor of 2, m0 becomes 2(k + 1) - 2(k + 1) = 0, m1 stays at the mean 2(k + 1), and m2
  // becomes 4(k + 1).
  WriteSteps(3);  // mean 2 (k + 1): deviations -(k + 1), 0, k + 1
  std::vector<double> m1 = Values("m1.rst");
  const std::uint64_t payload = 0x7FF4000000000001;
  m1[Index("cpool")] = std::bit_cast<double>(payload);
  Write("m1.rst", m1);
  const Outcome run = Tool({"inflate", "m0.rst", "m1.rst", "m2.rst", "--factor", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<double> m0 = Values("m0.rst");
  const std::vector<double> m2 = Values("m2.rst");
  const std::vector<double> m1_after = Values("m1.rst");
  const int cpool = Index("cpool");
  // cpool's mean is that of m0 and m2 alone, 2 (k + 1) all the same; the
  // NaN keeps its payload.
  EXPECT_EQ(Bits(m1_after[cpool]), payload);
  for (int k = 0; k < kValueCount; ++k) {
    EXPECT_EQ(m0[k], 0) << k;
    // cpool in m1 is the NaN, checked by bits above, so the numeric check skips it.
    if (k != cpool) {
      EXPECT_EQ(m1_after[k], 2 * (k + 1.0)) << k;
    }
    EXPECT_EQ(m2[k], 4 * (k + 1.0)) << k;
  }
}

TEST_F(EnsembleStatsTest, InflateRefusesAPoolThatWouldBecomeNegative) {
  WriteSteps(3);
  const std::vector<unsigned char> m0 = Bytes("m0.rst");
  // Factor 3: m0 becomes 2 (k + 1) - 3 (k + 1) = -(k + 1).
  Outcome run = Tool({"inflate", "m0.rst", "m1.rst", "m2.rst", "--factor", "3"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: m0.rst: soilw1 would become -1, below 0: an amount of water "
                     "cannot be negative; not inflated\n");
  // m0 is refused and left byte for byte as it was.
  EXPECT_EQ(Bytes("m0.rst"), m0);
  EXPECT_EQ(Values("m2.rst")[0], 5);  // 2 + 3 * (3 - 2): the others go on

  // A valid_min of a description counts as the minimum.
  WriteSteps(3);
  WriteText("model.toml", "[variables.soilw1]\nvalid_min = 0.75\n");
  // For soilw1 the mean is 2 and m0's deviation is -1, so a factor of 1.5 gives 2 - 1.5 = 0.5,
  // below the description's 0.75.
  run = Tool({"inflate", "m0.rst", "m1.rst", "m2.rst", "--factor", "1.5", "--description",
              "model.toml"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: m0.rst: soilw1 would become 0.5, below valid_min 0.75; not "
                     "inflated\n");
}

TEST_F(EnsembleStatsTest, InflateChangesNoFileWhenAMemberCannotBeRead) {
  WriteSteps(2);
  const std::vector<unsigned char> m0 = Bytes("m0.rst");
  // One unreadable member stops all inflation before any file is touched.
  Outcome run = Tool({"inflate", "m0.rst", "missing.rst", "m1.rst", "--factor", "2"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: missing.rst: File not found\n"
                     "restart-tool: 1 of 3 members could not be read; no member inflated\n");
  EXPECT_EQ(Bytes("m0.rst"), m0);

  // Zero, a negative number, nan, inf and text are all refused with the same message.
  for (const char* factor : {"0", "-1", "nan", "inf", "two"}) {
    SCOPED_TRACE(factor);
    run = Tool({"inflate", "m0.rst", "m1.rst", "--factor", factor});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: --factor: \"" + std::string(factor) +
                           "\" is not a number > 0; see restart-tool inflate --help\n");
  }
  // A single member is refused, since inflation needs a spread around a mean, and m0 again stays
  // unchanged.
  run = Tool({"inflate", "m0.rst", "--factor", "2"});
  EXPECT_EQ(run.err,
            "restart-tool: an ensemble needs at least 2 members; see restart-tool inflate --help\n");
  EXPECT_EQ(Bytes("m0.rst"), m0);
}

}  // namespace
}  // namespace restart::cli
