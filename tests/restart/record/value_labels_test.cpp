#include "restart/record/value_labels.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace restart {
namespace {

TEST(ValueLabels, RowsBeyondTheRecordAreNumbered) {
  EXPECT_EQ(DisplayName(0), "soilw1");
  EXPECT_EQ(DisplayName(360), "dz_zoneCAPIL_unsat");
  EXPECT_EQ(DisplayName(361), "#362");
  EXPECT_EQ(DisplayName(999), "#1000");
  // A file of more values than an int counts.
  EXPECT_EQ(DisplayName(std::uintmax_t{1} << 32), "#4294967297");
  EXPECT_EQ(RowText(0), "1");
  EXPECT_EQ(ValueLabel(2), "soilw3 (row 3)");
  EXPECT_EQ(ValueLabel(361), "#362 (row 362)");
}

}  // namespace
}  // namespace restart
