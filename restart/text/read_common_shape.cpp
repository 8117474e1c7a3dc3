// The value reader's one-pass reader: the shape a cell nearly always holds
// (value_text_detail.h), read in one pass without a copy. Such a text needs
// no rounding of M, and each digit after the point lowers the exponent by
// one; any other text is left to the full reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "restart/text/digit_words.h"
#include "restart/text/number_format.h"
#include "restart/text/scale_to_binary.h"
#include "restart/text/separator_classes.h"
#include "restart/text/value_text_detail.h"

namespace restart::detail {
namespace {

// Written exponents of up to this many digits are read in one pass.
constexpr int kOnePassExponentDigits = 4;

// Reads the common shape from p, the whole text; `point` reads in place.
// Such a text needs no rounding of M, and each digit after the point lowers
// the exponent by one.
[[gnu::always_inline]] inline bool ReadCommonShapeAt(const char* p, const TextWords& words,
                                                     char point, double& value) {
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

  value = m == 0 ? SignedZeroOrInfinity(negative, false)
                 : ScaleToBinary(m, written - fraction, negative);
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

}  // namespace

bool ReadCommonShape(std::string_view text, const NumberFormatSettings& settings, double& value) {
  const std::size_t size = text.size();
  if (size == 0 || size > kMaxParsedLength || IsTrimmed(text.front()) || IsTrimmed(text.back()) ||
      !ScreeningImplied(settings)) {
    return false;
  }
  const char point = settings.decimal_separator;
  if (size >= kWordRoom)
    return ReadCommonShapeAt(text.data(), TextWords{text.data() + size}, point, value);
  CopiedText copy(text.data(), size);
  return ReadCommonShapeAt(copy.Text(), copy.Words(), point, value);
}

}  // namespace restart::detail
