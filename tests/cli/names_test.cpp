#include "cli/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
}

}  // namespace
}  // namespace restart::cli
