#include "restart/text/value_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "restart/base/binary64.h"
#include "restart/base/failures.h"
#include "restart/text/value_text_detail.h"
#include "tests/support/scoped_number_format.h"

namespace restart {
namespace {

using binary64::BitsOf;
using binary64::FromBits;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string Describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (bits %016llx)", value,
                static_cast<unsigned long long>(BitsOf(value)));
  return text;
}

// `text` with every "." turned into `separator`.
std::string WithSeparator(std::string text, char separator) {
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

// ---------------------------------------------------------------------------
// FormatValue

struct FormatCase {
  double value;
  const char* text;  // with "." as decimal separator
};

const FormatCase kFormatCases[] = {
    {0.0, "0"},
    {-0.0, "0"},  // never "-0"
    {1.0, "1"},
    {-2.5, "-2.5"},
    {0.1, "0.1"},
    {1234.5678, "1234.5678"},
    {1234567.0, "1234567"},
    {1e14, "100000000000000"},  // largest fixed exponent
    {999999999999999.0, "999999999999999"},
    {999999999999999.875, "1E15"},  // carries into the next exponent, then scientific
    {1e15, "1E15"},
    {1e16, "1E16"},
    {123456789012345678.0, "1.23456789012346E17"},
    {1e300, "1E300"},
    {0.0001, "0.0001"},
    {0.00001, "0.00001"},  // smallest fixed exponent
    {-0.00001, "-0.00001"},
    {9.999999999999999e-6, "0.00001"},  // carry lifts it out of scientific
    {0.000123456789, "0.000123456789"},
    {1e-6, "1E-6"},
    {1.5e-7, "1.5E-7"},
    {1.0 / 3.0, "0.333333333333333"},
    {2.0 / 3.0, "0.666666666666667"},
    {0x1.3333333333334p-2, "0.3"},  // 0.1 + 0.2
    {0x1.921fb54442d18p+1, "3.14159265358979"},  // pi
    // Exactly 2.3276282959980449938...: 17 digits give ...450, and the 16th
    // digit 5 then rounds up.
    {0x1.29efb9584724dp+1, "2.32762829599805"},
    {0x1p-1074, "4.94065645841247E-324"},  // smallest subnormal
    {0x1.fffffffffffffp+1023, "1.79769313486232E308"},
    {-0x1.fffffffffffffp+1023, "-1.79769313486232E308"},
    {kInfinity, "+Inf"},
    {-kInfinity, "-Inf"},
    {FromBits(0x7FF8000000000000), "Nan"},
    {FromBits(0xFFF8000000000000), "Nan"},  // sign set
    {FromBits(0x7FF0000000000001), "Nan"},  // signalling, lowest payload
    {FromBits(0xFFFFFFFFFFFFFFFF), "Nan"},
    // Longest texts.
    {-1.23456789012346e-308, "-1.23456789012346E-308"},
    {-0.0000123456789012345, "-0.0000123456789012345"},
};

class FormatValueTable : public ::testing::TestWithParam<char> {};

TEST_P(FormatValueTable, GivesTheTableText) {
  const char separator = GetParam();
  ScopedNumberFormat format(separator, separator == '.' ? ',' : '.');
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(Describe(c.value));
    EXPECT_EQ(FormatValue(c.value), WithSeparator(c.text, separator));
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, FormatValueTable, ::testing::Values('.', ','),
                         [](const auto& info) {
                           return std::string(info.param == '.' ? "Point" : "Comma");
                         });

// ---------------------------------------------------------------------------
// ParseValue

struct ParseCase {
  const char* text;
  std::optional<double> value;  // none: invalid
};

void ExpectParses(const ParseCase& c, std::string_view text) {
  if (!c.value) {
    try {
      const double value = ParseValue(text);
      ADD_FAILURE() << "no failure, gave " << Describe(value);
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message(), "\"" + std::string(text) + "\" is an invalid float");
    }
    return;
  }
  double value = 0;
  ASSERT_NO_THROW(value = ParseValue(text));
  EXPECT_EQ(BitsOf(value), BitsOf(*c.value)) << "gave " << Describe(value) << ", expected "
                                         << Describe(*c.value);
}

void ExpectParses(const ParseCase& c) {
  SCOPED_TRACE(std::string("text [") + c.text + "]");
  ExpectParses(c, c.text);
}

const ParseCase kPointCommaCases[] = {
    {"1.5", 1.5},
    {" 1.5 ", 1.5},
    {"000001.5000", 1.5},
    {"1.5E+3", 1500},
    {"1.5e3", 1500},
    {"-2.5e-3", -0.0025},
    {".5", 0.5},
    {"5.", 5},
    {"+7", 7},
    {"\t12\t", 12},
    {"\x01\x1F 12\n\r", 12},  // every code up to 32 is trimmed
    // No digit is required in any run.
    {".", 0.0},
    {"E5", 0.0},
    {"-.", -0.0},
    {"1E+", 1},
    {"1E-", 1},
    // Out of range.
    {"1e400", kInfinity},
    {"-1e400", -kInfinity},
    {"1e-400", 0.0},
    {"-1e-400", -0.0},
    {"1e99999999", kInfinity},
    {"0e999999", 0.0},
    {"1e433", kInfinity},   // beyond the last scale
    {"1e-468", 0.0},        // beyond the first scale and its fine steps
    {"-1E100000", -kInfinity},
    // Specials.
    {"Inf", kInfinity},
    {"+inf", kInfinity},
    {"-INF", -kInfinity},
    {"nan", FromBits(kTextNanBits)},
    {"-Nan", FromBits(kTextNanBits)},
    {"+nAN", FromBits(kTextNanBits)},
    // Invalid.
    {"Infinity", std::nullopt},
    {"In", std::nullopt},
    {"", std::nullopt},
    {" \t ", std::nullopt},
    {"1,5", std::nullopt},  // thousands separator
    {"1E", std::nullopt},
    {"e", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"- 5", std::nullopt},
    {"--5", std::nullopt},
    {"+-5", std::nullopt},
    {"1.2.3", std::nullopt},
    {"1e5.5", std::nullopt},
    {"1e+-5", std::nullopt},
    {"1Ex", std::nullopt},
    {"12abc", std::nullopt},
    {"0x10", std::nullopt},
    {"$10", std::nullopt},
    {"1 000", std::nullopt},
    {"1_0", std::nullopt},
    {"1.5 e3", std::nullopt},
    // Edges of the scaling.
    {"1.79769313486232E308", kInfinity},  // the largest value's text
    {"4.94065645841247E-324", 0x1p-1074},
    // The 64-bit scaling decides the last bit: one above the value nearest
    // to 4E126 (0x1.7a2ecc414a03fp+420, by exact comparison of 4E126 with
    // the midpoints around it).
    {"4.0E126", 0x1.7a2ecc414a040p+420},
    // Just above half the smallest subnormal: the 53-bit rounding lands on
    // exactly 2^-1075 first, and the second rounding takes the tie to zero.
    {"2.4703282292062328E-324", 0.0},
    {"2.47032822920624E-324", 0x1p-1074},
    {"1E-323", 0x1p-1073},  // 2.02 units of 2^-1074, rounded to 2
};

TEST(ParseValue, PointDecimalCommaThousands) {
  ScopedNumberFormat format('.', ',');
  for (const ParseCase& c : kPointCommaCases) ExpectParses(c);
}

// The other separator settings a locale gives, each with what it changes.
TEST(ParseValue, OtherSeparatorSettings) {
  struct Setting {
    char decimal;
    char thousands;
    const char* why;
    std::vector<ParseCase> cases;
  };
  const Setting settings[] = {
      {',', '.', "comma decimal, point thousands",
       {
           {"1,5", 1.5},
           {" 1,5e3 ", 1500},
           {"1.5", std::nullopt},
           {"1.000,5", std::nullopt},
           {"1.5e3", std::nullopt},
           {"1,5,3", std::nullopt},  // only the first comma becomes a point
           {",", 0.0},
           {"-12345678,25", -12345678.25},  // long enough to be read without a copy
           {"12345678,2,5", std::nullopt},
       }},
      {',', ' ', "comma decimal, blank thousands: blanks are screened before trimming",
       {
           {"1,5", 1.5},
           {"\t1,5\t", 1.5},  // tabs are not the separator, so they are trimmed
           {" 1,5 ", std::nullopt},
           {"Nan ", std::nullopt},
           {"1 000,5", std::nullopt},
       }},
      {',', ',', "one separator for both: no screening, the first is the point",
       {
           {"1,5", 1.5},
           {"1,000,5", std::nullopt},
       }},
      {' ', '\'', "blank decimal: the first blank becomes the point, so it is not trimmed",
       {
           {" 5", 0.5},
           {"1 5", 1.5},
           {"1 5 ", 1.5},  // the later blank is trimmed
           {"1 5 5", std::nullopt},
       }},
      {'-', ',', "dash decimal (from an em dash): the first '-' is the point, not a sign",
       {
           {"-5", 0.5},
           {"1-5", 1.5},
           {"-1-5", std::nullopt},
           {"1E-5", std::nullopt},
           {"1234567-5", 1234567.5},  // long enough to be read without a copy
       }},
  };
  for (const Setting& setting : settings) {
    SCOPED_TRACE(setting.why);
    ScopedNumberFormat format(setting.decimal, setting.thousands);
    for (const ParseCase& c : setting.cases) ExpectParses(c);
  }
}

// Texts that reach the same M and decimal exponent must give the same value;
// this checks the counting of significant digits and of the exponent.
TEST(ParseValue, SignificandRoundingAndExponentCounting) {
  ScopedNumberFormat format('.', ',');
  struct Pair {
    const char* text;
    const char* same_as;
  };
  const Pair pairs[] = {
      {"12345678901234567895", "1234567890123456790E1"},  // tie, M odd: up
      {"12345678901234567885", "1234567890123456788E1"},  // tie, M even: stays
      {"123456789012345678850001", "1234567890123456789E5"},  // above the tie
      {"12345678901234567884999", "1234567890123456788E4"},
      {"1234567890123456789.5", "1234567890123456790"},  // after the point
      {"99999999999999999995", "1E20"},   // M carries to 10^19
      {"0.000000000000000000001234", "1234E-24"},  // zeros after the point count
      {"000.00012345678901234567891", "1234567890123456789E-22"},
      {"1234567890123456789012345.678", "1234567890123456789E6"},
      {"0.10000000000000000000000000000001", "1000000000000000000E-19"},
      {"1e-99999", "0"},
      {"123e+000000000000000000000000000002", "12300"},  // long exponent, no overflow
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.text) + " vs " + p.same_as);
    EXPECT_EQ(BitsOf(ParseValue(p.text)), BitsOf(ParseValue(p.same_as)));
  }
}

TEST(ParseValue, LengthLimitAfterTrimming) {
  ScopedNumberFormat format('.', ',');
  const std::string digits255 = "1" + std::string(254, '0');
  // 19 digits go into M, the other 236 raise the exponent.
  const double expected = ParseValue("1000000000000000000E236");
  EXPECT_EQ(ParseValue(digits255), expected);
  EXPECT_EQ(ParseValue("  " + digits255 + "\t\t"), expected);
  ExpectParses({"", std::nullopt}, digits255 + "0");
  ExpectParses({"", std::nullopt}, "0." + std::string(254, '0'));
}

// Whatever the text, a value or EConvertError with the text unchanged.
TEST(ParseValue, HostileTextsFailCleanly) {
  ScopedNumberFormat format('.', ',');
  const std::string with_nul("1\0" "5", 3);
  const std::string high_bytes = "1.5\xC2\xA0";  // a no-break space in UTF-8
  const std::string million_digits(1000000, '7');
  const std::string million_exponent = "1e" + std::string(1000000, '9');
  const std::string megabyte_of_nul(1 << 20, '\0');
  for (const std::string& text :
       {with_nul, high_bytes, million_digits, million_exponent, megabyte_of_nul}) {
    SCOPED_TRACE(text.size());
    ExpectParses({"", std::nullopt}, text);
  }
  // A long exponent inside the limit saturates instead of overflowing.
  EXPECT_EQ(ParseValue("1e" + std::string(250, '9')), kInfinity);
  EXPECT_EQ(BitsOf(ParseValue("-1e-" + std::string(250, '9'))), BitsOf(-0.0));
}

// ---------------------------------------------------------------------------
// Reading and writing back without edits

// Units in the last place from `from` to `to`, both positive and finite.
std::int64_t UlpsBetween(double from, double to) {
  return static_cast<std::int64_t>(BitsOf(to)) - static_cast<std::int64_t>(BitsOf(from));
}

class RoundTrip : public ::testing::TestWithParam<char> {};

TEST_P(RoundTrip, LosesOnlyWhatFifteenDigitsCannotHold) {
  const char separator = GetParam();
  ScopedNumberFormat format(separator, separator == '.' ? ',' : '.');
  struct Case {
    double value;
    std::int64_t ulps;
  };
  const Case cases[] = {
      {0.1, 0},
      {100, 0},
      {1234.5678, 0},
      {1e-6, 0},
      {0x1p-1074, 0},
      {0x1.3333333333334p-2, -1},   // 0.30000000000000004
      {0x1.921fb54442d18p+1, -7},   // pi
      {0x1.5555555555555p-2, -6},   // 1/3
      {0x1.29efb9584724dp+1, +11},  // nearest to 2.327628295998045
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.value));
    EXPECT_EQ(UlpsBetween(c.value, ParseValue(FormatValue(c.value))), c.ulps);
  }
  EXPECT_EQ(ParseValue(FormatValue(kInfinity)), kInfinity);
  EXPECT_EQ(ParseValue(FormatValue(-kInfinity)), -kInfinity);
  EXPECT_EQ(ParseValue(FormatValue(0x1.fffffffffffffp+1023)), kInfinity);
  EXPECT_EQ(ParseValue(FormatValue(-0x1.fffffffffffffp+1023)), -kInfinity);
  EXPECT_EQ(BitsOf(ParseValue(FormatValue(-0.0))), BitsOf(0.0));
  for (std::uint64_t nan : {0x7FF8000000000000ull, 0x7FF0000000000001ull, 0xFFFFFFFFFFFFFFFFull}) {
    EXPECT_EQ(BitsOf(ParseValue(FormatValue(FromBits(nan)))), kTextNanBits);
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, RoundTrip, ::testing::Values('.', ','),
                         [](const auto& info) {
                           return std::string(info.param == '.' ? "Point" : "Comma");
                         });

// ---------------------------------------------------------------------------
// Properties over random bit patterns

// Checks the shape of a finite, non-zero value's text and returns the
// decimal exponent it shows.
int CheckShape(const std::string& text) {
  std::size_t i = 0;
  if (text[i] == '-') ++i;
  std::string digits;
  int exponent = 0;
  const std::size_t e = text.find('E');
  if (e != std::string::npos) {
    EXPECT_NE(text[i], '0');
    digits += text[i++];
    if (i < e) {
      EXPECT_EQ(text[i++], '.');
      EXPECT_LT(i, e);
      digits += text.substr(i, e - i);
    }
    exponent = std::stoi(text.substr(e + 1));
    EXPECT_TRUE(exponent >= 15 || exponent <= -6) << "scientific with exponent " << exponent;
    EXPECT_EQ(std::to_string(exponent), text.substr(e + 1)) << "exponent not in shortest form";
  } else {
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(i, point == std::string::npos ? std::string::npos : point - i);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    EXPECT_FALSE(whole.empty());
    if (point != std::string::npos) {
      EXPECT_FALSE(fraction.empty());
    }
    if (whole == "0") {
      const std::size_t first = fraction.find_first_not_of('0');
      EXPECT_NE(first, std::string::npos);
      exponent = -static_cast<int>(first) - 1;
      digits = fraction.substr(first);
    } else {
      EXPECT_NE(whole[0], '0');
      exponent = static_cast<int>(whole.size()) - 1;
      digits = whole + fraction;
    }
    EXPECT_TRUE(exponent >= -5 && exponent <= 14) << "fixed with exponent " << exponent;
  }
  EXPECT_LE(digits.size(), 15u);
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
  if (!digits.empty() && text.find('.') != std::string::npos) {
    EXPECT_NE(digits.back(), '0');
  }
  return exponent;
}

TEST(ValueTextProperties, RandomBitPatterns) {
  ScopedNumberFormat format('.', ',');
  std::mt19937_64 random(20260216);
  constexpr int kSamples = 100000;
  for (int n = 0; n < kSamples; ++n) {
    const double x = FromBits(random());
    if (!std::isfinite(x) || x == 0) continue;
    const std::string text = FormatValue(x);
    SCOPED_TRACE(Describe(x) + " -> " + text);
    ASSERT_LE(text.size(), kMaxValueTextLength);
    const int exponent = CheckShape(text);
    const double back = ParseValue(text);
    if (std::isinf(back)) {
      // Only the texts at the very top overflow.
      EXPECT_EQ(text.substr(text[0] == '-' ? 1 : 0), "1.79769313486232E308");
      continue;
    }
    EXPECT_EQ(std::signbit(back), std::signbit(x));
    // One unit of the 15th significant digit, by the exponent of x itself.
    const double magnitude = std::fabs(x);
    const int x_exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    EXPECT_LE(std::abs(exponent - x_exponent), 1);
    const double unit = std::pow(10.0, x_exponent - 14);
    EXPECT_LE(std::fabs(back - x), unit * (1 + 1e-9));
    if (HasFailure()) break;
  }
}

// ---------------------------------------------------------------------------
// The one-pass reader against the full reader

// ParseValue reads the shape cells nearly always hold in one pass and leaves
// every other text to the full reader. The tolerance of one unit in the last
// place would let the two drift apart unseen (" 0.1" and "0.1" giving
// neighbouring values), so here they must agree to the bit.

// The bits ParseValue gives, or none for an invalid text.
std::optional<std::uint64_t> ParsedBits(const std::string& text) {
  try {
    return BitsOf(ParseValue(text));
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

// Checks `text` under the current separators: both readers give the same
// bits where the one-pass reader takes it, and ParseValue gives the same with
// a blank in front, which leaves the text to the full reader. Returns whether
// the one-pass reader took it.
bool ExpectReadersAgree(const std::string& text) {
  SCOPED_TRACE("text [" + text + "]");
  const NumberFormatSettings& settings = NumberFormat();
  double one_pass = 0;
  const bool taken = detail::ReadCommonShape(text, settings, one_pass);
  if (taken) {
    const std::optional<double> full = detail::ReadAnyShape(text, settings);
    EXPECT_TRUE(full.has_value()) << "only the one-pass reader reads it";
    if (full) {
      EXPECT_EQ(BitsOf(one_pass), BitsOf(*full))
          << "one pass " << Describe(one_pass) << ", full " << Describe(*full);
    }
  }
  EXPECT_EQ(ParsedBits(" " + text), ParsedBits(text));
  return taken;
}

// Digits for the random texts below, each run of a random length.
std::string RandomDigits(std::mt19937_64& random, int longest) {
  std::string digits(static_cast<std::size_t>(random() % (longest + 1)), '0');
  for (char& c : digits) c = static_cast<char>('0' + random() % 10);
  return digits;
}

class ReadersAgree : public ::testing::TestWithParam<char> {};

// What FormatValue gives, all of which the one-pass reader must take: random
// bit patterns over every exponent, and values of a restart file's size.
TEST_P(ReadersAgree, OnEveryFormattedText) {
  const char separator = GetParam();
  ScopedNumberFormat format(separator, separator == '.' ? ',' : '.');
  std::mt19937_64 random(20260301);
  std::uniform_real_distribution<double> typical_exponent(-6.0, 4.0);
  for (int n = 0; n < 20000; ++n) {
    double x = FromBits(random());
    if (n % 2 == 1) x = std::copysign(std::pow(10.0, typical_exponent(random)), x);
    if (!std::isfinite(x)) continue;
    EXPECT_TRUE(ExpectReadersAgree(FormatValue(x))) << Describe(x) << " not read in one pass";
    if (HasFailure()) break;
  }
}

// Random digit strings of every shape around the common one: leading
// zeros, a point anywhere or none, up to 30 digits (past the 19 that the
// one-pass reader takes), exponents of up to 6 digits with either sign.
TEST_P(ReadersAgree, OnRandomDigitStrings) {
  const char separator = GetParam();
  ScopedNumberFormat format(separator, separator == '.' ? ',' : '.');
  std::mt19937_64 random(20260302);
  const char* const signs[] = {"", "", "-", "+"};
  const char* const exponent_marks[] = {"", "", "E", "e", "E-", "e+"};
  int taken = 0;
  constexpr int kTexts = 20000;
  for (int n = 0; n < kTexts; ++n) {
    std::string text = signs[random() % 4];
    text += std::string(random() % 4 == 0 ? random() % 4 : 0, '0');
    text += RandomDigits(random, 15);
    if (random() % 4 != 0) {
      text += separator;
      text += std::string(random() % 4 == 0 ? random() % 10 : 0, '0');
      text += RandomDigits(random, 15);
    }
    if (const char* mark = exponent_marks[random() % 6]; *mark != '\0') {
      text += mark;
      text += RandomDigits(random, random() % 8 == 0 ? 6 : 3);
    }
    if (ExpectReadersAgree(text)) ++taken;
    if (HasFailure()) break;
  }
  // Enough of them on both paths for the comparison to mean something.
  EXPECT_GT(taken, kTexts / 4);
  EXPECT_LT(taken, kTexts * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Separators, ReadersAgree, ::testing::Values('.', ','),
                         [](const auto& info) {
                           return std::string(info.param == '.' ? "Point" : "Comma");
                         });

// ---------------------------------------------------------------------------
// Distance from the exact value

// Natural numbers of any size, little-endian 32-bit limbs with no zero limb
// on top: the exact reference for the decimal and binary values below.
class Natural {
 public:
  explicit Natural(std::uint64_t value) {
    for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
  }

  // `factor` is not 0.
  Natural& Times(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      carry += std::uint64_t{limb} * factor;
      limb = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    return *this;
  }
  Natural& TimesPowerOfTen(int n) {
    for (; n >= 9; n -= 9) Times(1000000000);
    for (; n > 0; --n) Times(10);
    return *this;
  }
  Natural& TimesPowerOfTwo(int n) {
    if (limbs_.empty()) return *this;
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(n / 32), 0);
    return Times(1u << (n % 32));
  }

  friend std::strong_ordering operator<=>(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
    return std::lexicographical_compare_three_way(a.limbs_.rbegin(), a.limbs_.rend(),
                                                  b.limbs_.rbegin(), b.limbs_.rend());
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// A text's value m * 10^k beside values s * 2^e of one binary exponent,
// all brought to integers by the same factor, so that they compare exactly.
class ExactValues {
 public:
  ExactValues(std::uint64_t m, int k, int e) : k_(k), e_(e), decimal_(m) {
    decimal_.TimesPowerOfTen(std::max(k, 0)).TimesPowerOfTwo(std::max(-e, 0));
  }
  const Natural& Decimal() const { return decimal_; }
  Natural Binary(std::uint64_t s) const {
    Natural binary(s);
    binary.TimesPowerOfTwo(std::max(e_, 0)).TimesPowerOfTen(std::max(-k_, 0));
    return binary;
  }

 private:
  int k_;
  int e_;
  Natural decimal_;
};

// The 64-bit scaling does not always give the nearest double ("4.0E126" is
// one unit above it), but never misses the text's exact value by a whole
// unit in the last place: |value - m * 10^k| < 2^e, where value = s * 2^e
// with s the integer significand (the unit 2^-1074 for zeros and
// subnormals). An infinity must come from a text within a unit of 2^1024.
TEST(ParseValue, WithinOneUnitInTheLastPlaceOfTheExactValue) {
  ScopedNumberFormat format('.', ',');
  struct Range {
    const char* what;
    int lowest;  // decimal exponents of the first digit
    int highest;
  };
  const Range ranges[] = {
      {"normal", -307, 307},
      {"subnormal and underflow", -325, -308},
      {"near and past overflow", 305, 309},
  };
  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<int> digit_count(1, 19);
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.what);
    std::uniform_int_distribution<int> exponent(range.lowest, range.highest);
    for (int n = 0; n < 2000; ++n) {
      const int digits = digit_count(random);
      std::uint64_t m = 1 + random() % 9;
      for (int d = 1; d < digits; ++d) m = m * 10 + random() % 10;
      const int first = exponent(random);
      const int k = first - (digits - 1);
      // The same value written two ways; a blank sends some texts through
      // the full reader rather than the one-pass one.
      std::string text = std::to_string(m);
      if (n % 2 == 0) {
        if (digits > 1) text.insert(1, ".");
        text += "E" + std::to_string(first);
      } else {
        text += "e" + std::to_string(k);
      }
      if (n % 3 == 0) text = "-" + text;
      if (n % 5 == 0) text = " " + text;
      SCOPED_TRACE(text);

      const double value = ParseValue(text);
      ASSERT_EQ(std::signbit(value), n % 3 == 0);
      const std::uint64_t bits = BitsOf(std::fabs(value));
      if (binary64::IsInfinite(bits)) {
        // 2^1024 less the unit of the largest values lies below m * 10^k.
        constexpr int kTopUnit = binary64::kExponentBias + 1 - binary64::kSignificandBits;
        const ExactValues exact(m, k, kTopUnit);
        ASSERT_GT(exact.Decimal(), exact.Binary((binary64::kHiddenBit << 1) - 1));
        continue;
      }
      const int biased = binary64::BiasedExponent(bits);
      const std::uint64_t s = binary64::Fraction(bits) | (biased == 0 ? 0 : binary64::kHiddenBit);
      const int e = biased == 0 ? binary64::kDenormalExponent : biased - binary64::kIntegerBias;
      const ExactValues exact(m, k, e);
      ASSERT_LT(exact.Decimal(), exact.Binary(s + 1)) << Describe(value);
      if (s > 0) {
        ASSERT_GT(exact.Decimal(), exact.Binary(s - 1)) << Describe(value);
      }
    }
  }
}

}  // namespace
}  // namespace restart
