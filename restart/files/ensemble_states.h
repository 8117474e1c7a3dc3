// The members of an ensemble as read: their paths and their complete
// records one after another.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "restart/record/record_layout.h"

namespace restart {

struct EnsembleStates {
  std::vector<std::string> paths;
  std::vector<double> values;  // paths.size() * kValueCount

  std::span<const double> Record(std::size_t member) const {
    return std::span<const double>(values).subspan(member * kValueCount, kValueCount);
  }
};

}  // namespace restart
