// What is wrong with a restart file, found from its length and its values
// alone (a restart file has no header to tell a truncated, foreign or
// corrupted file from a good one):
// - a length that is not one complete record: fewer values, more values,
//   bytes after the last whole value;
// - NaN and infinite values, each by its value number;
// - values that look written in the other byte order: more than half of
//   the non-zero values are implausible as little-endian doubles (NaN,
//   infinite, subnormal, or of magnitude above kPlausibleMagnitudeMax or
//   below kPlausibleMagnitudeMin) while their byte-reversed readings are
//   plausible. Once per file, with the count; the NaN and infinite values
//   that such a file shows are then no findings of their own, being
//   artefacts of the byte order.
// A file of zeros only has no finding.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace restart {

// The magnitudes that a state of the model plausibly holds (zero aside).
inline constexpr double kPlausibleMagnitudeMax = 1e30;
inline constexpr double kPlausibleMagnitudeMin = 1e-30;

// The NaN and infinite values listed per file, one finding each; the rest
// are counted in one kMoreNotListed finding, so that a huge file of NaNs
// costs no more memory than these.
inline constexpr std::size_t kMaxListedValues = 1000;

enum class FindingKind {
  kFewerValues,     // count: whole values in the file; of: kValueCount
  kMoreValues,      // count: whole values in the file; of: kValueCount
  kTrailingBytes,   // count: bytes after the last whole value (1 to 7)
  kNan,             // value_index: its value number; value: the NaN
  kInfinite,        // value_index and value, as for kNan
  kMoreNotListed,   // count: NaN and infinite values beyond the listed ones
  kOtherByteOrder,  // count: the values that read plausibly reversed; of:
                    // the non-zero values
};

struct Finding {
  FindingKind kind;
  std::uint64_t count = 0;
  std::uint64_t of = 0;
  std::uint64_t value_index = 0;
  double value = 0;

  friend bool operator==(const Finding& a, const Finding& b) {
    return a.kind == b.kind && a.count == b.count && a.of == b.of &&
           a.value_index == b.value_index &&
           std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
  }
};

// True when `value` is zero or a normal number of a magnitude from
// kPlausibleMagnitudeMin to kPlausibleMagnitudeMax.
bool IsPlausibleValue(double value) noexcept;

// The findings of one file, gathered while its values are read in chunks.
class RestartCheck {
 public:
  // Looks at the next whole values of the file, `values`, in file order
  // from the first on. Never fails.
  void Add(std::span<const double> values);

  // Every finding of a file that held the values given to Add and then
  // `trailing_bytes` (0 to 7) after them, in this order: length, byte
  // order, then the values in file order (NaN and infinite alike), the
  // count of those not listed last.
  std::vector<Finding> Findings(std::uint64_t trailing_bytes) const;

 private:
  std::vector<Finding> value_findings_;
  std::uint64_t not_listed_ = 0;
  std::uint64_t next_index_ = 0;
  std::uint64_t non_zero_ = 0;
  std::uint64_t plausible_reversed_ = 0;
};

}  // namespace restart
