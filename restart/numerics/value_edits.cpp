#include "restart/numerics/value_edits.h"

#include <cmath>

namespace restart {

std::optional<EditRefusal> ApplyEdits(std::span<double> values, std::span<const ValueEdit> edits) {
  for (std::size_t e = 0; e < edits.size(); ++e) {
    const ValueEdit& edit = edits[e];
    for (const int index : edit.value_indices) {
      double& value = values[static_cast<std::size_t>(index)];
      if (edit.kind == EditKind::kAssign) {
        value = edit.operand;
        continue;
      }
      const double result = edit.kind == EditKind::kScale ? value * edit.operand : value + edit.operand;
      // A sum is exact where it is zero (x + -x); a product of two
      // non-zero values is zero only by underflow.
      const bool underflow =
          edit.kind == EditKind::kScale && result == 0 && value != 0 && edit.operand != 0;
      if (!std::isfinite(result) || underflow) return EditRefusal{e, index, value, result};
      value = result;
    }
  }
  return std::nullopt;
}

}  // namespace restart
