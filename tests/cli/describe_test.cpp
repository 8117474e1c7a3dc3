// restart-tool describe and the --description option that check, perturb
// and drift share, run as a user runs them.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/tool_folder_test.h"

namespace restart::cli {
namespace {

// The tests use the Tool, WriteText and ScopedEnvironment helpers that come with the fixture's
// base.
class DescribeTest : public ToolFolderTest {};

// A description that sets units and ten depths for the soilw group, and for snoww a long_name
// holding a comma and quoted words plus a valid_max of 500. The expected rows below show the
// group's keys reaching soilw1 to soilw10.
constexpr std::string_view kOwnDescription =
    "[groups.soilw]\n"
    "units = \"kg m-2\"\n"
    "depths = [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.25]\n"
    "[variables.snoww]\n"
    "long_name = \"snow, \\\"water\\\"\"\n"
    "valid_max = 500\n";

// The first data lines of each table format: header, soilw1, then one
// line of each sort further down.
TEST_F(DescribeTest, TablesCarryWhatTheNamesAndTheFileTell) {
  WriteText("own.toml", kOwnDescription);
  const Outcome csv = Tool({"describe", "--description", "own.toml", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // Seventeen columns. soilw1 takes the group's units and the first depth, 0.1, and its valid_min
  // of 0 comes from the variable being unable to go negative, not from the file.
  EXPECT_TRUE(csv.out.starts_with(
      "row,name,kind,place,group,layer,depth,zone_group,zone,counterpart,companion,"
      "non_negative,stock,long_name,units,valid_min,valid_max\n"
      "1,soilw1,water,soil,soilw,1,0.1,,,,,true,true,,kg m-2,0,\n"))
      << csv.out.substr(0, 400);
  // soilw10 takes the tenth depth, 1.25. The long_name of snoww is quoted, with its quotes doubled
  // as CSV requires. GWDpre has kind unknown and no bounds. Row 361 is the last one.
  for (const char* line : {
           "\n10,soilw10,water,soil,soilw,10,1.25,,,,,true,true,,kg m-2,0,\n",
           "\n11,snoww,water,snow,,,,,,,,true,true,\"snow, \"\"water\"\"\",,0,500\n",
           "\n14,leafc_storage,carbon,plant,,,,,,leafn_storage,storage,true,true,,,0,\n",
           "\n344,GWDpre,unknown,groundwater,,,,,,,,false,false,,,,\n",
           "\n361,dz_zoneCAPIL_unsat,thickness,zone,,,,dz,CAPIL_unsat,,,true,false,,,0,\n",
       }) {
    EXPECT_NE(csv.out.find(line), std::string::npos) << line;
  }
  // 362 line ends: the header plus one row for each of the 361 values.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 362);

  // No --description is given here, so no units appear. The yield row still shows its counterpart
  // yieldn.
  const Outcome tsv = Tool({"describe", "--format", "tsv"});
  EXPECT_NE(tsv.out.find("\n19\tyield\tcarbon\tplant\t\t\t\t\t\tyieldn\t\ttrue\ttrue\t\t\t0\t\n"),
            std::string::npos);

  const Outcome json = Tool({"describe", "--description", "own.toml", "--format", "json"});
  // In JSON, empty cells become null, and numbers and booleans are written bare.
  EXPECT_TRUE(json.out.starts_with(
      "[\n  {\"row\": 1, \"name\": \"soilw1\", \"kind\": \"water\", \"place\": \"soil\", "
      "\"group\": \"soilw\", \"layer\": 1, \"depth\": 0.1, \"zone_group\": null, \"zone\": null, "
      "\"counterpart\": null, \"companion\": null, \"non_negative\": true, \"stock\": true, "
      "\"long_name\": null, \"units\": \"kg m-2\", \"valid_min\": 0, \"valid_max\": null},\n"))
      << json.out.substr(0, 400);
}

TEST_F(DescribeTest, TextIsADescriptionFileThatReadsBack) {
  WriteText("own.toml", kOwnDescription);
  const Outcome text = Tool({"describe", "--description", "own.toml"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The text form puts derived facts in a comment line and comments out keys that are not set,
  // such as long_name, while the keys that are set stay live.
  EXPECT_NE(text.out.find("[groups.soilw]\n# water, soil; cannot be negative; soilw1 to soilw10\n"
                          "# long_name = \"\"\nunits = \"kg m-2\"\n"
                          "depths = [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.25]\n"),
            std::string::npos)
      << text.out.substr(0, 1500);
  // Round trip: the text output, read as a description, must give exactly the CSV that the
  // original file gave.
  WriteText("again.toml", text.out);
  const Outcome first = Tool({"describe", "--description", "own.toml", "--format", "csv"});
  const Outcome again = Tool({"describe", "--description", "again.toml", "--format", "csv"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
}

TEST_F(DescribeTest, TheEnvironmentNamesTheFileAndTheOptionWins) {
  WriteText("own.toml", kOwnDescription);
  WriteText("bad.toml", "[variables.snoww]\nunit = \"m\"\n");
  {
    ScopedEnvironment environment("RESTART_DESCRIPTION", "own.toml");
    // With no --description option, the file named by the variable is used.
    EXPECT_NE(Tool({"describe", "--format", "csv"}).out.find(",kg m-2,"), std::string::npos);
    // The option wins over the variable, so bad.toml is read and its misspelt key is refused with
    // status 2.
    const Outcome chosen = Tool({"describe", "--description", "bad.toml"});
    EXPECT_EQ(chosen.status, 2);
    EXPECT_EQ(chosen.err,
              "restart-tool: bad.toml:2: unknown key \"unit\" in [variables.snoww] (did you mean "
              "units?)\n");
  }
  {
    ScopedEnvironment environment("RESTART_DESCRIPTION", "missing.toml");
    const Outcome missing = Tool({"describe"});
    EXPECT_EQ(missing.status, 2);
    // When the file came from the variable, the message names RESTART_DESCRIPTION, and nothing is
    // written to standard output.
    EXPECT_EQ(missing.err, "restart-tool: missing.toml (RESTART_DESCRIPTION): File not found\n");
    EXPECT_EQ(missing.out, "");
  }
  {
    ScopedEnvironment environment("RESTART_DESCRIPTION", "");
    // An empty variable names no description, so describe succeeds.
    EXPECT_EQ(Tool({"describe"}).status, 0);  // empty: none
  }
  const Outcome missing = Tool({"describe", "--description", "missing.toml"});
  // A missing file named by the option is reported without the variable's name.
  EXPECT_EQ(missing.err, "restart-tool: missing.toml: File not found\n");
}

}  // namespace
}  // namespace restart::cli
