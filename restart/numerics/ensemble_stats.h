// An ensemble's own figures: per state variable (and per ten-layer group's
// total) over the members, the count, mean, standard deviation, extremes
// and the members that hold them; and multiplicative inflation of the
// members' deviations from the mean, as assimilation systems use it.
//
// How the figures are made:
// - Members whose value is NaN or infinite are left out of that variable's
//   figures, and `count` says how many are in. A variable without a finite
//   value has count 0 and NaN figures.
// - The mean is the exact sum of the finite values (ExactSum, a fixed-point
//   integer no addition rounds), divided by the count and rounded once to
//   the nearest double, ties to even: the correctly rounded mean, whatever
//   the members' order. {1e16, 1, 1, 1, 1} has mean 2000000000000000.8
//   (the sum, 10000000000000004, exact), where adding in double precision
//   would give 2e15. All -0 give -0.
// - The standard deviation is the sample one, with n - 1: the square root
//   of sum((x - mean)^2) / (count - 1), the sum taken exactly about the
//   rounded mean (each deviation split into two doubles that hold it whole,
//   their products added exactly), less the exact correction for the mean's
//   rounding, count * (exact mean - rounded mean)^2, whose two factors are rounded once each.
//   The quotient is rounded once and its square root once: the result is
//   within about one unit in the last place of the true sample deviation,
//   and 0 for members that are all equal. NaN for a count below 2.
// - The extremes compare values as doubles (so -0 and 0 tie); the member of
//   each is the first to hold it.
// - A group's total, per member, is the exact sum of its ten layers rounded
//   once; NaN or infinite (as double arithmetic would give it) when a layer
//   is, and then left out as any such value.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restart/record/variable_names.h"

namespace restart {

// The members' values of one variable: `size` values, `stride` doubles apart.
struct MemberColumn {
  const double* first = nullptr;
  std::size_t stride = 1;
  std::size_t size = 0;

  double operator[](std::size_t member) const noexcept { return first[member * stride]; }
};

inline constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

struct EnsembleFigures {
  std::size_t count = 0;  // members with a finite value
  double mean = kNoFigure;
  double sd = kNoFigure;
  double min = kNoFigure;
  double max = kNoFigure;
  std::size_t min_member = 0;  // the first member holding min (0 when count is 0)
  std::size_t max_member = 0;
};

// The figures of one variable over its members.
EnsembleFigures MeasureEnsemble(MemberColumn members);

// The figures of each of `width` variables of members that lie row by row
// in `rows` (member m's value k at m * width + k): MeasureEnsemble of each
// column, read in the order of memory.
std::vector<EnsembleFigures> MeasureEnsembleRows(std::span<const double> rows, std::size_t width);

// Member `member`'s total of `group`: its ten values of `record` (a
// complete record) summed exactly and rounded once.
double GroupTotal(std::span<const double> record, const NameGroup& group);

// What the statistics list: each state variable by itself, and each
// ten-layer group's total under its stem ("soilw"), right after its tenth
// layer.
struct StatisticsEntry {
  std::string_view name;
  int value_index = -1;                // a variable's value number
  const NameGroup* group = nullptr;    // or the group whose total this is
};

// Every entry, in record order: 361 variables and 21 group totals.
std::span<const StatisticsEntry> StatisticsEntries();

// The entries whose name `names` give or match (names and shell patterns,
// as --names takes them: "soil1c*" chooses soil1c1 to soil1c10 and the
// total soil1c; "soil1c" the total alone), true per entry of
// StatisticsEntries(); every entry when `names` is empty. Raises
// EUnknownName for a name that is no entry's, or a pattern that matches
// none.
std::vector<bool> ChosenStatisticsEntries(std::span<const std::string> names);

// The value of a member inflated by `factor`: mean + factor * (value -
// mean), computed exactly and rounded once, so that a factor of 1 gives
// `value` itself, and 2 gives exactly twice the deviation wherever the
// result is a double. A NaN or infinite `value` or `mean` gives `value` as
// it is (bytes kept), as does a value equal to the mean; the result may be
// infinite where it exceeds the doubles. Precondition: `factor` finite.
double InflatedValue(double value, double mean, double factor) noexcept;

}  // namespace restart
