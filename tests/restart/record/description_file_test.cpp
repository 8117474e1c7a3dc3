/*
 * Tests ParseDescription, which reads a TOML description file and lays it over the built-in
 * description of the record's variables, and DescriptionFileText, which writes a description back
 * out as such a file. A [variables.X] table names one variable or a shell pattern over names, and
 * a [groups.X] table names a ten-layer group by its stem. Entries apply in file order, and each
 * key replaces only its own field. Every refusal throws EDescriptionError, whose message starts
 * with the file name and line.
 */
#include "restart/record/description_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace restart {
namespace {

// Looks a variable up by its exact name. An unknown name throws rather than returning a default.
const VariableDescription& Of(const StateDescription& description, std::string_view name) {
  return description.Variable(RequireValueIndex(name));
}

// Traced: soil1c1 takes its units from "soil?c*" and its long_name from the later exact entry.
// soilw10 gets 1.0 because the soilw group comes after "*". NH410 keeps the 2.5 from "*". snoww is
// in no group, so it has no depth.
TEST(DescriptionFileTest, EntriesApplyInFileOrderKeyByKey) {
  const StateDescription description = ParseDescription(R"(
[variables."soil?c*"]
units = "kgC m-2"
long_name = "soil carbon"

[variables.soil1c1]
long_name = "fast soil carbon, top layer"

[groups."*"]
depths = [0.05, 0.15, 0.3, 0.5, 0.75, 1, 1.3, 1.6, 2, 2.5]

[groups.soilw]
units = "kg m-2"
valid_max = 1e3
depths = [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1]
)",
                                                        "model.toml");
  EXPECT_EQ(Of(description, "soil1c1").long_name, "fast soil carbon, top layer");
  EXPECT_EQ(Of(description, "soil1c1").units, "kgC m-2");  // kept from the pattern
  EXPECT_EQ(Of(description, "soil4c10").long_name, "soil carbon");
  EXPECT_EQ(Of(description, "soilw3").units, "kg m-2");
  // 1e3 is read as 1000.0. valid_max replaces only the maximum, so the built-in minimum stays.
  EXPECT_EQ(Of(description, "soilw3").Maximum(), 1000.0);
  EXPECT_EQ(Of(description, "soilw3").Minimum(), 0.0);  // built in: cannot be negative
  EXPECT_TRUE(Of(description, "snoww").units.empty());
  EXPECT_EQ(description.Depth(RequireValueIndex("soilw3")), 0.3);
  EXPECT_EQ(description.Depth(RequireValueIndex("NH410")), 2.5);
  EXPECT_EQ(description.Depth(RequireValueIndex("soilw10")), 1.0);
  EXPECT_FALSE(description.Depth(RequireValueIndex("snoww")));
  // What the names tell stays as it is.
  EXPECT_EQ(Of(description, "soil1c1").kind, VariableKind::kCarbon);
}

// 9007199254740992 is 2^53, a TOML integer that a double holds exactly. It must come through as
// 0x1p53, not as a rounded neighbour.
TEST(DescriptionFileTest, NumbersAreReadExactly) {
  const StateDescription description = ParseDescription(
      "[variables.soilw1]\nvalid_min = 0.1\nvalid_max = 9007199254740992\n"
      "[variables.GWDpre]\nvalid_min = -2.5e-3\n",
      "exact.toml");
  // Compared as raw bits, so any rounding difference in reading the decimal shows as a different
  // pattern.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*Of(description, "soilw1").valid_min),
            0x3FB999999999999Au);
  EXPECT_EQ(*Of(description, "soilw1").valid_max, 0x1p53);
  // GWDpre has an unknown kind and no built-in minimum, so its Minimum here comes only from
  // valid_min.
  EXPECT_EQ(*Of(description, "GWDpre").Minimum(), -0.0025);
}

// cpool is a carbon stock, which gets a built-in minimum of 0. An explicit valid_min of -1
// replaces it.
TEST(DescriptionFileTest, AValidMinOverridesCannotBeNegative) {
  const StateDescription description =
      ParseDescription("[variables.cpool]\nvalid_min = -1\n", "own.toml");
  EXPECT_EQ(Of(description, "cpool").Minimum(), -1.0);
}

// One rejected input and the exact message it must produce.
struct BadFile {
  std::string_view text;
  std::string_view message;  // the whole message, line included
};

TEST(DescriptionFileTest, MistakesAreRefusedWithTheirLine) {
  const BadFile cases[] = {
      {"[variables.soilw1]\nunit = \"m\"\n",
       "bad.toml:2: unknown key \"unit\" in [variables.soilw1] (did you mean units?)"},
      {"[variables.soilw1]\ncolour = 3\n",
       "bad.toml:2: unknown key \"colour\" in [variables.soilw1] (known: long_name, units, "
       "valid_min, valid_max)"},
      {"title = \"x\"\n", "bad.toml:1: unknown key \"title\" (known: variables, groups)"},
      {"\n[variables.soilw11]\nunits = \"m\"\n",
       "bad.toml:2: unknown name \"soilw11\" (did you mean soilw1 or soilw10?)"},
      {"[variables.\"zz*\"]\nunits = \"m\"\n", "bad.toml:1: no name matches \"zz*\""},
      {"[groups.soilx]\ndepths = []\n",
       "bad.toml:1: unknown group \"soilx\" (did you mean soilw?); a group is named by its stem, "
       "such as soilw or soil1c"},
      {"[groups.soilw1]\nunits = \"m\"\n",
       "bad.toml:1: unknown group \"soilw1\" (did you mean soilw?); a group is named by its stem, "
       "such as soilw or soil1c"},
      {"[variables.soilw1]\nvalid_min = 2\nvalid_max = 1\n",
       "bad.toml:3: valid_min 2 is above valid_max 1"},
      {"[variables.\"soilw*\"]\nvalid_max = 1\n[variables.soilw2]\nvalid_min = 5\n",
       "bad.toml:4: soilw2: valid_min 5 is above valid_max 1 (set by an earlier entry)"},
      {"[groups.NH4]\ndepths = [0.1, 0.2, 0.3, 0.4, 0.5,\n  0.5, 0.7, 0.8, 0.9, 1.0]\n",
       "bad.toml:3: depths not increasing: layer 6 at 0.5 is not below layer 5 at 0.5"},
      {"[groups.NH4]\ndepths = [0.1, 0.2, 0.3]\n",
       "bad.toml:2: depths must be a list of 10 numbers, one per layer, such as [0.1, 0.2, ...]"},
      {"[groups.NH4]\ndepths = [-0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0]\n",
       "bad.toml:2: depths: layer 1 at -0.1 is above the surface (below 0)"},
      {"[variables.soilw1]\nvalid_max = nan\n",
       "bad.toml:2: valid_max must be a finite number, not nan"},
      {"[variables.soilw1]\nvalid_max = \"1\"\n", "bad.toml:2: valid_max must be a number"},
      {"[variables.soilw1]\nunits = 1\n", "bad.toml:2: units must be a text in quotes"},
      {"[variables.soilw1]\nunits = \"m\\n\"\n", "bad.toml:2: units holds a control character"},
      {"[variables.soilw1]\nvalid_max = 9007199254740993\n",
       "bad.toml:2: valid_max 9007199254740993 has no exact double; write it as a decimal"},
      {"variables = 3\n",
       "bad.toml:1: [variables] must be a table of variables, such as [variables.snoww]"},
      {"[variables]\nsoilw1 = 3\n",
       "bad.toml:2: \"soilw1\" must be a table, such as [variables.soilw1]"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // Only EDescriptionError is caught here. Any other exception escapes, and gtest reports it as
    // a failure of the test.
    try {
      ParseDescription(c.text, "bad.toml");
      ADD_FAILURE() << "accepted";
    } catch (const EDescriptionError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

TEST(DescriptionFileTest, TomlThatDoesNotParseGivesItsLine) {
  try {
    ParseDescription("[variables.soilw1]\nunits = \"m\"\nunits = \"m\"\n", "twice.toml");
    ADD_FAILURE() << "accepted";
  } catch (const EDescriptionError& error) {
    EXPECT_EQ(error.Line(), 3u);
    EXPECT_TRUE(error.Message().starts_with("twice.toml:3: ")) << error.Message();
  }
}

// A file holding only a comment leaves every built-in value as it was.
TEST(DescriptionFileTest, AnEmptyFileIsTheBuiltInDescription) {
  const StateDescription description = ParseDescription("# nothing yet\n", "empty.toml");
  EXPECT_TRUE(Of(description, "soilw1").units.empty());
  EXPECT_EQ(Of(description, "soilw1").Minimum(), 0.0);
}

}  // namespace
}  // namespace restart

namespace restart {
namespace {

// Every field that a description file sets, compared.
void ExpectSameDescription(const StateDescription& a, const StateDescription& b) {
  // Walks every value index in both descriptions. A mismatch is traced by the variable's name.
  for (int k = 0; k < kValueCount; ++k) {
    const VariableDescription& x = a.Variable(k);
    const VariableDescription& y = b.Variable(k);
    SCOPED_TRACE(std::string(x.name));
    EXPECT_EQ(x.long_name, y.long_name);
    EXPECT_EQ(x.units, y.units);
    EXPECT_EQ(x.valid_min, y.valid_min);
    EXPECT_EQ(x.valid_max, y.valid_max);
    EXPECT_EQ(a.Depth(k), b.Depth(k));
  }
}

// Round trip: the written text must parse back to an equal description, first for the built-in one
// and then for one with quotes, a backslash, a non-ASCII letter, 1e300 and a negative minimum.
TEST(DescriptionFileTextTest, ReadsBackToTheSameDescription) {
  const StateDescription built_in = BuiltInDescription();
  ExpectSameDescription(ParseDescription(DescriptionFileText(built_in), "built-in"), built_in);

  const StateDescription own = ParseDescription(R"(
[groups."soil?c"]
units = "kgC m-2"
long_name = "soil \"carbon\" \\ pool"
depths = [0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 1e300]
[variables.soil1c3]
units = "gC m-2"
valid_max = 1e300
[variables.snoww]
long_name = "snow water, überall"
valid_min = -0.1
)",
                                                "own.toml");
  const std::string text = DescriptionFileText(own);
  ExpectSameDescription(ParseDescription(text, "again"), own);
  // A group's section holds a comment with kind, place, counterpart, sign rule and range, then the
  // escaped long_name. A field never set is written commented out.
  EXPECT_NE(text.find("[groups.soil1c]\n# carbon, soil; counterpart soil1n1; cannot be negative; "
                      "soil1c1 to soil1c10\n"
                      "long_name = \"soil \\\"carbon\\\" \\\\ pool\"\n"
                      "# units = \"\"\n"),
            std::string::npos)
      << text;
  // 1e300 is written back in the form 1e+300.
  EXPECT_NE(text.find("[variables.soil1c3]\nunits = \"gC m-2\"\nvalid_max = 1e+300\n"),
            std::string::npos);
  // A variable with nothing set still gets its header and a descriptive comment, which includes
  // its row.
  EXPECT_NE(text.find("[variables.leafc_storage]\n# row 14: carbon, plant, storage of leafc; "
                      "counterpart leafn_storage; cannot be negative\n"),
            std::string::npos);
}

}  // namespace
}  // namespace restart
