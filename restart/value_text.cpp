#include "restart/value_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "restart/ascii.h"
#include "restart/binary64.h"
#include "restart/failures.h"
#include "restart/number_format.h"
#include "restart/power_of_ten.h"

namespace restart {
namespace {

using detail::UInt128;

using binary64::kDenormalExponent;
using binary64::kFractionBits;
using binary64::kFractionMask;
using binary64::kHiddenBit;
using binary64::kInfinityBits;
using binary64::kIntegerBias;
using binary64::kMaxBiasedExponent;
using binary64::kSignMask;

constexpr std::uint64_t kPow10[] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// Digits kept by each rounding of the digit generation.
constexpr int kExactDigits = 17;
constexpr int kShownDigits = 15;
constexpr std::uint64_t kExactLow = kPow10[kExactDigits - 1];   // 10^16
constexpr std::uint64_t kExactHigh = kPow10[kExactDigits];      // 10^17
constexpr std::uint64_t kShownLow = kPow10[kShownDigits - 1];   // 10^14
constexpr std::uint64_t kShownHigh = kPow10[kShownDigits];      // 10^15

// Fixed notation covers decimal exponents kFixedLow .. kFixedHigh.
constexpr int kFixedLow = -5;
constexpr int kFixedHigh = 14;

// ---------------------------------------------------------------------------
// Digit generation

// 15 significant digits and the decimal exponent of the first one.
struct ShownDigits {
  std::uint64_t digits;  // kShownLow <= digits < kShownHigh
  int exponent;
};

// floor(log10(2^n)) for 0 <= n <= 1000.
constexpr int FloorLog10Pow2(int n) { return (n * 78913) >> 18; }

// Rounds V * 2^v (with 4 <= V * 2^v < 2^70 or so) to 17 significant digits,
// ties to even. Returns the digits (kExactLow .. kExactHigh-1) and the decimal
// exponent of the first.
ShownDigits RoundToExactDigits(std::uint64_t v_significand, int v_exponent) {
  const int bits = std::bit_width(v_significand) + v_exponent;
  int exponent = FloorLog10Pow2(bits - 1);  // the true one, or one less
  if (v_exponent < 0 && exponent <= kExactDigits - 1) {
    // The value has a fraction: multiply by the power of ten that moves the
    // 17th digit to the units, then shift the binary point out.
    const int shift = -v_exponent;
    const UInt128 limit = UInt128{kExactHigh} << shift;
    UInt128 scaled = UInt128{v_significand} * kPow10[kExactDigits - 1 - exponent];
    if (scaled >= limit) {
      ++exponent;
    }
    if (exponent <= kExactDigits - 1) {
      if (scaled >= limit) scaled = UInt128{v_significand} * kPow10[kExactDigits - 1 - exponent];
      std::uint64_t digits = static_cast<std::uint64_t>(scaled >> shift);
      const UInt128 rest = scaled & ((UInt128{1} << shift) - 1);
      const UInt128 half = UInt128{1} << (shift - 1);
      if (rest > half || (rest == half && (digits & 1u) != 0)) ++digits;
      if (digits == kExactHigh) {
        digits = kExactLow;
        ++exponent;
      }
      return {digits, exponent};
    }
  }
  // 10^17 or more: drop whole decimal digits of the integer part, and decide
  // the rounding with the remainder and the binary fraction together.
  const int shift = v_exponent < 0 ? -v_exponent : 0;
  const UInt128 integer =
      v_exponent < 0 ? UInt128{v_significand >> shift} : UInt128{v_significand} << v_exponent;
  const std::uint64_t fraction = v_exponent < 0 ? v_significand & ((std::uint64_t{1} << shift) - 1) : 0;
  exponent = kExactDigits;
  UInt128 power = UInt128{kExactHigh} * 10;
  while (integer >= power) {
    power *= 10;
    ++exponent;
  }
  const int dropped = exponent - (kExactDigits - 1);
  const UInt128 divisor = UInt128{kPow10[dropped]};
  std::uint64_t digits = static_cast<std::uint64_t>(integer / divisor);
  const UInt128 remainder = integer % divisor;
  const UInt128 twice_rest = ((remainder << shift) + fraction) << 1;
  const UInt128 whole = divisor << shift;
  if (twice_rest > whole || (twice_rest == whole && (digits & 1u) != 0)) ++digits;
  if (digits == kExactHigh) {
    digits = kExactLow;
    ++exponent;
  }
  return {digits, exponent};
}

// The 15 significant digits shown for a finite, non-zero |x| = F * 2^e.
ShownDigits GenerateDigits(std::uint64_t f, int e) {
  // Bring the value near 2^2 .. 2^64 with one of the coarse powers of ten,
  // so that the exact decimal expansion needs only 128-bit arithmetic.
  std::uint64_t v_significand = f;
  int v_exponent = e;
  int scale = 0;
  if (e < -61 || e > 0) {
    constexpr double kLog10Of2 = 0.30102999566398120;
    const double estimate = static_cast<double>(-61 - e) * kLog10Of2;
    int k = static_cast<int>(estimate);
    if (k < estimate) ++k;
    const int index = detail::ScaleIndexAtOrAbove(k);
    scale = detail::kFirstScale + detail::kScaleStep * index;
    if (scale != 0) {
      const detail::PowerOfTen& power = detail::kScalePowers[index];
      v_significand = detail::MultiplyRoundHalfUp(f, power.significand);
      v_exponent = e + power.exponent + 64;
    }
  }
  ShownDigits exact = RoundToExactDigits(v_significand, v_exponent);
  // Second rounding, half up on the 16th digit whatever follows it.
  std::uint64_t digits = (exact.digits + 50) / 100;
  if (digits == kShownHigh) {
    digits = kShownLow;
    ++exact.exponent;
  }
  return {digits, exact.exponent - scale};
}

// ---------------------------------------------------------------------------
// Text layout

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `value` (< 10^count, count even) as exactly `count` digits.
inline void WriteDigitPairs(char* out, std::uint32_t value, int count) {
  for (int i = count - 2; i >= 0; i -= 2) {
    std::memcpy(out + i, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
}

// Writes the 15 digits of `digits`, returns how many are left without
// trailing zeros.
inline int WriteShownDigits(char* out, std::uint64_t digits) {
  const auto high = static_cast<std::uint32_t>(digits / 100000000);  // 7 digits
  const auto low = static_cast<std::uint32_t>(digits % 100000000);   // 8 digits
  out[0] = static_cast<char>('0' + high / 1000000);
  WriteDigitPairs(out + 1, high % 1000000, 6);
  WriteDigitPairs(out + 7, low, 8);
  int count = kShownDigits;
  while (out[count - 1] == '0') --count;
  return count;
}

// Writes 1 to 3 digits of `value` (< 1000).
inline char* WriteSmall(char* out, int value) {
  if (value >= 100) {
    *out++ = static_cast<char>('0' + value / 100);
    value %= 100;
    std::memcpy(out, kDigitPairs + 2 * value, 2);
    return out + 2;
  }
  if (value >= 10) {
    std::memcpy(out, kDigitPairs + 2 * value, 2);
    return out + 2;
  }
  *out++ = static_cast<char>('0' + value);
  return out;
}

inline std::size_t CopyText(char* out, const char* text, std::size_t length) {
  std::memcpy(out, text, length);
  return length;
}

// ---------------------------------------------------------------------------
// Reading text

struct ParsedNumber {
  bool valid = false;
  double value = 0;
};

double SignedZeroOrInfinity(bool negative, bool infinity) {
  return binary64::FromBits((negative ? kSignMask : 0) | (infinity ? kInfinityBits : 0));
}

constexpr bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

bool EqualsIgnoringCase(const char* text, std::size_t length, const char* lower_word) {
  for (std::size_t i = 0; i < length; ++i) {
    if (lower_word[i] == '\0' || AsciiLower(text[i]) != lower_word[i]) return false;
  }
  return lower_word[length] == '\0';
}

// The written exponent stops growing here; beyond it every value is an
// infinity or a zero anyway.
constexpr int kExponentCap = 100000;
// Decimal exponents of the significand M at or beyond these give a zero or an infinity.
constexpr int kExponentZero = -1000;
constexpr int kExponentInfinity = 1000;
// At most this many significant digits go into M.
constexpr int kSignificandDigits = 19;

// M * 10^k, with M != 0, by the 64-bit scaling: within one unit in the last
// place of the exact value, though not always the nearest binary64 value.
[[gnu::always_inline]] inline double ScaleToBinary(std::uint64_t m, int k, bool negative) {
  // Beyond the scales (and, below, their fine steps) lie only infinities and zeros.
  if (k > detail::kHighestPower) return SignedZeroOrInfinity(negative, true);
  if (k < detail::kLowestPower) return SignedZeroOrInfinity(negative, false);

  const int leading_zeros = std::countl_zero(m);
  std::uint64_t w = m << leading_zeros;
  int w_exponent = -leading_zeros;
  if (k != 0) {
    const detail::PowerOfTen& q = detail::kPowersByExponent[k - detail::kLowestPower];
    w = detail::MultiplyRoundHalfUp(w, q.significand);
    w_exponent += q.exponent + 64;
    const int normalize = static_cast<int>(1 - (w >> 63));  // without a branch: either is common
    w <<= normalize;
    w_exponent -= normalize;
  }

  // To 53 bits, ties to even: adding just under half, plus the last kept
  // bit, carries into that bit exactly when the rounding goes up. A carry
  // out of the top gives 2^53, kept as it is: added to the exponent field
  // below, it raises the exponent by one.
  constexpr int kDropped = 64 - binary64::kSignificandBits;
  constexpr std::uint64_t kJustUnderHalf = (std::uint64_t{1} << (kDropped - 1)) - 1;
  const std::uint64_t rounded = w + (kJustUnderHalf + ((w >> kDropped) & 1));
  const std::uint64_t mantissa =
      (rounded >> kDropped) | (std::uint64_t{rounded < w} << (64 - kDropped));
  const int exponent = w_exponent + kDropped;  // value = mantissa * 2^exponent
  const std::uint64_t sign = negative ? kSignMask : 0;
  if (exponent + kIntegerBias >= kMaxBiasedExponent) return SignedZeroOrInfinity(negative, true);
  if (exponent >= kDenormalExponent) {
    // The hidden bit of the mantissa adds the last one to the biased exponent.
    const auto field = static_cast<std::uint64_t>(exponent - kDenormalExponent) << kFractionBits;
    return binary64::FromBits(sign | (field + mantissa));
  }
  // Below the smallest normal value: round again, to a multiple of 2^-1074.
  const int shift = kDenormalExponent - exponent;
  if (shift > binary64::kSignificandBits) return SignedZeroOrInfinity(negative, false);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  std::uint64_t units = mantissa >> shift;
  const std::uint64_t dropped = mantissa & ((half << 1) - 1);
  if (dropped > half || (dropped == half && (units & 1u) != 0)) ++units;
  return binary64::FromBits(sign | units);  // a carry into 2^52 is the smallest normal
}

// Eight characters at a time, as one little-endian 64-bit word.
static_assert(std::endian::native == std::endian::little);

std::uint64_t LoadEight(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The text being read ends at `end`, and the eight bytes before `end` are
// readable, so that a word can be loaded anywhere without reading past it.
// `point` is the character that stands for the decimal point.
struct Reader {
  const char* end;
  char point;

  // The eight characters from p, zero bytes in place of any past the end.
  std::uint64_t Word(const char* p) const {
    const std::ptrdiff_t left = end - p;
    if (left >= 8) return LoadEight(p);
    if (left <= 0) return 0;
    return LoadEight(end - 8) >> (8 * (8 - left));
  }
  char At(const char* p) const { return p < end ? *p : '\0'; }
};

// Eight characters, each less '0': digits become their values 0 to 9, one
// a byte. The helpers below read such words; a character that is no digit
// turns into a byte of 10 or more, and the borrow it may cause only
// disturbs the bytes after it, which they never trust.
constexpr std::uint64_t kZeroChars = 0x3030303030303030;

std::uint64_t DigitValues(std::uint64_t word) { return word - kZeroChars; }

// How many of the characters, from the first, are digits (0 to 8).
int LeadingDigitCount(std::uint64_t values) {
  // A byte of 10 or more reaches its top bit once 0x76 is added; a wrapped one has it set.
  const std::uint64_t other = (values | (values + 0x7676767676767676)) & 0x8080808080808080;
  return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// How many of the characters, from the first, are '0'; at most 7, which
// is never more than there are.
int LeadingZeroCount(std::uint64_t values) {
  return std::countr_zero(values | (std::uint64_t{1} << 63)) / 8;
}

// The value of eight digits, the first the most significant.
std::uint64_t EightDigitsValue(std::uint64_t values) {
  constexpr std::uint64_t kMask = 0x000000FF000000FF;
  constexpr std::uint64_t kMul1 = 100 + (1000000ull << 32);
  constexpr std::uint64_t kMul2 = 1 + (10000ull << 32);
  values = (values * 10) + (values >> 8);  // pairs of digits in every other byte
  return (((values & kMask) * kMul1) + (((values >> 16) & kMask) * kMul2)) >> 32;
}

// The value of the first `count` (0 to 7) digits: they move to the top,
// behind zero bytes. (Two shifts, as one of 64 bits is undefined.)
std::uint64_t FirstDigitsValue(std::uint64_t values, int count) {
  return EightDigitsValue((values << (63 - 8 * count)) << 1);
}

// Past the '0' characters at p.
const char* SkipZeros(const Reader& reader, const char* p) {
  for (;;) {
    const std::uint64_t other = reader.Word(p) ^ kZeroChars;
    if (other != 0) return p + std::countr_zero(other) / 8;
    p += 8;
  }
}

// Length of the digit run at p.
int DigitRunLength(const Reader& reader, const char* p) {
  int length = 0;
  for (;;) {
    const int count = LeadingDigitCount(DigitValues(reader.Word(p + length)));
    length += count;
    if (count < 8) return length;
  }
}

// Reads the digit run at p and returns its length; its first digits, while
// `room` lasts, go into m. One pass, a word at a time.
[[gnu::always_inline]] inline int ReadDigitRun(const Reader& reader, const char* p,
                                               std::uint64_t& m, int& room) {
  int length = 0;
  for (;;) {
    const std::uint64_t values = DigitValues(reader.Word(p + length));
    const int count = LeadingDigitCount(values);
    if (count == 8 && room >= 8) {
      m = m * 100000000 + EightDigitsValue(values);
      room -= 8;
      length += 8;
      continue;
    }
    const int take = count < room ? count : room;
    if (take > 0) {
      m = m * kPow10[take] + FirstDigitsValue(values, take);
      room -= take;
    }
    length += count;
    if (count < 8) return length;
    return length + DigitRunLength(reader, p + length);  // past the 19th digit
  }
}

bool AnyNonZero(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (*p != '0') return true;
  }
  return false;
}

// The syntax and value of trimmed, non-empty text from p.
ParsedNumber ParseTrimmed(const char* p, const Reader& reader) {
  const char* const end = reader.end;
  // Without a branch: signs come and go at random in a column.
  const bool negative = *p == '-';
  p += (negative || *p == '+') ? 1 : 0;
  if (p == end) return {};
  if (!IsDigit(*p) && *p != reader.point && *p != 'E' && *p != 'e') {
    const auto length = static_cast<std::size_t>(end - p);
    if (EqualsIgnoringCase(p, length, "inf")) return {true, SignedZeroOrInfinity(negative, true)};
    if (EqualsIgnoringCase(p, length, "nan")) return {true, binary64::FromBits(kTextNanBits)};
    return {};
  }

  // The first 19 significant digits make M.
  std::uint64_t m = 0;
  int room = kSignificandDigits;
  // Digits before the point; leading zeros are not significant.
  p = SkipZeros(reader, p);
  const char* const whole = p;
  const int whole_count = ReadDigitRun(reader, p, m, room);
  p += whole_count;
  const int whole_taken = kSignificandDigits - room;
  // Digits after it; zeros that no significant digit preceded are skipped.
  const char* fraction = p;
  int fraction_count = 0;
  int skipped_zeros = 0;
  if (reader.At(p) == reader.point) {
    ++p;
    if (whole_count == 0) {
      const char* const first = p;
      p = SkipZeros(reader, p);
      skipped_zeros = static_cast<int>(p - first);
    }
    fraction = p;
    fraction_count = ReadDigitRun(reader, p, m, room);
    p += fraction_count;
  }
  // The written exponent.
  int written = 0;
  if (reader.At(p) == 'E' || reader.At(p) == 'e') {
    ++p;
    if (p == end) return {};
    bool exponent_negative = false;
    if (*p == '+' || *p == '-') {
      exponent_negative = *p == '-';
      ++p;
    }
    for (; p != end && IsDigit(*p); ++p) {
      if (written < kExponentCap) written = written * 10 + (*p - '0');
    }
    if (written > kExponentCap) written = kExponentCap;
    if (exponent_negative) written = -written;
  }
  if (p != end) return {};

  const int fraction_taken = kSignificandDigits - whole_taken - room;
  int k = -skipped_zeros - fraction_taken + (whole_count - whole_taken);
  // The 20th significant digit and any non-zero digit after it round M to
  // nearest, ties to even.
  if (whole_count + fraction_count > kSignificandDigits) {
    char twentieth;
    bool nonzero_after;
    if (whole_count > kSignificandDigits) {
      twentieth = whole[kSignificandDigits];
      nonzero_after = AnyNonZero(whole + kSignificandDigits + 1, whole + whole_count) ||
                      AnyNonZero(fraction, fraction + fraction_count);
    } else {
      twentieth = fraction[fraction_taken];
      nonzero_after = AnyNonZero(fraction + fraction_taken + 1, fraction + fraction_count);
    }
    if (twentieth > '5' || (twentieth == '5' && (nonzero_after || (m & 1u) != 0))) ++m;
  }

  if (m == 0) return {true, SignedZeroOrInfinity(negative, false)};
  if (written <= -kExponentCap) return {true, SignedZeroOrInfinity(negative, false)};
  if (written >= kExponentCap) return {true, SignedZeroOrInfinity(negative, true)};
  k += written;
  if (k <= kExponentZero) return {true, SignedZeroOrInfinity(negative, false)};
  if (k >= kExponentInfinity) return {true, SignedZeroOrInfinity(negative, true)};
  return {true, ScaleToBinary(m, k, negative)};
}

// Longest text, after trimming, that is read at all.
constexpr std::size_t kMaxParsedLength = 255;

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool HasZeroByte(std::uint64_t word) {
  return ((word - 0x0101010101010101) & ~word & 0x8080808080808080) != 0;
}

// Whether `c` occurs in the text; a word at a time, inline, since cell
// texts are short and a library call costs more than the search.
bool Contains(std::string_view text, char c) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] == c) return true;
    }
    return false;
  }
  const std::uint64_t pattern = 0x0101010101010101 * static_cast<unsigned char>(c);
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    if (HasZeroByte(LoadEight(p + i) ^ pattern)) return true;
  }
  return HasZeroByte(LoadEight(p + n - 8) ^ pattern);
}

// Classes of the separator characters, looked up once a text.
enum SeparatorClass : unsigned char {
  // A decimal separator that can be read in place as the point: one that no
  // other rule of the syntax or the trimming gives a meaning to. Others (a
  // blank, a sign, a digit, a letter) are replaced by '.' in a copy first.
  kReadsInPlace = 1,
  // A character that the one-pass reader accepts outside the point.
  kNumberSyntax = 2,
};

constexpr auto kSeparatorClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const bool letter = AsciiLower(ch) >= 'a' && AsciiLower(ch) <= 'z';
    if (c > ' ' && c < 0x7F && ch != '+' && ch != '-' && !IsDigit(ch) && !letter) {
      classes[c] |= kReadsInPlace;
    }
    if (IsDigit(ch) || ch == '+' || ch == '-' || AsciiLower(ch) == 'e') classes[c] |= kNumberSyntax;
  }
  return classes;
}();

bool HasClass(char c, SeparatorClass of) {
  return (kSeparatorClasses[static_cast<unsigned char>(c)] & of) != 0;
}

bool ReadsInPlace(char decimal) { return HasClass(decimal, kReadsInPlace); }

ParsedNumber Parse(std::string_view text, const NumberFormatSettings& settings) {
  const char decimal = settings.decimal_separator;
  const char thousands = settings.thousands_separator;
  const char* const data = text.data();
  const std::size_t size = text.size();
  // Separators are screened on the text as it stands, blanks included.
  if (thousands != decimal && Contains(text, thousands)) return {};
  if (decimal != '.' && Contains(text, '.')) return {};
  const bool in_place = ReadsInPlace(decimal);
  // Where the decimal separator becomes '.', when that takes a copy.
  const std::size_t point = in_place ? std::string_view::npos : text.find(decimal);

  std::size_t first = 0;
  std::size_t last = size;
  while (first < last && first != point && IsTrimmed(data[first])) ++first;
  while (last > first && last - 1 != point && IsTrimmed(data[last - 1])) --last;
  const std::size_t length = last - first;
  if (length == 0 || length > kMaxParsedLength) return {};
  if (in_place && last >= 8) return ParseTrimmed(data + first, Reader{data + last, decimal});

  // Short texts and unusual separators: a copy with room for a word before it.
  constexpr std::size_t kRoom = 8;
  char copy[kRoom + kMaxParsedLength];
  std::memset(copy, 0, kRoom);
  std::memcpy(copy + kRoom, data + first, length);
  if (point != std::string_view::npos) {
    copy[kRoom + point - first] = '.';
  } else if (decimal != '.') {
    // A separator read in place is never trimmed: its first occurrence is here.
    if (void* at = std::memchr(copy + kRoom, decimal, length)) *static_cast<char*>(at) = '.';
  }
  return ParseTrimmed(copy + kRoom, Reader{copy + kRoom + length, '.'});
}

// ---------------------------------------------------------------------------
// The common shape in one pass

// The words of a text of at least eight characters, loaded in place: near
// the end, the last eight characters shifted down, so that nothing past the
// text is read.
struct LongTextWords {
  const char* data;
  std::size_t size;

  // The eight characters from `at` (at most `size`), zero bytes past the end.
  std::uint64_t Word(std::size_t at) const {
    if (at + 8 <= size) return LoadEight(data + at);
    const unsigned half_shift = 4 * static_cast<unsigned>(at + 8 - size);  // up to 32
    return (LoadEight(data + size - 8) >> half_shift) >> half_shift;
  }
};

// A text of one to seven characters, held in one word with zero bytes after
// it.
struct ShortTextWords {
  std::uint64_t text;

  ShortTextWords(const char* p, std::size_t size) {
    if (size >= 4) {
      // Two overlapping loads cover 4 to 7 characters.
      std::uint32_t low;
      std::uint32_t high;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + size - 4, 4);
      text = low | (std::uint64_t{high} << (8 * (size - 4)));
    } else {
      const auto byte = [p](std::size_t i) {
        return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
      };
      text = byte(0) | byte(size / 2) | byte(size - 1);
    }
  }
  std::uint64_t Word(std::size_t at) const { return text >> (8 * at); }  // at < 8
};

// Reads the digit run at `at` into m (m times ten to the run's length, plus
// the run) and returns its length; `next` becomes the character after the
// run, 0 at the end of the text. m wraps if the digits do not fit.
template <class Words>
[[gnu::always_inline]] inline std::size_t ReadDigits(const Words& words, std::size_t at, std::uint64_t& m,
                                                     unsigned& next) {
  std::size_t length = 0;
  for (;;) {
    const std::uint64_t word = words.Word(at + length);
    const std::uint64_t values = DigitValues(word);
    const int count = LeadingDigitCount(values);
    if (count < 8) {
      m = m * kPow10[count] + FirstDigitsValue(values, count);
      next = static_cast<unsigned>(word >> (8 * count)) & 0xFF;
      return length + static_cast<std::size_t>(count);
    }
    m = m * 100000000 + EightDigitsValue(values);
    length += 8;
  }
}

// Written exponents of up to this many digits are read in one pass.
constexpr int kOnePassExponentDigits = 4;

// Reads what a cell nearly always holds, in one pass and without a copy: an
// optional sign, at most 19 digits (zeros that lead the fraction of a value
// below 1 not counted) with an optional point among them, and an optional
// exponent of at most 4 digits. Such a text needs no rounding of M, and
// each digit after the point lowers the exponent by one. Gives true and the
// value, or false for any other text, which may still be valid.
template <class Words>
[[gnu::always_inline]] inline bool ReadCommonShape(const Words& words, std::size_t size, char point,
                                                   double& value) {
  const auto first = static_cast<char>(words.Word(0));
  const bool negative = first == '-';
  std::size_t at = (negative || first == '+') ? 1 : 0;
  if (at == size) return false;

  std::uint64_t m = 0;
  unsigned next = 0;
  // Digits read into m, an upper bound on the significant ones (leading
  // zeros before the point may be counted too).
  int significant = 0;
  // Digits after the point, zeros skipped right after it included: each
  // lowers the exponent by one.
  int fraction = 0;
  bool fraction_goes_on = false;
  const std::uint64_t head = words.Word(at);
  const std::uint64_t head_values = DigitValues(head);
  const unsigned char point_char = static_cast<unsigned char>(point);
  if ((head_values & 0xFF) < 10 && ((head >> 8) & 0xFF) == point_char) {
    // One digit and the point, as in every scientific text. Zeros right
    // after the point are skipped while no non-zero digit came before them
    // (without a branch: values below 1 and above it are both common).
    m = head_values & 0xFF;
    significant = static_cast<int>(m != 0);
    at += 2;
    fraction = LeadingZeroCount(DigitValues(words.Word(at))) & -static_cast<int>(m == 0);
    at += static_cast<std::size_t>(fraction);
    fraction_goes_on = true;
  } else if (const int whole = LeadingDigitCount(head_values);
             whole < 8 && ((head >> (8 * whole)) & 0xFF) == point_char) {
    // The point inside the first word: the digits on both sides of it
    // joined into one word, the point left out.
    const std::uint64_t before = (std::uint64_t{1} << (8 * whole)) - 1;
    const std::uint64_t joined = (head & before) | (words.Word(at + 1) & ~before);
    const std::uint64_t values = DigitValues(joined);
    const int count = LeadingDigitCount(values);
    if (count < 8) {
      m = FirstDigitsValue(values, count);
      next = static_cast<unsigned>(joined >> (8 * count)) & 0xFF;
    } else {
      m = EightDigitsValue(values);
      fraction_goes_on = true;
    }
    significant = count;
    fraction = count - whole;
    at += static_cast<std::size_t>(count) + 1;
  } else {
    // A long digit run, or no point.
    const std::size_t digits = ReadDigits(words, at, m, next);
    significant = static_cast<int>(digits) - LeadingZeroCount(head_values);
    at += digits;
    if (significant > kSignificandDigits) return false;  // m may have wrapped
    fraction_goes_on = next == point_char;
    at += fraction_goes_on ? 1 : 0;
  }
  if (fraction_goes_on) {
    const std::size_t digits = ReadDigits(words, at, m, next);
    at += digits;
    fraction += static_cast<int>(digits);
    significant += static_cast<int>(digits);
  }
  if (significant > kSignificandDigits) return false;
  int written = 0;
  if ((next | 0x20) == 'e') {
    ++at;
    if (at == size) return false;
    std::uint64_t word = words.Word(at);
    const auto sign = static_cast<char>(word);
    const bool below = sign == '-';
    // Without a branch: exponents of either sign are common.
    const unsigned signed_exponent = (below || sign == '+') ? 1 : 0;
    at += signed_exponent;
    word >>= 8 * signed_exponent;
    const std::uint64_t values = DigitValues(word);
    const int count = LeadingDigitCount(values);
    if (count > kOnePassExponentDigits) return false;
    written = static_cast<int>(FirstDigitsValue(values, count));
    if (below) written = -written;
    at += static_cast<std::size_t>(count);
  }
  if (at != size) return false;

  if (m == 0) {
    value = SignedZeroOrInfinity(negative, false);
  } else {
    value = ScaleToBinary(m, written - fraction, negative);
  }
  return true;
}

// Whether a text that ReadCommonShape accepts needs no screening under these
// separators: the decimal separator reads in place, and the thousands
// separator is the same one, or a character ReadCommonShape never accepts
// (a text holding it fails there, and the full reader rejects it).
bool ScreeningImplied(const NumberFormatSettings& settings) {
  const char decimal = settings.decimal_separator;
  const char thousands = settings.thousands_separator;
  return ReadsInPlace(decimal) && (thousands == decimal || !HasClass(thousands, kNumberSyntax));
}

// The common shape, when the text has no blank at either end and the
// separators allow it; false leaves the text to the full reader.
[[gnu::always_inline]] inline bool ReadOnePass(std::string_view text, const NumberFormatSettings& settings,
                                               double& value) {
  const std::size_t size = text.size();
  if (size == 0 || size > kMaxParsedLength || IsTrimmed(text.front()) || IsTrimmed(text.back()) ||
      !ScreeningImplied(settings)) {
    return false;
  }
  const char point = settings.decimal_separator;
  if (size >= 8) return ReadCommonShape(LongTextWords{text.data(), size}, size, point, value);
  return ReadCommonShape(ShortTextWords(text.data(), size), size, point, value);
}

[[noreturn, gnu::noinline, gnu::cold]] void ThrowInvalidFloat(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 24);
  message += '"';
  message += text;
  message += "\" is an invalid float";
  throw EConvertError(std::move(message));
}

}  // namespace

std::size_t FormatValueTo(double value, std::span<char, kMaxValueTextLength> buffer) noexcept {
  char* const out = buffer.data();
  const std::uint64_t bits = binary64::BitsOf(value);
  const bool negative = binary64::IsNegative(bits);
  const int biased = binary64::BiasedExponent(bits);
  std::uint64_t fraction = binary64::Fraction(bits);
  if (biased == kMaxBiasedExponent) {
    if (fraction != 0) return CopyText(out, "Nan", 3);
    return CopyText(out, negative ? "-Inf" : "+Inf", 4);
  }
  if (biased == 0 && fraction == 0) return CopyText(out, "0", 1);

  // |x| = F * 2^e with the top bit of F set, subnormal values included.
  std::uint64_t f;
  int e;
  if (biased != 0) {
    f = (fraction | kHiddenBit) << (63 - kFractionBits);
    e = biased - kIntegerBias - (63 - kFractionBits);
  } else {
    const int zeros = std::countl_zero(fraction);
    f = fraction << zeros;
    e = kDenormalExponent - zeros;
  }
  const ShownDigits shown = GenerateDigits(f, e);

  const char separator = NumberFormat().decimal_separator;
  char digits[kShownDigits];
  const int count = WriteShownDigits(digits, shown.digits);
  const int x = shown.exponent;
  char* p = out;
  if (negative) *p++ = '-';
  if (x > kFixedHigh || x < kFixedLow) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = separator;
      std::memcpy(p, digits + 1, static_cast<std::size_t>(count - 1));
      p += count - 1;
    }
    *p++ = 'E';
    if (x < 0) *p++ = '-';
    p = WriteSmall(p, x < 0 ? -x : x);
  } else if (x >= 0) {
    const int whole = x + 1;
    std::memcpy(p, digits, static_cast<std::size_t>(whole));
    p += whole;
    if (count > whole) {
      *p++ = separator;
      std::memcpy(p, digits + whole, static_cast<std::size_t>(count - whole));
      p += count - whole;
    }
  } else {
    *p++ = '0';
    *p++ = separator;
    for (int i = -x - 1; i > 0; --i) *p++ = '0';
    std::memcpy(p, digits, static_cast<std::size_t>(count));
    p += count;
  }
  return static_cast<std::size_t>(p - out);
}

std::string FormatValue(double value) {
  char buffer[kMaxValueTextLength];
  return std::string(buffer, FormatValueTo(value, buffer));
}

double ParseValue(std::string_view text) {
  const NumberFormatSettings& settings = NumberFormat();
  double value;
  if (ReadOnePass(text, settings, value)) return value;
  const ParsedNumber parsed = Parse(text, settings);
  if (!parsed.valid) ThrowInvalidFloat(text);
  return parsed.value;
}

}  // namespace restart
