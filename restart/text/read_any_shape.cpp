// The value reader's full reader: any text, by every rule of ParseValue
// (value_text.h). Separators are screened on the text as it stands, the
// blanks at either end trimmed, a copy made where the decimal separator must
// become '.', and the number read from its sign to its written exponent,
// its first 19 significant digits rounded by any after them, then scaled.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "restart/base/ascii.h"
#include "restart/base/binary64.h"
#include "restart/text/digit_words.h"
#include "restart/text/number_format.h"
#include "restart/text/power_of_ten.h"
#include "restart/text/scale_to_binary.h"
#include "restart/text/separator_classes.h"
#include "restart/text/value_text.h"
#include "restart/text/value_text_detail.h"

namespace restart::detail {
namespace {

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

bool EqualsIgnoringCase(const char* text, std::size_t length, const char* lower_word) {
  for (std::size_t i = 0; i < length; ++i) {
    if (lower_word[i] == '\0' || AsciiLower(text[i]) != lower_word[i]) return false;
  }
  return lower_word[length] == '\0';
}

bool AnyNonZero(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (*p != '0') return true;
  }
  return false;
}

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
    written = count > kExponentCapDigits || digits > kExponentCap ? kExponentCap
                                                                  : static_cast<int>(digits);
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

}  // namespace

std::optional<double> ReadAnyShape(std::string_view text, const NumberFormatSettings& settings) {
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
  if (in_place && last >= kWordRoom)
    return ReadTrimmed(data + first, TextWords{data + last}, decimal);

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

}  // namespace restart::detail
