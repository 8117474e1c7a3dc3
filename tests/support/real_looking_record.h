// A restart record whose values look like a spun-up model state: soil
// water fractions, carbon pools of hundreds, nitrogen pools of a few units,
// layer depths, and zeros where pools are empty. For tests that must tell
// such a state from garbage (the byte-order check) or change it (scale,
// perturb).
#pragma once

#include <string_view>
#include <vector>

#include "restart/record/record_layout.h"

namespace restart::testing {

inline std::vector<double> RealLookingRecord() {
  // Rows 140 to 287, "leafn" to "NO310", are the nitrogen pools.
  constexpr int kFirstNitrogen = 139;
  constexpr int kLastNitrogen = 286;
  std::vector<double> values;
  for (int k = 0; k < kValueCount; ++k) {
    const std::string_view name = kVariableNames[k];
    const double spread = 1 + k / 1000.0;  // no two values alike
    double value = 812.25 * spread;         // carbon pools and the rest
    if (name.ends_with("_transfer") || name.starts_with("annmax")) {
      value = 0;
    } else if (name.starts_with("soilw") || name.starts_with("VWC")) {
      value = 0.31 * spread;
    } else if (name.starts_with("dz_")) {
      value = 0.5 * spread;
    } else if (kFirstNitrogen <= k && k <= kLastNitrogen) {
      value = 3.7 * spread;
    }
    values.push_back(value);
  }
  return values;
}

}  // namespace restart::testing
