// Runs the real restart-tool's netCDF export and import in a private
// folder: members written back byte for byte, the files left out, and what
// each refuses to read or replace.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "restart/record/record_layout.h"
#include "tests/cli/tool_folder_test.h"
#include "tests/support/real_looking_record.h"

namespace restart::cli {
namespace {

using restart::testing::RealLookingRecord;

// Each test writes its restart files with WriteMembers into the tool's folder and runs
// restart-tool through Tool, then checks the exit status, stderr and the bytes of the files left
// behind.
class NetcdfExportTest : public ToolFolderTest {
 protected:
  // Three members with NaN payloads, -0, a subnormal and infinities.
  void WriteMembers() {
    std::vector<double> values = RealLookingRecord();
    for (int m = 0; m < 3; ++m) {
      // Adding m gives each member its own NaN bit pattern, so any rewrite of NaN bits on the way
      // through netCDF fails the byte comparison.
      values[Index("soilw3")] = std::bit_cast<double>(std::uint64_t{0x7FF4000000000001} + m);
      // Member 1 holds -0.0, which compares equal to 0.0, so only the byte check would notice a
      // lost sign; members 0 and 2 hold the smallest subnormal, 5e-324.
      values[Index("snoww")] = m == 1 ? -0.0 : 5e-324;
      // Member 2 holds minus infinity; members 0 and 1 hold 0 and 1.5.
      values[Index("cpool")] = m == 2 ? -std::numeric_limits<double>::infinity() : 1.5 * m;
      Write("m" + std::to_string(m) + ".rst", values);
    }
  }
};

TEST_F(NetcdfExportTest, MembersComeBackByteForByte) {
  WriteMembers();
  Outcome run = Tool({"export", "m0.rst", "m1.rst", "m2.rst", "--format", "netcdf", "--output",
                      "ens.nc"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    const std::string member = "m" + std::to_string(m) + ".rst";
    // --file counts members from 1 in export order, so member m is number m + 1.
    run = Tool({"import", "ens.nc", "--file", std::to_string(m + 1), "--output", "back.rst"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Bytes("back.rst"), Bytes(member));
    // --path picks the same member by the path it was exported under.
    run = Tool({"import", "ens.nc", "--path", member, "--output", "by-path.rst"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Bytes("by-path.rst"), Bytes(member));
  }
  // Exported again, the same bytes, replacing the netCDF file of before.
  const std::vector<unsigned char> first = Bytes("ens.nc");
  // Replacing an existing netCDF output needs no --force, unlike the non-netCDF outputs refused in
  // ExportRefusals, and the rewrite yields identical bytes.
  run = Tool({"export", "m0.rst", "m1.rst", "m2.rst", "--format", "netcdf", "-o", "ens.nc"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Bytes("ens.nc"), first);
}

TEST_F(NetcdfExportTest, AFileThatFailsIsLeftOut) {
  WriteMembers();
  Write("short.rst", std::vector<double>(kValueCount - 1, 1.0));
  WriteText("list.txt", "m2.rst\nmissing.rst\n");
  Outcome run = Tool({"export", "m0.rst", "short.rst", "--files-from", "list.txt", "--format",
                      "netcdf", "--output", "ens.nc"});
  // Status 1 means some files failed but the rest were exported; stderr has one line per failure,
  // in the order the files were named, with list entries after the files given directly.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "restart-tool: short.rst: holds 360 values; expected exactly 361\n"
            "restart-tool: missing.rst: File not found\n");
  // The file dimension holds the two that were read, in order.
  run = Tool({"import", "ens.nc", "--file", "2", "--output", "second.rst"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Bytes("second.rst"), Bytes("m2.rst"));
  run = Tool({"import", "ens.nc", "--file", "3", "--output", "third.rst"});
  // Status 2 marks a usage error, here a member number past the count held.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: --file: 3 is not a member of ens.nc, which holds 2; see "
                     "restart-tool import --help\n");

  run = Tool({"export", "missing.rst", "--format", "netcdf", "--output", "none.nc"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: missing.rst: File not found\n"
                     "restart-tool: no restart file could be read; nothing written\n");
  // When no file could be read, the tool stops with status 2 and creates no output file at all.
  EXPECT_FALSE(std::filesystem::exists(Path("none.nc")));
}

TEST_F(NetcdfExportTest, ExportRefusals) {
  WriteMembers();
  WriteText("notes.txt", "my notes\n");
  const std::vector<unsigned char> member = Bytes("m1.rst");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // The first two outputs exist but are not netCDF, so they are refused without --force. The third
  // names an input and is refused even with --force. The last two lack an --output, or give csv
  // more than one file.
  const Case cases[] = {
      {{"export", "m0.rst", "m1.rst", "--format", "netcdf", "--output", "notes.txt"},
       "restart-tool: notes.txt: not a netCDF file, so not replaced; --force replaces it\n"},
      {{"export", "m0.rst", "--format", "netcdf", "--output", "m1.rst"},
       "restart-tool: m1.rst: not a netCDF file, so not replaced; --force replaces it\n"},
      {{"export", "m0.rst", "m1.rst", "--format", "netcdf", "--output", "m1.rst", "--force"},
       "restart-tool: --output: m1.rst is one of the restart files; see restart-tool export "
       "--help\n"},
      {{"export", "m0.rst", "--format", "netcdf"},
       "restart-tool: --format netcdf writes a file: --output OUT.nc; see restart-tool export "
       "--help\n"},
      {{"export", "m0.rst", "m1.rst"},
       "restart-tool: csv takes exactly one FILE (--format netcdf writes many); see restart-tool "
       "export --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const Outcome run = Tool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
  // None of the refusals touched the existing files.
  EXPECT_EQ(Slurp("notes.txt"), "my notes\n");
  EXPECT_EQ(Bytes("m1.rst"), member);
}

TEST_F(NetcdfExportTest, ImportRefusals) {
  WriteMembers();
  ASSERT_EQ(Tool({"export", "m0.rst", "m1.rst", "--format", "netcdf", "-o", "ens.nc"}).status, 0);
  const std::vector<unsigned char> nc = Bytes("ens.nc");
  // cut.nc drops the last 8 bytes, so its variables still need the full size while the file holds
  // 8 fewer, as the expected message below states.
  restart::testing::WriteBytes(Path("cut.nc"), {nc.begin(), nc.end() - 8});
  Write("target.rst", RealLookingRecord());
  const std::vector<unsigned char> target = Bytes("target.rst");
  WriteText("values.csv", "name,value\nsoilw1,0.25\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // An import from several members needs a choice. Numbers start at 1, so 0 is out of range.
  // --file and --path exclude each other, and a CSV input takes no member number.
  const Case cases[] = {
      {{"import", "ens.nc", "-o", "target.rst"},
       "restart-tool: ens.nc holds 2 members: choose one with --file N or --path PATH; see "
       "restart-tool import --help\n"},
      {{"import", "ens.nc", "--file", "0", "-o", "target.rst"},
       "restart-tool: --file: 0 is not a member of ens.nc, which holds 2; see restart-tool "
       "import --help\n"},
      {{"import", "ens.nc", "--path", "m9.rst", "-o", "target.rst"},
       "restart-tool: ens.nc: no member m9.rst\n"},
      {{"import", "ens.nc", "--file", "1", "--path", "m0.rst", "-o", "target.rst"},
       "restart-tool: --file and --path choose one member; see restart-tool import --help\n"},
      {{"import", "values.csv", "--file", "1", "-o", "target.rst"},
       "restart-tool: --file: values.csv is no netCDF file; see restart-tool import --help\n"},
      {{"import", "cut.nc", "--file", "1", "-o", "target.rst"},
       "restart-tool: cut.nc: cut short: its variables need " + std::to_string(nc.size()) +
           " bytes, it holds " + std::to_string(nc.size() - 8) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1] + " " + c.arguments[2]);
    const Outcome run = Tool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
  // No refused import wrote to target.rst.
  EXPECT_EQ(Bytes("target.rst"), target);
}

}  // namespace
}  // namespace restart::cli
