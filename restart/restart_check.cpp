/*
 * Checks a restart file's length and values: the constructor turns the byte size into length
 * findings, Add takes the values in file order in any number of chunks and counts them, and
 * Findings reports the length findings first, then either one byte-order finding or the NaN and
 * infinite values, listed up to a cap, with a count of the rest.
 */
#include "restart/restart_check.h"

#include <cmath>

#include "restart/byte_order.h"
#include "restart/record_layout.h"

namespace restart {

bool IsPlausibleValue(double value) noexcept {
  // Zero passes before the isnormal test, which would reject it as not normal.
  if (value == 0) return true;
  if (!std::isnormal(value)) return false;  // NaN, infinite or subnormal
  const double magnitude = std::fabs(value);
  return kPlausibleMagnitudeMin <= magnitude && magnitude <= kPlausibleMagnitudeMax;
}

RestartCheck::RestartCheck(std::uint64_t file_size) {
  // A size of 2890 bytes gives 361 values and 2 trailing bytes, so only a trailing-bytes finding.
  const std::uint64_t values = file_size / kRecordSize;
  const std::uint64_t trailing = file_size % kRecordSize;
  constexpr auto kComplete = static_cast<std::uint64_t>(kValueCount);
  if (values < kComplete) length_findings_.push_back({FindingKind::kFewerValues, values, kComplete});
  if (values > kComplete) length_findings_.push_back({FindingKind::kMoreValues, values, kComplete});
  if (trailing != 0) length_findings_.push_back({FindingKind::kTrailingBytes, trailing});
}

void RestartCheck::Add(std::span<const double> values) {
  for (const double value : values) {
    // Indices run on across calls, so chunks must be added in file order.
    const std::uint64_t index = next_index_++;
    if (value == 0) continue;
    ++non_zero_;
    const bool plausible = IsPlausibleValue(value);
    // Only non-zero values that fail as stored but pass byte-swapped count toward the other byte
    // order.
    if (!plausible && IsPlausibleValue(ByteSwapped(value))) ++plausible_reversed_;
    if (!std::isnan(value) && !std::isinf(value)) continue;
    // Past the cap, NaN and infinite values are only counted, and later reported as one
    // kMoreNotListed finding.
    if (value_findings_.size() == kMaxListedValues) {
      ++not_listed_;
      continue;
    }
    Finding finding{std::isnan(value) ? FindingKind::kNan : FindingKind::kInfinite};
    finding.value_index = index;
    finding.negative = std::isinf(value) && value < 0;
    value_findings_.push_back(finding);
  }
}

std::vector<Finding> RestartCheck::Findings() const {
  std::vector<Finding> findings = length_findings_;
  // "More than half": a file of good values with a few odd ones stays a
  // file of good values.
  if (plausible_reversed_ > non_zero_ - plausible_reversed_) {
    // With 6 of 10 non-zero values reversed, 6 > 4 gives this finding and drops the per-value
    // ones; 5 of 10, or no non-zero values, do not.
    findings.push_back({FindingKind::kOtherByteOrder, plausible_reversed_, non_zero_});
    return findings;
  }
  findings.insert(findings.end(), value_findings_.begin(), value_findings_.end());
  if (not_listed_ != 0) findings.push_back({FindingKind::kMoreNotListed, not_listed_});
  return findings;
}

}  // namespace restart
