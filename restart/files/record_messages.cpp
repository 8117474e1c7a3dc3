/*
 * Builds the texts that say why a file is not one complete record. RecordProblem splits a byte
 * size into whole values and a trailing fragment; Refusal, and through it IncompleteRecordText and
 * UnreplacedRecordText, adds what was expected only when there is a problem. An empty result means
 * the file passes, and callers test for emptiness before raising.
 */
#include "restart/files/record_messages.h"

#include <utility>

#include "restart/base/failures.h"
#include "restart/record/record_layout.h"
#include "restart/record/value_labels.h"

namespace restart {
namespace {

// A refusal: the problem and what was expected, or empty with no problem.
std::string Refusal(std::uint64_t size, const std::string& expected) {
  std::string problem = RecordProblem(size);
  // Appending only to a non-empty problem keeps a complete record's result empty, so callers can
  // tell acceptance from refusal.
  if (!problem.empty()) problem += expected;
  return problem;
}

}  // namespace

std::string FragmentText(std::uint64_t bytes) {
  return "a trailing fragment of " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string RecordProblem(std::uint64_t size) {
  const std::uint64_t values = size / kRecordSize;
  const std::uint64_t fragment = size % kRecordSize;
  // The count is tested before the fragment, so a wrong count hides any fragment: with 8-byte
  // values and 361 per record, 2887 bytes gives 360 values and 7 fragment bytes but only "holds
  // 360 values".
  if (values != static_cast<std::uint64_t>(kValueCount)) {
    return "holds " + std::to_string(values) + " values";
  }
  if (fragment != 0) {
    return "holds " + std::to_string(kValueCount) + " values and " + FragmentText(fragment);
  }
  return {};
}

std::string IncompleteRecordText(std::uint64_t size) {
  return Refusal(size, "; expected exactly " + std::to_string(kValueCount));
}

void RequireCompleteRecord(std::uint64_t size) {
  if (std::string refusal = IncompleteRecordText(size); !refusal.empty()) {
    throw ERecordLength(std::move(refusal));
  }
}

std::string UnreplacedRecordText(std::uint64_t size) {
  return Refusal(size,
                 "; only a file of exactly " + std::to_string(kValueCount) + " values is replaced");
}

std::string TooManyValuesText(std::uint64_t values, std::size_t max_values) {
  return "holds " + std::to_string(values) + " values, more than the " +
         std::to_string(max_values) + " read whole";
}

std::string MissingValueText(std::uint64_t count, int value_index) {
  const auto index = static_cast<std::uintmax_t>(value_index);
  return "holds only " + std::to_string(count) + " values, so no " + ValueLabel(index);
}

}  // namespace restart
