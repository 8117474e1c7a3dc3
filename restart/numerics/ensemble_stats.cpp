#include "restart/numerics/ensemble_stats.h"

#include <cmath>

#include "restart/numerics/exact_sum.h"
#include "restart/record/record_layout.h"

namespace restart {
namespace {

// a + b as the rounded sum and its error, together exactly a + b (Knuth's
// two-sum; finite inputs whose sum does not overflow).
struct TwoSum {
  double sum;
  double error;
};

TwoSum AddExactly(double a, double b) noexcept {
  const double sum = a + b;
  const double b_part = sum - a;
  const double error = (a - (sum - b_part)) + (b - b_part);
  return {sum, error};
}

}  // namespace

EnsembleFigures MeasureEnsemble(MemberColumn members) {
  EnsembleFigures figures;
  ExactSum sum;
  bool all_negative_zero = true;
  for (std::size_t m = 0; m < members.size; ++m) {
    const double value = members[m];
    if (!std::isfinite(value)) continue;
    if (figures.count == 0 || value < figures.min) {
      figures.min = value;
      figures.min_member = m;
    }
    if (figures.count == 0 || value > figures.max) {
      figures.max = value;
      figures.max_member = m;
    }
    ++figures.count;
    sum.Add(value);
    all_negative_zero = all_negative_zero && value == 0 && std::signbit(value);
  }
  if (figures.count == 0) return figures;
  const std::uint64_t count = figures.count;
  figures.mean = all_negative_zero ? -0.0 : sum.RoundedQuotient(count);
  if (figures.count < 2) return figures;

  const double mean = figures.mean;
  ExactSum squares;
  for (std::size_t m = 0; m < members.size; ++m) {
    const double value = members[m];
    if (!std::isfinite(value)) continue;
    const TwoSum deviation = AddExactly(value, -mean);
    if (!std::isfinite(deviation.sum)) {
      // A spread past the largest double.
      figures.sd = std::numeric_limits<double>::infinity();
      return figures;
    }
    squares.AddProduct(deviation.sum, deviation.sum);
    squares.AddProduct(deviation.sum, deviation.error);
    squares.AddProduct(deviation.sum, deviation.error);
    squares.AddProduct(deviation.error, deviation.error);
  }
  // sum((x - mean)^2) = sum((x - exact)^2) + count * (exact - mean)^2, and
  // count * (exact - mean) = sum - count * mean, which is exact here.
  ExactSum offset = sum;
  offset.AddMultiple(-mean, count);
  // (Taken as the exact product of two doubles, which cannot overflow.)
  const double off = offset.Rounded();
  squares.AddProduct(-off, off / static_cast<double>(count));
  const double variance = squares.RoundedQuotient(count - 1);
  figures.sd = variance > 0 ? std::sqrt(variance) : 0.0;
  return figures;
}

double GroupTotal(std::span<const double> record, const NameGroup& group) {
  ExactSum sum;
  bool nan = false;
  bool positive_infinity = false;
  bool negative_infinity = false;
  for (const int index : group.indices) {
    const double value = record[static_cast<std::size_t>(index)];
    if (std::isnan(value)) {
      nan = true;
    } else if (std::isinf(value)) {
      (value > 0 ? positive_infinity : negative_infinity) = true;
    } else {
      sum.Add(value);
    }
  }
  // As double arithmetic gives them: NaN wins, and so does inf - inf.
  if (nan || (positive_infinity && negative_infinity)) return kNoFigure;
  if (positive_infinity) return std::numeric_limits<double>::infinity();
  if (negative_infinity) return -std::numeric_limits<double>::infinity();
  return sum.Rounded();
}

std::span<const StatisticsEntry> StatisticsEntries() {
  static const std::vector<StatisticsEntry> entries = [] {
    std::vector<StatisticsEntry> list;
    for (int k = 0; k < kValueCount; ++k) {
      list.push_back({kVariableNames[static_cast<std::size_t>(k)], k, nullptr});
      for (const NameGroup& group : NameGroups()) {
        if (group.indices.back() == k) list.push_back({group.stem, -1, &group});
      }
    }
    return list;
  }();
  return entries;
}

std::vector<bool> ChosenStatisticsEntries(std::span<const std::string> names) {
  const std::span<const StatisticsEntry> entries = StatisticsEntries();
  std::vector<bool> chosen(entries.size(), names.empty());
  for (const std::string& name : names) {
    const bool pattern = IsNamePattern(name);
    bool any = false;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (pattern ? MatchesNamePattern(name, entries[e].name) : name == entries[e].name) {
        chosen[e] = true;
        any = true;
      }
    }
    if (!any) {
      if (!pattern) RequireValueIndex(name);  // raises, with suggestions
      ValueIndicesOfNames(std::span<const std::string>(&name, 1));  // raises for the pattern
    }
  }
  return chosen;
}

double InflatedValue(double value, double mean, double factor) noexcept {
  if (!std::isfinite(value) || !std::isfinite(mean) || value == mean) return value;
  const TwoSum deviation = AddExactly(value, -mean);
  if (!std::isfinite(deviation.sum)) return mean + factor * deviation.sum;
  ExactSum result;
  result.Add(mean);
  result.AddProduct(factor, deviation.sum);
  result.AddProduct(factor, deviation.error);
  // A zero result keeps the sign of a zero value (a factor of 1 keeps -0).
  if (result.IsZero()) return value == 0 ? value : 0.0;
  return result.Rounded();
}

}  // namespace restart
