/*
 * Checks a pair of functions that turn a double into text that reads back to the same 64 bits, and
 * that parse that text. Each table case goes both ways: ExactText must give the expected text, and
 * ParseExactText must read it back to the case's bits. Other tests cover three more things:
 * BitsText's raw hex form, how the parser rounds longer decimals, and the kind of problem it
 * reports for texts it refuses. A seeded random run then checks the round trip over many bit
 * patterns.
 */
#include "restart/text/exact_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "restart/base/binary64.h"

namespace restart {
namespace {

using binary64::BitsOf;
using binary64::FromBits;
using binary64::kDefaultNanBits;

// Each value's exact text, and that the text reads back to the same bits.
TEST(ExactText, TextsReadBackToTheSameBits) {
  // The why note is only traced on failure, so an empty one is harmless.
  struct Case {
    std::uint64_t bits;
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {0x3FF0000000000000, "1", "no needless fraction"},
      {0xC004000000000000, "-2.5", ""},
      {0x3FB999999999999A, "0.1", "shortest, not 0.1000000000000000055..."},
      {0x3FD3333333333334, "0.30000000000000004", "needs all 17 digits"},
      {0x400921FB54442D18, "3.141592653589793", "pi: 16 digits, lost by the window's 15"},
      {0x0000000000000000, "0", ""},
      {0x8000000000000000, "-0", "the sign of zero is kept"},
      {0x0000000000000001, "5e-324", "smallest subnormal"},
      {0x000FFFFFFFFFFFFF, "2.225073858507201e-308", "largest subnormal"},
      {0x7FEFFFFFFFFFFFFF, "1.7976931348623157e+308", "largest finite, not inf"},
      {0x7FF0000000000000, "inf", ""},
      {0xFFF0000000000000, "-inf", ""},
      {0x7FF8000000000000, "nan", "the default quiet NaN"},
      {0xFFF8000000000000, "nan(0xFFF8000000000000)", "negative default NaN"},
      {0x7FF4000000000001, "nan(0x7FF4000000000001)", "signalling NaN with payload"},
      {0x7FF0000000000001, "nan(0x7FF0000000000001)", "smallest payload"},
  };
  // One table drives both directions, so the writer and the reader cannot drift apart without a
  // case failing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ExactText(FromBits(c.bits)), c.text);
    const ParsedValue parsed = ParseExactText(c.text);
    // ASSERT inside the loop ends the whole test, not just this case, because reading parsed.value
    // after a problem would compare meaningless bits.
    ASSERT_FALSE(parsed.problem);
    EXPECT_EQ(BitsOf(parsed.value), c.bits) << std::hex << BitsOf(parsed.value);
  }
}

// BitsText pads to sixteen digits, so zero gives sixteen zeros, and a NaN's sign bit shows as the
// leading F.
TEST(ExactText, BitsTextHasAllSixteenDigits) {
  EXPECT_EQ(BitsText(1.0), "3FF0000000000000");
  EXPECT_EQ(BitsText(0.0), "0000000000000000");
  EXPECT_EQ(BitsText(FromBits(0xFFF8000000000000)), "FFF8000000000000");
}

// Decimals beyond the shortest form are rounded to the nearest double.
TEST(ExactText, DecimalsRoundToNearest) {
  struct Case {
    const char* text;
    std::uint64_t bits;
  };
  // The two long texts around 1 differ only in their last digit: the exact halfway point rounds to
  // the even neighbour 1, and anything above it rounds up. "3e-324" still rounds to the smallest
  // subnormal, while "1e-400" in the next test is refused.
  const Case cases[] = {
      {"0.1000000000000000055511151231257827", 0x3FB999999999999A},
      {"1e-3", 0x3F50624DD2F1A9FC},
      {".5", 0x3FE0000000000000},
      {"5.", 0x4014000000000000},
      {"-0.0", 0x8000000000000000},
      {"1.00000000000000011102230246251565404236316680908203125", 0x3FF0000000000000},  // tie: even
      {"1.00000000000000011102230246251565404236316680908203126", 0x3FF0000000000001},  // above tie
      {"nan(0x7ff4000000000001)", 0x7FF4000000000001},  // hex digits of either case
      {"3e-324", 0x0000000000000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedValue parsed = ParseExactText(c.text);
    ASSERT_FALSE(parsed.problem);
    EXPECT_EQ(BitsOf(parsed.value), c.bits) << std::hex << BitsOf(parsed.value);
  }
}

TEST(ExactText, RefusesOtherTexts) {
  struct Case {
    const char* text;
    ParseProblem problem;
  };
  // Only texts whose value would become infinity or zero give kOutOfRange; every other malformed
  // spelling is kNotANumber. A NaN payload must be exactly sixteen hex digits, and those digits
  // must themselves form a NaN pattern.
  const Case cases[] = {
      {"", ParseProblem::kNotANumber},
      {" 1", ParseProblem::kNotANumber},
      {"1 ", ParseProblem::kNotANumber},
      {"+1", ParseProblem::kNotANumber},
      {"1,5", ParseProblem::kNotANumber},  // never the locale's comma
      {"0x1p3", ParseProblem::kNotANumber},
      {"Inf", ParseProblem::kNotANumber},
      {"infinity", ParseProblem::kNotANumber},
      {"NaN", ParseProblem::kNotANumber},
      {"-nan", ParseProblem::kNotANumber},
      {"nan()", ParseProblem::kNotANumber},
      {"nan(0x7FF400000000001)", ParseProblem::kNotANumber},    // 15 digits
      {"nan(0x3FF0000000000000)", ParseProblem::kNotANumber},   // the pattern of 1, not a NaN
      {"nan(0x7FF0000000000000)", ParseProblem::kNotANumber},   // infinity
      {"nan(0x7FF8000000000000", ParseProblem::kNotANumber},
      {"1e", ParseProblem::kNotANumber},
      {"-", ParseProblem::kNotANumber},
      {"1e400", ParseProblem::kOutOfRange},  // would become inf
      {"-1e400", ParseProblem::kOutOfRange},
      {"1e-400", ParseProblem::kOutOfRange},  // would become 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedValue parsed = ParseExactText(c.text);
    // The problem must be present before it is dereferenced on the next line.
    ASSERT_TRUE(parsed.problem);
    EXPECT_EQ(*parsed.problem, c.problem);
  }
}

// Random bit patterns, NaNs and subnormals included by drawing exponents at
// both ends often.
TEST(ExactText, RandomPatternsRoundTrip) {
  // The fixed seed repeats the same sequence on every run, so a failing text reappears.
  std::mt19937_64 random(20261216);
  for (int i = 0; i < 50000; ++i) {
    std::uint64_t bits = random();
    // Of every four draws, one gets all exponent bits set (infinity or NaN), one gets them cleared
    // (zero or subnormal), and two stay raw.
    if (i % 4 == 1) bits |= binary64::kExponentMask;                             // infinities and NaNs
    if (i % 4 == 2) bits &= binary64::kSignMask | binary64::kFractionMask;  // zeros and subnormals
    const std::string text = ExactText(FromBits(bits));
    const ParsedValue parsed = ParseExactText(text);
    ASSERT_FALSE(parsed.problem) << text;
    ASSERT_EQ(BitsOf(parsed.value), bits) << text;
  }
}

}  // namespace
}  // namespace restart
