#include "restart/record/variable_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restart/record/record_layout.h"

namespace restart {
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
  EXPECT_EQ(ValueIndicesOfNames(names), (std::vector<int>{0, 1, 9, 10}));
  struct Case {
    std::vector<std::string> names;
    std::string message;
    std::string name;  // the one refused, whole
    bool pattern;
  };
  const std::string long_name(1000, 'q');
  const Case refused[] = {
      {{"soilw11"}, "unknown name \"soilw11\" (did you mean soilw1 or soilw10?)", "soilw11", false},
      {{"soilw1", "nothing*"}, "no name matches \"nothing*\"", "nothing*", true},
      // The first one refused, even when a later one is refused too.
      {{"snow", "nothing*"}, "unknown name \"snow\" (did you mean snoww?)", "snow", false},
      // Quoted cut, kept whole for the caller.
      {{long_name}, "unknown name \"" + long_name.substr(0, 28) + "..." + long_name.substr(0, 29) + "\"",
       long_name, false},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name.substr(0, 40));
    try {
      ValueIndicesOfNames(c.names);
      ADD_FAILURE() << "no error";
    } catch (const EUnknownName& error) {
      EXPECT_EQ(error.Message(), c.message);
      EXPECT_EQ(error.Name(), c.name);
      EXPECT_EQ(error.IsPattern(), c.pattern);
    }
  }
  EXPECT_EQ(RequireValueIndex("dz_zoneCAPIL_unsat"), 360);
  EXPECT_THROW(RequireValueIndex("soilw*"), EUnknownName);  // a name, never expanded
}

// Every ten-element group, by the row of its first element in the table of
// names; each holds stem + "1" to stem + "10" in ten rows in a row.
TEST(Names, TenElementGroups) {
  struct Case {
    const char* stem;
    int first_row;
  };
  const Case expected[] = {
      {"soilw", 1},    {"cwdc", 39},    {"litr1c", 49},  {"litr2c", 59},  {"litr3c", 69},
      {"litr4c", 79},  {"soil1c", 99},  {"soil2c", 109}, {"soil3c", 119}, {"soil4c", 129},
      {"cwdn", 164},   {"litr1n", 174}, {"litr2n", 184}, {"litr3n", 194}, {"litr4n", 204},
      {"soil1n", 226}, {"soil2n", 236}, {"soil3n", 246}, {"soil4n", 256}, {"NH4", 268},
      {"NO3", 278},
  };
  const std::span<const NameGroup> groups = NameGroups();
  ASSERT_EQ(groups.size(), std::size(expected));
  for (std::size_t g = 0; g < groups.size(); ++g) {
    SCOPED_TRACE(expected[g].stem);
    EXPECT_EQ(groups[g].stem, expected[g].stem);
    for (int n = 0; n < kGroupSize; ++n) {
      EXPECT_EQ(groups[g].indices[n], expected[g].first_row - 1 + n);
      EXPECT_EQ(kVariableNames[groups[g].indices[n]], expected[g].stem + std::to_string(n + 1));
    }
    EXPECT_EQ(FindNameGroup(expected[g].stem), &groups[g]);
  }
  // Stems of no group: a name of its own, a group's element, a wrong case.
  for (const char* stem : {"snoww", "soilw1", "SOILW", "litr1", ""}) {
    EXPECT_EQ(FindNameGroup(stem), nullptr) << stem;
  }
}

}  // namespace
}  // namespace restart
