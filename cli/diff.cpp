#include "cli/diff.h"

#include <algorithm>
#include <cmath>

#include "cli/exact_text.h"
#include "cli/value_labels.h"
#include "restart/record_layout.h"

namespace restart::cli {

bool ValuesMatch(double a, double b, const std::optional<Tolerance>& tolerance) {
  if (!tolerance) return BitsOf(a) == BitsOf(b);
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  if (std::isinf(a) || std::isinf(b)) return false;  // no tolerance bridges the gap to infinity
  const double allowed = tolerance->atol + tolerance->rtol * std::max(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) <= allowed;
}

std::vector<Difference> DiffValues(std::span<const double> a, std::span<const double> b,
                                   const std::optional<Tolerance>& tolerance,
                                   std::uintmax_t first_index) {
  std::vector<Difference> differences;
  const std::size_t count = std::max(a.size(), b.size());
  for (std::size_t k = 0; k < count; ++k) {
    const std::uintmax_t index = first_index + k;
    if (k >= a.size()) {
      differences.push_back({index, std::nullopt, b[k]});
    } else if (k >= b.size()) {
      differences.push_back({index, a[k], std::nullopt});
    } else if (!ValuesMatch(a[k], b[k], tolerance)) {
      differences.push_back({index, a[k], b[k]});
    }
  }
  return differences;
}

AlignedColumns DiffColumns() {
  return AlignedColumns({{"row", Align::kRight},
                         {"name", Align::kLeft},
                         {"a", Align::kLeft},
                         {"b", Align::kLeft},
                         {"b-a", Align::kLeft}});
}

std::vector<std::string> DiffCells(const Difference& d) {
  const auto text_of = [](const std::optional<double>& value) {
    return value ? ExactText(*value) : std::string("-");
  };
  return {RowText(d.value_index), DisplayName(d.value_index), text_of(d.a), text_of(d.b),
          d.a && d.b ? ExactText(*d.b - *d.a) : std::string("-")};
}

std::string DiffSummary(std::uintmax_t differing, std::uintmax_t compared) {
  return std::to_string(differing) + " of " + std::to_string(compared) + " values differ\n";
}

}  // namespace restart::cli
