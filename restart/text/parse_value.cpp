// ParseValue: the one-pass reader for the shape cells nearly always hold,
// and the full reader for every other text. Both read digits a word of
// eight characters at a time through one digit reader, and scale through
// one routine.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "restart/base/ascii.h"
#include "restart/base/binary64.h"
#include "restart/base/failures.h"
#include "restart/text/number_format.h"
#include "restart/text/power_of_ten.h"
#include "restart/text/value_text.h"
#include "restart/text/value_text_detail.h"

namespace restart {
namespace {

using detail::kIntegerPowers;

using binary64::kDenormalExponent;
using binary64::kFractionBits;
using binary64::kInfinityBits;
using binary64::kIntegerBias;
using binary64::kMaxBiasedExponent;
using binary64::kSignMask;

// Longest text, after trimming, that is read at all.
constexpr std::size_t kMaxParsedLength = 255;
// The written exponent stops growing here; beyond it every value is an
// infinity or a zero anyway.
constexpr int kExponentCap = 100000;
// Digits of the cap: a written exponent of more significant digits is
// beyond it.
constexpr int kExponentCapDigits = 6;
static_assert(kIntegerPowers[kExponentCapDigits - 1] == kExponentCap);
// Decimal exponents of the significand M at or beyond these give a zero or an infinity.
constexpr int kExponentZero = -1000;
constexpr int kExponentInfinity = 1000;
// At most this many significant digits go into M.
constexpr int kSignificandDigits = 19;
// Written exponents of up to this many digits are read in one pass.
constexpr int kOnePassExponentDigits = 4;

double SignedZeroOrInfinity(bool negative, bool infinity) {
  return binary64::FromBits((negative ? kSignMask : 0) | (infinity ? kInfinityBits : 0));
}

constexpr bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool EqualsIgnoringCase(const char* text, std::size_t length, const char* lower_word) {
  for (std::size_t i = 0; i < length; ++i) {
    if (lower_word[i] == '\0' || AsciiLower(text[i]) != lower_word[i]) return false;
  }
  return lower_word[length] == '\0';
}

// ---------------------------------------------------------------------------
// Scaling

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
  if (detail::RoundsUpToEven(mantissa & ((half << 1) - 1), half, units)) ++units;
  return binary64::FromBits(sign | units);  // a carry into 2^52 is the smallest normal
}

// ---------------------------------------------------------------------------
// Eight characters at a time

static_assert(std::endian::native == std::endian::little);

std::uint64_t LoadEight(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// One word: eight characters.
constexpr std::size_t kWordRoom = 8;

// The text being read ends at `end`, and the eight bytes before `end` are
// readable (the text is that long, or a copy behind room), so that a word
// can be loaded anywhere in it without reading past it.
struct TextWords {
  const char* end;

  // The eight characters from p (at most `end`), as one little-endian word,
  // with zero bytes in place of any past the end: near the end, the last
  // eight characters shifted down. (Two shifts, as one of 64 bits is
  // undefined.)
  std::uint64_t Word(const char* p) const {
    const std::ptrdiff_t left = end - p;
    if (left >= 8) return LoadEight(p);
    const auto half_shift = static_cast<unsigned>(4 * (8 - left));
    return (LoadEight(end - 8) >> half_shift) >> half_shift;
  }
  char At(const char* p) const { return p < end ? *p : '\0'; }
};

// A text of at most kMaxParsedLength characters, copied behind room for a
// word: for texts too short to load a word from in place, and for those
// whose decimal separator must become '.' first.
class CopiedText {
 public:
  CopiedText(const char* text, std::size_t length) : length_(length) {
    std::memset(bytes_, 0, kWordRoom);
    std::memcpy(bytes_ + kWordRoom, text, length);
  }
  char* Text() { return bytes_ + kWordRoom; }
  TextWords Words() const { return TextWords{bytes_ + kWordRoom + length_}; }

 private:
  char bytes_[kWordRoom + kMaxParsedLength];
  std::size_t length_;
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
const char* SkipZeros(const TextWords& words, const char* p) {
  for (;;) {
    const std::uint64_t other = words.Word(p) ^ kZeroChars;
    if (other != 0) return p + std::countr_zero(other) / 8;
    p += 8;
  }
}

// Length of the digit run at p.
int DigitRunLength(const TextWords& words, const char* p) {
  int length = 0;
  for (;;) {
    const int count = LeadingDigitCount(DigitValues(words.Word(p + length)));
    length += count;
    if (count < 8) return length;
  }
}

// The digit reader: reads the digit run at p and returns its length; its
// first digits, while `room` lasts, go into m (m times ten to their count,
// plus their value), and `room` falls by as many.
[[gnu::always_inline]] inline int ReadDigitRun(const TextWords& words, const char* p, std::uint64_t& m,
                                               int& room) {
  int length = 0;
  for (;;) {
    const std::uint64_t values = DigitValues(words.Word(p + length));
    const int count = LeadingDigitCount(values);
    if (count == 8 && room >= 8) {
      m = m * 100000000 + EightDigitsValue(values);
      room -= 8;
      length += 8;
      continue;
    }
    const int take = count < room ? count : room;  // none at all leaves m as it is
    m = m * kIntegerPowers[take] + FirstDigitsValue(values, take);
    room -= take;
    length += count;
    if (count < 8) return length;
    return length + DigitRunLength(words, p + length);  // past the room
  }
}

// The digit run at p, all of it in m: its length, or -1 when it has more
// digits than `room` holds.
[[gnu::always_inline]] inline int ReadWholeDigitRun(const TextWords& words, const char* p,
                                                    std::uint64_t& m, int& room) {
  const int before = room;
  const int length = ReadDigitRun(words, p, m, room);
  return length == before - room ? length : -1;
}

// Past the '+' or '-' at p, if there is one; `negative` says it was '-'.
// Without a branch: signs come and go at random in a column, and exponents
// of either sign are common.
const char* PastSign(const char* p, bool& negative) {
  negative = *p == '-';
  return p + static_cast<int>(negative | (*p == '+'));
}

bool AnyNonZero(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (*p != '0') return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The full reader

// The syntax and value of trimmed, non-empty text from p; `point` stands
// for the decimal point.
std::optional<double> ReadTrimmed(const char* p, const TextWords& words, char point) {
  const char* const end = words.end;
  bool negative;
  p = PastSign(p, negative);
  if (p == end) return std::nullopt;
  if (!IsDigit(*p) && *p != point && *p != 'E' && *p != 'e') {
    const auto length = static_cast<std::size_t>(end - p);
    if (EqualsIgnoringCase(p, length, "inf")) return SignedZeroOrInfinity(negative, true);
    if (EqualsIgnoringCase(p, length, "nan")) return binary64::FromBits(kTextNanBits);
    return std::nullopt;
  }

  // The first 19 significant digits make M.
  std::uint64_t m = 0;
  int room = kSignificandDigits;
  // Digits before the point; leading zeros are not significant.
  p = SkipZeros(words, p);
  const char* const whole = p;
  const int whole_count = ReadDigitRun(words, p, m, room);
  p += whole_count;
  const int whole_taken = kSignificandDigits - room;
  // Digits after it; zeros that no significant digit preceded are skipped.
  const char* fraction = p;
  int fraction_count = 0;
  int skipped_zeros = 0;
  if (words.At(p) == point) {
    ++p;
    if (whole_count == 0) {
      const char* const first = p;
      p = SkipZeros(words, p);
      skipped_zeros = static_cast<int>(p - first);
    }
    fraction = p;
    fraction_count = ReadDigitRun(words, p, m, room);
    p += fraction_count;
  }
  // The written exponent: its significant digits, up to one more than the
  // cap has, tell whether it reaches the cap.
  int written = 0;
  if (words.At(p) == 'E' || words.At(p) == 'e') {
    ++p;
    if (p == end) return std::nullopt;
    bool exponent_negative;
    p = SkipZeros(words, PastSign(p, exponent_negative));
    std::uint64_t digits = 0;
    int exponent_room = kExponentCapDigits;
    const int count = ReadDigitRun(words, p, digits, exponent_room);
    p += count;
    written = count > kExponentCapDigits || digits > kExponentCap ? kExponentCap : static_cast<int>(digits);
    if (exponent_negative) written = -written;
  }
  if (p != end) return std::nullopt;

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

  if (m == 0) return SignedZeroOrInfinity(negative, false);
  if (written <= -kExponentCap) return SignedZeroOrInfinity(negative, false);
  if (written >= kExponentCap) return SignedZeroOrInfinity(negative, true);
  k += written;
  if (k <= kExponentZero) return SignedZeroOrInfinity(negative, false);
  if (k >= kExponentInfinity) return SignedZeroOrInfinity(negative, true);
  return ScaleToBinary(m, k, negative);
}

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

std::optional<double> ReadAny(std::string_view text, const NumberFormatSettings& settings) {
  const char decimal = settings.decimal_separator;
  const char thousands = settings.thousands_separator;
  const char* const data = text.data();
  const std::size_t size = text.size();
  // Separators are screened on the text as it stands, blanks included.
  if (thousands != decimal && Contains(text, thousands)) return std::nullopt;
  if (decimal != '.' && Contains(text, '.')) return std::nullopt;
  const bool in_place = ReadsInPlace(decimal);
  // Where the decimal separator becomes '.', when that takes a copy.
  const std::size_t point = in_place ? std::string_view::npos : text.find(decimal);

  std::size_t first = 0;
  std::size_t last = size;
  while (first < last && first != point && IsTrimmed(data[first])) ++first;
  while (last > first && last - 1 != point && IsTrimmed(data[last - 1])) --last;
  const std::size_t length = last - first;
  if (length == 0 || length > kMaxParsedLength) return std::nullopt;
  if (in_place && last >= kWordRoom) return ReadTrimmed(data + first, TextWords{data + last}, decimal);

  // Short texts and unusual separators: a copy, with '.' for the separator.
  CopiedText copy(data + first, length);
  if (point != std::string_view::npos) {
    copy.Text()[point - first] = '.';
  } else if (decimal != '.') {
    // A separator read in place is never trimmed: its first occurrence is here.
    if (void* at = std::memchr(copy.Text(), decimal, length)) *static_cast<char*>(at) = '.';
  }
  return ReadTrimmed(copy.Text(), copy.Words(), '.');
}

// ---------------------------------------------------------------------------
// The one-pass reader

// Reads the common shape from p, the whole text; `point` reads in place.
// Such a text needs no rounding of M, and each digit after the point lowers
// the exponent by one.
[[gnu::always_inline]] inline bool ReadCommonShapeAt(const char* p, const TextWords& words, char point,
                                                     double& value) {
  const char* const end = words.end;
  bool negative;
  p = PastSign(p, negative);
  if (p == end) return false;

  std::uint64_t m = 0;
  // Room left in m. Leading zeros before the point may take some of it,
  // which only sends a few odd texts on to the full reader.
  int room = kSignificandDigits;
  // Digits after the point, zeros skipped right after it included: each
  // lowers the exponent by one.
  int fraction = 0;
  bool fraction_goes_on = false;
  const std::uint64_t head = words.Word(p);
  const std::uint64_t head_values = DigitValues(head);
  const auto point_char = static_cast<unsigned char>(point);
  if ((head_values & 0xFF) < 10 && ((head >> 8) & 0xFF) == point_char) {
    // One digit and the point, as in every scientific text. Zeros right
    // after the point are skipped while no non-zero digit came before them
    // (without a branch: values below 1 and above it are both common).
    m = head_values & 0xFF;
    room -= static_cast<int>(m != 0);
    p += 2;
    fraction = LeadingZeroCount(DigitValues(words.Word(p))) & -static_cast<int>(m == 0);
    p += fraction;
    fraction_goes_on = true;
  } else if (const int whole = LeadingDigitCount(head_values);
             whole < 8 && ((head >> (8 * whole)) & 0xFF) == point_char) {
    // The point inside the first word: the digits on both sides of it
    // joined into one word, the point left out.
    const std::uint64_t before = (std::uint64_t{1} << (8 * whole)) - 1;
    const std::uint64_t joined = (head & before) | (words.Word(p + 1) & ~before);
    const std::uint64_t values = DigitValues(joined);
    const int count = LeadingDigitCount(values);
    if (count < 8) {
      m = FirstDigitsValue(values, count);
    } else {
      m = EightDigitsValue(values);
      fraction_goes_on = true;
    }
    room -= count;
    fraction = count - whole;
    p += count + 1;
  } else {
    // A long digit run, or no point.
    const int digits = ReadWholeDigitRun(words, p, m, room);
    if (digits < 0) return false;
    p += digits;
    fraction_goes_on = words.At(p) == point;
    p += fraction_goes_on ? 1 : 0;
  }
  if (fraction_goes_on) {
    const int digits = ReadWholeDigitRun(words, p, m, room);
    if (digits < 0) return false;
    p += digits;
    fraction += digits;
  }
  int written = 0;
  if ((words.At(p) | 0x20) == 'e') {
    ++p;
    if (p == end) return false;
    bool below;
    p = PastSign(p, below);
    std::uint64_t digits = 0;
    int exponent_room = kOnePassExponentDigits;
    const int count = ReadWholeDigitRun(words, p, digits, exponent_room);
    if (count < 0) return false;
    written = static_cast<int>(digits);
    if (below) written = -written;
    p += count;
  }
  if (p != end) return false;

  value = m == 0 ? SignedZeroOrInfinity(negative, false) : ScaleToBinary(m, written - fraction, negative);
  return true;
}

// Whether a text that ReadCommonShapeAt accepts needs no screening under
// these separators: the decimal separator reads in place, and the thousands
// separator is the same one, or a character ReadCommonShapeAt never accepts
// (a text holding it fails there, and the full reader rejects it).
bool ScreeningImplied(const NumberFormatSettings& settings) {
  const char decimal = settings.decimal_separator;
  const char thousands = settings.thousands_separator;
  return ReadsInPlace(decimal) && (thousands == decimal || !HasClass(thousands, kNumberSyntax));
}

[[gnu::always_inline]] inline bool ReadCommon(std::string_view text, const NumberFormatSettings& settings,
                                              double& value) {
  const std::size_t size = text.size();
  if (size == 0 || size > kMaxParsedLength || IsTrimmed(text.front()) || IsTrimmed(text.back()) ||
      !ScreeningImplied(settings)) {
    return false;
  }
  const char point = settings.decimal_separator;
  if (size >= kWordRoom) return ReadCommonShapeAt(text.data(), TextWords{text.data() + size}, point, value);
  CopiedText copy(text.data(), size);
  return ReadCommonShapeAt(copy.Text(), copy.Words(), point, value);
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

namespace detail {

bool ReadCommonShape(std::string_view text, const NumberFormatSettings& settings, double& value) {
  return ReadCommon(text, settings, value);
}

std::optional<double> ReadAnyShape(std::string_view text, const NumberFormatSettings& settings) {
  return ReadAny(text, settings);
}

}  // namespace detail

double ParseValue(std::string_view text) {
  const NumberFormatSettings& settings = NumberFormat();
  double value;
  if (ReadCommon(text, settings, value)) return value;
  const std::optional<double> parsed = ReadAny(text, settings);
  if (!parsed) ThrowInvalidFloat(text);
  return *parsed;
}

}  // namespace restart
