#include "restart/window/grid_layout.h"
#include "restart/record/record_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace restart {
namespace {

// The rows where the table changes group, and the odd names a reader of the
// model's documentation would get wrong.
TEST(VariableTable, NamesAtGroupBoundaries) {
  struct Case {
    int row;
    const char* name;
  };
  const Case cases[] = {
      {1, "soilw1"},        // first value, bytes 0 to 7
      {12, "canopyw"},      // last of the water group
      {13, "leafc"},        // first carbon pool
      {19, "yield"},        // not "yieldc"
      {20, "yieldc_storage"},
      {139, "cpool"},
      {146, "yieldn"},      // nitrogen counterpart of "yield"
      {213, "litr4n10"},    // last nitrogen litter entry
      {214, "litrc_above"}, // stands between litter and STDBn
      {215, "cwdc_above"},
      {216, "STDBn_leaf"},
      {361, "dz_zoneCAPIL_unsat"},  // last value, bytes 2880 to 2887
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(VariableNameOfRow(c.row), c.name);
  }
}

TEST(VariableTable, NamesAreDistinctAndNonEmpty) {
  std::set<std::string_view> seen;
  for (std::string_view name : kVariableNames) {
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(seen.insert(name).second) << "duplicate name " << name;
  }
  EXPECT_EQ(seen.size(), 361u);
}

TEST(RecordLayout, ValueAndRowMapping) {
  EXPECT_EQ(RowOfValue(0), 1);
  EXPECT_EQ(ValueOfRow(361), 360);
  EXPECT_EQ(kGridRowCount, 362);
  EXPECT_EQ(kRecordFileSize, 2888u);
}

}  // namespace
}  // namespace restart
