#include "restart/numerics/ensemble_stats.h"

#include <cmath>
#include <limits>

#include "restart/numerics/double_double.h"
#include "restart/numerics/exact_sum.h"
#include "restart/record/record_layout.h"

namespace restart {
namespace {

using detail::DoubleDouble;
using detail::TwoSum;

// The figures of one variable, gathered in two passes over its members: the
// values (count, extremes, the exact sum), then their deviations from the
// rounded mean.
class Accumulator {
 public:
  void First(double value, std::size_t member) noexcept {
    if (!std::isfinite(value)) return;
    if (figures_.count == 0 || value < figures_.min) {
      figures_.min = value;
      figures_.min_member = member;
    }
    if (figures_.count == 0 || value > figures_.max) {
      figures_.max = value;
      figures_.max_member = member;
    }
    ++figures_.count;
    sum_.Add(value);
    all_negative_zero_ = all_negative_zero_ && value == 0 && std::signbit(value);
  }

  // After the first pass: the mean; true when a second pass is wanted.
  bool EndFirst() noexcept {
    if (figures_.count == 0) return false;
    figures_.mean = all_negative_zero_ ? -0.0 : sum_.RoundedQuotient(figures_.count);
    return figures_.count >= 2;
  }

  void Second(double value) noexcept {
    if (!std::isfinite(value) || overflow_) return;
    const DoubleDouble deviation = TwoSum(value, -figures_.mean);
    if (!std::isfinite(deviation.hi)) {
      overflow_ = true;  // a spread past the largest double
      return;
    }
    squares_.AddProduct(deviation.hi, deviation.hi);
    if (deviation.lo != 0) {  // most deviations are exact as they are
      squares_.AddProduct(deviation.hi, deviation.lo);
      squares_.AddProduct(deviation.hi, deviation.lo);
      squares_.AddProduct(deviation.lo, deviation.lo);
    }
  }

  EnsembleFigures End() noexcept {
    if (figures_.count < 2) return figures_;
    if (overflow_) {
      figures_.sd = std::numeric_limits<double>::infinity();
      return figures_;
    }
    // sum((x - mean)^2) = sum((x - exact)^2) + count * (exact - mean)^2, and
    // count * (exact - mean) = sum - count * mean, which is exact here.
    // (Taken as the exact product of two doubles, which cannot overflow.)
    const std::uint64_t count = figures_.count;
    ExactSum offset = sum_;
    offset.AddMultiple(-figures_.mean, count);
    const double off = offset.Rounded();
    squares_.AddProduct(-off, off / static_cast<double>(count));
    const double variance = squares_.RoundedQuotient(count - 1);
    figures_.sd = variance > 0 ? std::sqrt(variance) : 0.0;
    return figures_;
  }

 private:
  EnsembleFigures figures_;
  ExactSum sum_;
  ExactSum squares_;
  bool all_negative_zero_ = true;
  bool overflow_ = false;
};

}  // namespace

EnsembleFigures MeasureEnsemble(MemberColumn members) {
  Accumulator accumulator;
  for (std::size_t m = 0; m < members.size; ++m) accumulator.First(members[m], m);
  if (accumulator.EndFirst()) {
    for (std::size_t m = 0; m < members.size; ++m) accumulator.Second(members[m]);
  }
  return accumulator.End();
}

std::vector<EnsembleFigures> MeasureEnsembleRows(std::span<const double> rows, std::size_t width) {
  const std::size_t members = width == 0 ? 0 : rows.size() / width;
  std::vector<Accumulator> accumulators(width);
  // Row by row, as the members lie in memory.
  for (std::size_t m = 0; m < members; ++m) {
    const double* row = rows.data() + m * width;
    for (std::size_t k = 0; k < width; ++k) accumulators[k].First(row[k], m);
  }
  bool second = false;
  for (Accumulator& accumulator : accumulators) second = accumulator.EndFirst() || second;
  if (second) {
    for (std::size_t m = 0; m < members; ++m) {
      const double* row = rows.data() + m * width;
      for (std::size_t k = 0; k < width; ++k) accumulators[k].Second(row[k]);
    }
  }
  std::vector<EnsembleFigures> figures;
  figures.reserve(width);
  for (Accumulator& accumulator : accumulators) figures.push_back(accumulator.End());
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
  const DoubleDouble deviation = TwoSum(value, -mean);
  if (!std::isfinite(deviation.hi)) return mean + factor * deviation.hi;
  ExactSum result;
  result.Add(mean);
  result.AddProduct(factor, deviation.hi);
  result.AddProduct(factor, deviation.lo);
  // A zero result keeps the sign of a zero value (a factor of 1 keeps -0).
  if (result.IsZero()) return value == 0 ? value : 0.0;
  return result.Rounded();
}

}  // namespace restart
