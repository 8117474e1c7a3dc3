/*
 * Sorts a restart file's doubles, given in chunks, into counts and a capped list of value
 * findings, then turns those into the file's findings. Add numbers every value and counts
 * non-zero, byte-swap-plausible and implausible ones. It lists NaN, infinite and out-of-bounds
 * values. Findings gives the length first, and a byte-order or not-a-record verdict then stands in
 * place of the listed values.
 */
#include "restart/numerics/restart_check.h"

#include <bit>
#include <cmath>

#include "restart/base/byte_order.h"
#include "restart/numerics/value_bounds.h"
#include "restart/record/record_layout.h"

namespace restart {

bool IsPlausibleValue(double value) noexcept {
  // Zero is tested first because std::isnormal(0) is false.
  if (value == 0) return true;
  if (!std::isnormal(value)) return false;  // NaN, infinite or subnormal
  const double magnitude = std::fabs(value);
  return kPlausibleMagnitudeMin <= magnitude && magnitude <= kPlausibleMagnitudeMax;
}

namespace {

// Neighbouring values of a state lie within this many powers of two.
constexpr int kFloatPairExponentSpread = 10;

}  // namespace

bool LooksLikeFloatPair(double value) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto low = static_cast<std::uint32_t>(bits);
  const auto high = static_cast<std::uint32_t>(bits >> 32);
  const auto exponent = [](std::uint32_t single) { return static_cast<int>((single >> 23) & 0xFF); };
  const auto normal = [&](std::uint32_t single) {
    return exponent(single) != 0 && exponent(single) != 0xFF;
  };
  // Low bits of a widened float, or of a whole number, are zero but for
  // the float's last three.
  if ((low & 0x1FFFFFFF) == 0) return false;
  if (!normal(low) || !normal(high) || (low >> 31) != (high >> 31)) return false;
  // Example: float exponent fields 127 and 130 give a spread of -3, within ±10.
  const int spread = exponent(low) - exponent(high);
  return -kFloatPairExponentSpread <= spread && spread <= kFloatPairExponentSpread;
}

bool IsRecordValue(double value) noexcept {
  return value == 0 || (IsPlausibleValue(value) && !LooksLikeFloatPair(value));
}

void RestartCheck::AddValueFinding(Finding finding) {
  // Every value finding goes through this cap, bounds findings included; past it only the count
  // grows.
  if (value_findings_.size() == kMaxListedValues) {
    ++not_listed_;
    return;
  }
  value_findings_.push_back(finding);
}

void RestartCheck::Add(std::span<const double> values) {
  for (const double value : values) {
    // The index advances before the zero test, so zeros still count toward the length and later
    // indices stay in file order.
    const std::uint64_t index = next_index_++;
    if (value == 0) continue;
    ++non_zero_;
    // This is counted before the finiteness test, so a NaN or infinity whose swapped reading is
    // plausible votes for the other byte order.
    if (!IsPlausibleValue(value) && IsPlausibleValue(ByteSwapped(value))) ++plausible_reversed_;
    if (!std::isfinite(value)) {
      Finding finding{std::isnan(value) ? FindingKind::kNan : FindingKind::kInfinite};
      finding.value_index = index;
      finding.value = value;
      AddValueFinding(finding);
      continue;
    }
    // Non-finite values never reach this count. Values past kValueCount still do, but have no
    // variable to bound them.
    if (!IsRecordValue(value)) ++implausible_;
    if (index >= static_cast<std::uint64_t>(kValueCount)) continue;
    const std::optional<OutOfBounds> outside =
        FindOutOfBounds(description_->Variable(static_cast<int>(index)), value);
    if (!outside) continue;
    Finding finding{outside->side == BoundSide::kBelowMinimum ? FindingKind::kBelowMinimum
                                                              : FindingKind::kAboveMaximum};
    finding.value_index = index;
    finding.value = value;
    finding.bound = outside->bound;
    finding.cannot_be_negative = outside->cannot_be_negative;
    AddValueFinding(finding);
  }
}

void RestartCheck::AddUnread(std::uint64_t value_count) {
  // next_index_ stands for the file's length, so the length findings report value_count.
  next_index_ = value_count;
  unread_ = true;
}

std::vector<Finding> RestartCheck::Findings(std::uint64_t trailing_bytes) const {
  std::vector<Finding> findings;
  constexpr auto kComplete = static_cast<std::uint64_t>(kValueCount);
  if (next_index_ < kComplete) findings.push_back({FindingKind::kFewerValues, next_index_, kComplete});
  if (next_index_ > kComplete) findings.push_back({FindingKind::kMoreValues, next_index_, kComplete});
  if (trailing_bytes != 0) findings.push_back({FindingKind::kTrailingBytes, trailing_bytes});
  if (unread_) return findings;
  // "More than half": a file of good values with a few odd ones stays a
  // file of good values.
  if (plausible_reversed_ > non_zero_ - plausible_reversed_) {
    findings.push_back({FindingKind::kOtherByteOrder, plausible_reversed_, non_zero_});
    return findings;
  }
  // "More than half" again: a state may hold a few odd values, garbage
  // holds hardly anything else.
  if (implausible_ > next_index_ - implausible_) {
    findings.push_back({FindingKind::kNotARecord, implausible_, next_index_});
    return findings;
  }
  findings.insert(findings.end(), value_findings_.begin(), value_findings_.end());
  if (not_listed_ != 0) findings.push_back({FindingKind::kMoreNotListed, not_listed_});
  return findings;
}

}  // namespace restart
