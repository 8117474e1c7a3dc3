// Comparing two restart files value by value, for `restart-tool diff`
// (diff.cpp, which also holds the command).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/text_table.h"

namespace restart::cli {

// Values a and b match when |b - a| <= atol + rtol * max(|a|, |b|), when
// they are equal (infinities of one sign, either zero), or when both are
// NaN, whatever their payloads.
struct Tolerance {
  double rtol = 0;
  double atol = 0;
};

// Without a tolerance values match only when their bit patterns are equal:
// -0 differs from 0, and NaNs differ by payload.
bool ValuesMatch(double a, double b, const std::optional<Tolerance>& tolerance);

// A value that differs; a side is empty where its file has no such value.
struct Difference {
  std::uintmax_t value_index;
  std::optional<double> a;
  std::optional<double> b;
};

// The differing values in file order, over the longer of the two files;
// `a` and `b` hold the values from number `first_index` on (a chunk of two
// longer files).
std::vector<Difference> DiffValues(std::span<const double> a, std::span<const double> b,
                                   const std::optional<Tolerance>& tolerance,
                                   std::uintmax_t first_index = 0);

// The listing of differences, written as they are found: the table "row
// name a b b-a" (its columns, and the cells of one difference's row, "-"
// for a missing side) and the last line "N of M values differ".
AlignedColumns DiffColumns();
std::vector<std::string> DiffCells(const Difference& difference);
std::string DiffSummary(std::uintmax_t differing, std::uintmax_t compared);

}  // namespace restart::cli
