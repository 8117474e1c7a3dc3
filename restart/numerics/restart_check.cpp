#include "restart/numerics/restart_check.h"

#include <cmath>

#include "restart/record/byte_order.h"
#include "restart/record/record_layout.h"

namespace restart {

bool IsPlausibleValue(double value) noexcept {
  if (value == 0) return true;
  if (!std::isnormal(value)) return false;  // NaN, infinite or subnormal
  const double magnitude = std::fabs(value);
  return kPlausibleMagnitudeMin <= magnitude && magnitude <= kPlausibleMagnitudeMax;
}

void RestartCheck::Add(std::span<const double> values) {
  for (const double value : values) {
    const std::uint64_t index = next_index_++;
    if (value == 0) continue;
    ++non_zero_;
    if (!IsPlausibleValue(value) && IsPlausibleValue(ByteSwapped(value))) ++plausible_reversed_;
    if (std::isfinite(value)) continue;
    if (value_findings_.size() == kMaxListedValues) {
      ++not_listed_;
      continue;
    }
    Finding finding{std::isnan(value) ? FindingKind::kNan : FindingKind::kInfinite};
    finding.value_index = index;
    finding.value = value;
    value_findings_.push_back(finding);
  }
}

std::vector<Finding> RestartCheck::Findings(std::uint64_t trailing_bytes) const {
  std::vector<Finding> findings;
  constexpr auto kComplete = static_cast<std::uint64_t>(kValueCount);
  if (next_index_ < kComplete) findings.push_back({FindingKind::kFewerValues, next_index_, kComplete});
  if (next_index_ > kComplete) findings.push_back({FindingKind::kMoreValues, next_index_, kComplete});
  if (trailing_bytes != 0) findings.push_back({FindingKind::kTrailingBytes, trailing_bytes});
  // "More than half": a file of good values with a few odd ones stays a
  // file of good values.
  if (plausible_reversed_ > non_zero_ - plausible_reversed_) {
    findings.push_back({FindingKind::kOtherByteOrder, plausible_reversed_, non_zero_});
    return findings;
  }
  findings.insert(findings.end(), value_findings_.begin(), value_findings_.end());
  if (not_listed_ != 0) findings.push_back({FindingKind::kMoreNotListed, not_listed_});
  return findings;
}

}  // namespace restart
