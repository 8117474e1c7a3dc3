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
// - a file that is no restart record at all: more than half of its values
//   finite yet implausible for a double of any model state (random bytes,
//   text, pairs of single-precision values), once per file with the count
//   (IsRecordValue); its other value findings are then left out;
// - values outside their bounds: below a description's valid_min or above
//   its valid_max, or a negative amount where the variable cannot be
//   negative, by the bounds rule (value_bounds.h: a negative subnormal
//   counts as zero), each by its value number.
// A file of zeros only has no finding; nor have -0, whole numbers, tiny
// pools and the odd subnormal that a model leaves.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "restart/files/record_files.h"
#include "restart/record/state_description.h"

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
  kNotARecord,      // count: the finite values implausible for a record
                    // (IsRecordValue); of: the whole values in the file
  kBelowMinimum,    // value_index, value; bound: the variable's Minimum()
                    // (FindOutOfBounds)
  kAboveMaximum,    // value_index, value; bound: its Maximum()
};

struct Finding {
  FindingKind kind;
  std::uint64_t count = 0;
  std::uint64_t of = 0;
  std::uint64_t value_index = 0;
  double value = 0;
  double bound = 0;
  // For kBelowMinimum: the bound is the built-in "cannot be negative", not
  // a description's valid_min (OutOfBounds::cannot_be_negative).
  bool cannot_be_negative = false;

  friend bool operator==(const Finding& a, const Finding& b) {
    return a.kind == b.kind && a.count == b.count && a.of == b.of &&
           a.value_index == b.value_index &&
           std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value) &&
           std::bit_cast<std::uint64_t>(a.bound) == std::bit_cast<std::uint64_t>(b.bound) &&
           a.cannot_be_negative == b.cannot_be_negative;
  }
};

// True when `value` is zero or a normal number of a magnitude from
// kPlausibleMagnitudeMin to kPlausibleMagnitudeMax.
bool IsPlausibleValue(double value) noexcept;

// True when the 8 bytes of `value` look like two single-precision values
// side by side, as a file of floats read as doubles gives them: its low and
// high 32 bits, each read as a float, are non-zero normal floats of one
// sign within a factor of 2^10 of each other (neighbouring values of a
// state). A double computed by a model has random low bits and passes
// this by chance for about 4 % of its values; one with zero low bits (a
// whole number, a float widened to double) never does.
bool LooksLikeFloatPair(double value) noexcept;

// True when `value` may be a value of a model state: zero, or a normal
// number of plausible magnitude (IsPlausibleValue) that does not look like
// a pair of floats. NaN and infinite values are findings of their own and
// count as neither here.
bool IsRecordValue(double value) noexcept;

// The most values of a file whose values are looked at: a file of more is
// no restart file (those of get and set are refused unread beyond it), and
// its length says so (AddUnread), so that a huge or sparse file costs no
// time.
inline constexpr std::uint64_t kMaxCheckedValues = kMaxWholeValues;

// The findings of one file, gathered while its values are read in chunks.
class RestartCheck {
 public:
  // Bounds from `description` (kept by reference: it must outlive the check).
  explicit RestartCheck(const StateDescription& description = BuiltInDescription())
      : description_(&description) {}

  // Looks at the next whole values of the file, `values`, in file order
  // from the first on. Never fails.
  void Add(std::span<const double> values);

  // Takes a file of `value_count` values (more than kMaxCheckedValues),
  // none of them read, by its length alone: Findings then gives the length
  // findings only. Instead of Add.
  void AddUnread(std::uint64_t value_count);

  // Every finding of a file that held the values given to Add and then
  // `trailing_bytes` (0 to 7) after them, in this order: length, byte
  // order, then the values in file order (NaN and infinite alike), the
  // count of those not listed last; or, for a file that is no record, the
  // length and kNotARecord alone; for one taken unread, the length alone.
  std::vector<Finding> Findings(std::uint64_t trailing_bytes) const;

 private:
  void AddValueFinding(Finding finding);

  const StateDescription* description_;
  std::vector<Finding> value_findings_;
  std::uint64_t not_listed_ = 0;
  std::uint64_t next_index_ = 0;
  std::uint64_t non_zero_ = 0;
  std::uint64_t plausible_reversed_ = 0;
  std::uint64_t implausible_ = 0;  // finite values that IsRecordValue refuses
  bool unread_ = false;            // AddUnread: the length alone
};

}  // namespace restart
