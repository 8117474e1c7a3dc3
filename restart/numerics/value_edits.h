// Changes to the values of a record, applied in the order given: set a
// value, scale a group of values, add to a group of values. Each changed
// value is one IEEE 754 operation, rounded to nearest: a scaled value is
// value * factor, an added one value + delta, nothing else.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace restart {

enum class EditKind {
  kAssign,  // each value becomes the operand, bit for bit (a NaN too)
  kScale,   // value * operand
  kAdd,     // value + operand
};

struct ValueEdit {
  EditKind kind = EditKind::kAssign;
  std::vector<int> value_indices;  // value numbers, each once
  double operand = 0;
};

// The change that would make a value NaN or infinite, or scale a value
// that is not zero to zero (an underflow, which no factor but 0 means).
struct EditRefusal {
  std::size_t edit;  // its place in the edits
  int value_index;
  double value;  // the value it was given
  double result;
};

// Applies `edits` to `values` in order. A scale or add whose result is NaN
// or infinite, and a scale by a factor other than 0 that gives 0 for a
// value other than 0, stops there and is returned, `values` then holding the edits
// before it: the caller keeps its file as it was. Precondition: every value
// number is below values.size().
std::optional<EditRefusal> ApplyEdits(std::span<double> values, std::span<const ValueEdit> edits);

}  // namespace restart
