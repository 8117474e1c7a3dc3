// The value reader's first step, which both of its readers take: the
// characters of a text eight at a time, as one 64-bit word, and the digit
// runs read from such words through one digit reader. Internals of
// ParseValue (value_text.h); not for other callers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "restart/text/power_of_ten.h"

namespace restart::detail {

static_assert(std::endian::native == std::endian::little);

// Longest text, after trimming, that is read at all.
inline constexpr std::size_t kMaxParsedLength = 255;

constexpr bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The characters that the value reader trims from both ends: 0 to 32.
inline bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

inline std::uint64_t LoadEight(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// One word: eight characters.
inline constexpr std::size_t kWordRoom = 8;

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
inline constexpr std::uint64_t kZeroChars = 0x3030303030303030;

inline std::uint64_t DigitValues(std::uint64_t word) { return word - kZeroChars; }

// How many of the characters, from the first, are digits (0 to 8).
inline int LeadingDigitCount(std::uint64_t values) {
  // A byte of 10 or more reaches its top bit once 0x76 is added; a wrapped one has it set.
  const std::uint64_t other = (values | (values + 0x7676767676767676)) & 0x8080808080808080;
  return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// How many of the characters, from the first, are '0'; at most 7, which
// is never more than there are.
inline int LeadingZeroCount(std::uint64_t values) {
  return std::countr_zero(values | (std::uint64_t{1} << 63)) / 8;
}

// The value of eight digits, the first the most significant.
inline std::uint64_t EightDigitsValue(std::uint64_t values) {
  constexpr std::uint64_t kMask = 0x000000FF000000FF;
  constexpr std::uint64_t kMul1 = 100 + (1000000ull << 32);
  constexpr std::uint64_t kMul2 = 1 + (10000ull << 32);
  values = (values * 10) + (values >> 8);  // pairs of digits in every other byte
  return (((values & kMask) * kMul1) + (((values >> 16) & kMask) * kMul2)) >> 32;
}

// The value of the first `count` (0 to 7) digits: they move to the top,
// behind zero bytes. (Two shifts, as one of 64 bits is undefined.)
inline std::uint64_t FirstDigitsValue(std::uint64_t values, int count) {
  return EightDigitsValue((values << (63 - 8 * count)) << 1);
}

// Past the '0' characters at p.
inline const char* SkipZeros(const TextWords& words, const char* p) {
  for (;;) {
    const std::uint64_t other = words.Word(p) ^ kZeroChars;
    if (other != 0) return p + std::countr_zero(other) / 8;
    p += 8;
  }
}

// Length of the digit run at p.
inline int DigitRunLength(const TextWords& words, const char* p) {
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
[[gnu::always_inline]] inline int ReadDigitRun(const TextWords& words, const char* p,
                                               std::uint64_t& m, int& room) {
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
inline const char* PastSign(const char* p, bool& negative) {
  negative = *p == '-';
  return p + static_cast<int>(negative | (*p == '+'));
}

}  // namespace restart::detail
