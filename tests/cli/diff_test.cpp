/*
 * Checks the diff command's value comparison and its report. With no Tolerance, ValuesMatch
 * compares bit patterns, so the sign of zero and a NaN's payload count. With a Tolerance it
 * compares numbers: zeros are equal, any NaN equals any NaN, and equal infinities match.
 * DiffValues lists the indices that differ or are missing from the shorter side, and DiffCells and
 * DiffSummary turn that list into report text.
 */
#include "cli/diff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "restart/base/binary64.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Diff, ValuesMatch) {
  const double nan = binary64::FromBits(binary64::kDefaultNanBits);
  const double payload_nan = binary64::FromBits(0x7FF4000000000001);
  const std::optional<Tolerance> bitwise;
  // The cases below show the first field is the relative tolerance (1e-10 passes, 1e-8 fails) and
  // the second the absolute one (1e-13 passes near zero).
  const std::optional<Tolerance> loose = Tolerance{1e-9, 1e-12};
  struct Case {
    double a, b;
    std::optional<Tolerance> tolerance;
    bool match;
    const char* why;
  };
  // In the last case, 0.01 × 100 = 1 covers the gap of 1, while 0.01 × 99 = 0.99 would not. This
  // shows rtol scales by the larger magnitude.
  const Case cases[] = {
      {1.0, 1.0, bitwise, true, ""},
      {0.0, -0.0, bitwise, false, "bitwise: the sign of zero counts"},
      {0.0, -0.0, loose, true, "with a tolerance zeros are equal"},
      {nan, nan, bitwise, true, "same pattern"},
      {nan, payload_nan, bitwise, false, "payloads differ"},
      {nan, payload_nan, loose, true, "with a tolerance NaN equals NaN"},
      {nan, 1.0, loose, false, ""},
      {kInf, kInf, loose, true, "equal infinities, though inf - inf is NaN"},
      {kInf, -kInf, loose, false, ""},
      {kInf, 1e308, Tolerance{1, 0}, false, "the gap to infinity is never within a tolerance"},
      {1.0, std::nextafter(1.0, 2.0), bitwise, false, "one ulp"},
      {1.0, 1.0 + 1e-10, loose, true, "within rtol"},
      {1.0, 1.0 + 1e-8, loose, false, "beyond rtol"},
      {0.0, 1e-13, loose, true, "within atol near zero"},
      {0.0, 1e-11, loose, false, ""},
      {100.0, 101.0, Tolerance{0, 1}, true, "atol is inclusive"},
      {100.0, 99.0, Tolerance{0.01, 0}, true, "rtol of the larger magnitude"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SCOPED_TRACE(ExactText(c.a) + " vs " + ExactText(c.b));
    EXPECT_EQ(ValuesMatch(c.a, c.b, c.tolerance), c.match);
    // Every case must also hold with its arguments swapped.
    EXPECT_EQ(ValuesMatch(c.b, c.a, c.tolerance), c.match) << "symmetric";
  }
}

TEST(Diff, ReportsDifferencesAndMissingValues) {
  const std::vector<double> a = {1.0, 2.0, 3.0};
  const std::vector<double> b = {1.0, 2.5};
  const std::vector<Difference> differences = DiffValues(a, b, std::nullopt);
  ASSERT_EQ(differences.size(), 2u);
  // The cells are the 1-based row, the name, the two values and b - a, so 2.5 - 2 gives 0.5.
  EXPECT_EQ(DiffCells(differences[0]),
            (std::vector<std::string>{"2", "soilw2", "2", "2.5", "0.5"}));
  // Index 2 exists only in a, so the value from b and the difference are both "-".
  EXPECT_EQ(DiffCells(differences[1]), (std::vector<std::string>{"3", "soilw3", "3", "-", "-"}));
  // The first argument is the number of differences, the second the total number of values.
  EXPECT_EQ(DiffSummary(differences.size(), 3), "2 of 3 values differ\n");
  EXPECT_EQ(DiffSummary(0, 361), "0 of 361 values differ\n");
}

}  // namespace
}  // namespace restart::cli
