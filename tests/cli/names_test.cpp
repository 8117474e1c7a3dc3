#include "cli/names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/tool_error.h"

namespace restart::cli {
namespace {

TEST(Names, LookUpIsExact) {
  EXPECT_EQ(ValueIndexOfName("soilw1"), 0);
  EXPECT_EQ(ValueIndexOfName("yield"), 18);
  EXPECT_EQ(ValueIndexOfName("dz_zoneCAPIL_unsat"), 360);
  EXPECT_FALSE(ValueIndexOfName("SOILW1"));  // case matters
  EXPECT_FALSE(ValueIndexOfName("soilw1 "));
  EXPECT_FALSE(ValueIndexOfName(""));
}

TEST(Names, SuggestsTheClosestNames) {
  struct Case {
    std::string typed;
    std::vector<std::string_view> suggested;
  };
  const Case cases[] = {
      {"soilw11", {"soilw1", "soilw10"}},     // one too many digits
      {"SOILW1", {"soilw1"}},                  // case only
      {"yieldc", {"yield", "yieldn"}},         // the odd one out of its group
      {"leafc_strage", {"leafc_storage"}},     // a letter dropped
      {"NH4content_zoneNORM_unsta", {"NH4content_zoneNORM_unsat"}},
      {"xyz", {}},                             // nothing close
      {"temperature", {}},
      {std::string(10'000'000, 'a'), {}},  // a whole 10 MB CSV line: no name is that long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 40));
    EXPECT_EQ(SuggestNames(c.typed), c.suggested);
  }
}

TEST(Names, UnknownNameMessage) {
  EXPECT_EQ(UnknownNameMessage("soilw11"), "unknown name \"soilw11\" (did you mean soilw1 or soilw10?)");
  EXPECT_EQ(UnknownNameMessage("xyz"), "unknown name \"xyz\"");
  // At most three, listed in table order.
  EXPECT_EQ(UnknownNameMessage("cwdc"),
            "unknown name \"cwdc\" (did you mean cwdc1, cwdc2 or cwdc3?)");
}

TEST(Names, RowsBeyondTheRecordAreNumbered) {
  EXPECT_EQ(DisplayName(0), "soilw1");
  EXPECT_EQ(DisplayName(360), "dz_zoneCAPIL_unsat");
  EXPECT_EQ(DisplayName(361), "#362");
  EXPECT_EQ(DisplayName(999), "#1000");
  // A file of more values than an int counts.
  EXPECT_EQ(DisplayName(std::uintmax_t{1} << 32), "#4294967297");
}

TEST(Names, ShellPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"soilw*", "soilw10", true},
      {"soilw*", "soilw", true},
      {"soilw*", "snoww", false},
      {"*", "", true},
      {"soilw?", "soilw1", true},
      {"soilw?", "soilw10", false},
      {"*c_storage", "leafc_storage", true},
      {"*c_storage", "leafc_storage_x", false},
      {"*o*o*", "frootc", true},  // the first star must give back what it took
      {"s*w*1", "soilw10", false},
      {"soilw[13]", "soilw3", true},
      {"soilw[13]", "soilw2", false},
      {"soilw[1-3]", "soilw2", true},
      {"soilw[!1-3]", "soilw2", false},
      {"soilw[^1-3]", "soilw4", true},
      {"[]x]", "]", true},            // "]" first in a set is a member
      {"soilw[1", "soilw[1", true},   // no "]": a plain "["
      {"soilw[1", "soilw1", false},
      {"\\*", "*", true},               // an escaped star is a star
      {"\\*", "x", false},
      {"SOILW1", "soilw1", false},    // case counts
      {"soilw1", "soilw1", true},
      // Bytes, not characters of any locale: no range reaches past "z".
      {"[a-z]", "\xC3", false},
      {"a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(MatchesNamePattern(c.pattern, c.name), c.match);
  }
}

TEST(Names, ChosenColumnsComeInFileOrderOnce) {
  const std::vector<std::string> names = {"snoww", "soilw1?", "soilw[12]", "soilw2"};
  EXPECT_EQ(ChosenValueIndices(names), (std::vector<int>{0, 1, 9, 10}));
  EXPECT_THROW(ChosenValueIndices(std::vector<std::string>{"soilw11"}), ToolError);
  try {
    ChosenValueIndices(std::vector<std::string>{"soilw1", "nothing*"});
    ADD_FAILURE() << "no error";
  } catch (const ToolError& error) {
    EXPECT_STREQ(error.what(), "no name matches \"nothing*\"");
  }
}

}  // namespace
}  // namespace restart::cli
