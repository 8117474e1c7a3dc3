/*
 * Applies lists of edits to vectors of doubles and checks each result bit for bit, so the sign of
 * a zero and a NaN's payload both count. Each ValueEdit gives a kind, the indices it touches and
 * an operand: kScale multiplies, kAdd adds and kAssign sets. Each edit sees the results of the
 * ones before it. ApplyEdits returns nothing when every result is kept. Otherwise it returns an
 * EditRefusal with the edit, the value's index, the value as it stood before that edit, and the
 * refused result.
 */
#include "restart/numerics/value_edits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace restart {
namespace {

// Comparing bit patterns lets EXPECT_EQ tell -0 from +0 and match NaNs by payload.
std::vector<std::uint64_t> BitsOf(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits;
  for (const double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
  return bits;
}

// Each changed value is one operation rounded to nearest, worked out by
// hand in binary; the edits apply in the order given.
TEST(ValueEdits, ExactResultsInTheOrderGiven) {
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<ValueEdit> edits;
    std::vector<std::uint64_t> expected;
  };
  // 1 + 2^-53 lies halfway between 1 and 1 + 2^-52 and ties to even, giving 1. 3 * 2^-54 is three
  // quarters of that step, so it rounds up. 2^-1070 is 16 times the smallest subnormal, which
  // gives bits 0x10.
  const Case cases[] = {
      {"0.1 * 3 is 0.30000000000000004", {0.1}, {{EditKind::kScale, {0}, 3}}, {0x3FD3333333333334}},
      {"0.1 + 0.2 is 0.30000000000000004", {0.1}, {{EditKind::kAdd, {0}, 0.2}}, {0x3FD3333333333334}},
      {"1 + 2^-53 ties to even: 1", {1}, {{EditKind::kAdd, {0}, 0x1p-53}}, {0x3FF0000000000000}},
      {"1 + 3 * 2^-54 rounds up", {1}, {{EditKind::kAdd, {0}, 0x3p-54}}, {0x3FF0000000000001}},
      {"812.25 * 0.9 is 731.025 rounded", {812.25}, {{EditKind::kScale, {0}, 0.9}}, {0x4086D83333333333}},
      {"-0 + 0 is +0", {-0.0}, {{EditKind::kAdd, {0}, 0}}, {0}},
      {"-0 * 2 stays -0", {-0.0}, {{EditKind::kScale, {0}, 2}}, {0x8000000000000000}},
      {"scaling by 0 zeroes, keeping signs", {5, -5}, {{EditKind::kScale, {0, 1}, 0}},
       {0, 0x8000000000000000}},
      {"only the values named change", {1, 2, 3}, {{EditKind::kScale, {0, 2}, 2}},
       {0x4000000000000000, 0x4000000000000000, 0x4018000000000000}},
      {"scale, then add: 1 * 2 + 1", {1},
       {{EditKind::kScale, {0}, 2}, {EditKind::kAdd, {0}, 1}}, {0x4008000000000000}},
      {"add, then scale: (1 + 1) * 2", {1},
       {{EditKind::kAdd, {0}, 1}, {EditKind::kScale, {0}, 2}}, {0x4010000000000000}},
      {"assign then scale", {7}, {{EditKind::kAssign, {0}, 0.5}, {EditKind::kScale, {0}, 3}},
       {0x3FF8000000000000}},
      {"a subnormal product is kept: 2^-1000 * 2^-70", {0x1p-1000}, {{EditKind::kScale, {0}, 0x1p-70}},
       {0x0000000000000010}},
      {"x + -x is an exact 0", {0.75}, {{EditKind::kAdd, {0}, -0.75}}, {0}},
      {"0 times a tiny factor stays 0", {0}, {{EditKind::kScale, {0}, 1e-300}}, {0}},
      {"a NaN is assigned bit for bit", {7},
       {{EditKind::kAssign, {0}, std::bit_cast<double>(std::uint64_t{0x7FF4000000000001})}},
       {0x7FF4000000000001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> values = c.values;
    // An empty optional means every result was kept.
    EXPECT_FALSE(ApplyEdits(values, c.edits));
    EXPECT_EQ(BitsOf(values), c.expected);
  }
}

// A result that is no finite number, or a value that a factor other than 0
// underflows to 0, is refused: the file would lose the value unsaid.
TEST(ValueEdits, AResultThatIsNoFiniteNumberOrUnderflowsIsRefused) {
  constexpr double kMax = std::numeric_limits<double>::max();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<ValueEdit> edits;
    EditRefusal refusal;
  };
  // In the later-edit case the first edit turns 1 into 2, and edit 1 then refuses 2 * kMax,
  // reporting value 2. -2^-1074 * 0.5 lies halfway between -2^-1074 and -0; it ties to even,
  // giving -0, which is refused as an underflow. A NaN touched by an edit is refused as well.
  const Case cases[] = {
      {"overflow to inf", {1, kMax}, {{EditKind::kScale, {0, 1}, 2}}, {0, 1, kMax, inf}},
      {"the sum overflows", {kMax}, {{EditKind::kAdd, {0}, kMax}}, {0, 0, kMax, inf}},
      {"a NaN stays NaN", {1, nan}, {{EditKind::kAdd, {1}, 1}}, {0, 1, nan, nan}},
      {"in a later edit", {1}, {{EditKind::kScale, {0}, 2}, {EditKind::kScale, {0}, kMax}},
       {1, 0, 2, inf}},
      {"1e-300 * 1e-300 underflows to 0", {1e-300}, {{EditKind::kScale, {0}, 1e-300}},
       {0, 0, 1e-300, 0}},
      {"half the smallest subnormal rounds to -0", {-0x1p-1074}, {{EditKind::kScale, {0}, 0.5}},
       {0, 0, -0x1p-1074, -0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> values = c.values;
    const std::optional<EditRefusal> refusal = ApplyEdits(values, c.edits);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->edit, c.refusal.edit);
    EXPECT_EQ(refusal->value_index, c.refusal.value_index);
    // Compared as bits so that the NaN and -0 cases can match.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(refusal->value), std::bit_cast<std::uint64_t>(c.refusal.value));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(refusal->result),
              std::bit_cast<std::uint64_t>(c.refusal.result));
  }
}

}  // namespace
}  // namespace restart
