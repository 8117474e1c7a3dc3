// Internal: the names of the writer's temporary files, "<prefix><pid>-<n>.tmp",
// so that a later run can tell its own leftovers from every other file and
// whether the process that made them still runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace restart::detail {

inline constexpr std::string_view kTempFileSuffix = ".tmp";

// The length of the longest name TempFileName gives for `prefix`: both
// numbers of ten digits (the most of 32 bits), the dash, the suffix.
constexpr std::size_t LongestTempFileName(std::string_view prefix) {
  constexpr std::size_t kDigits = 10;
  return prefix.size() + kDigits + 1 + kDigits + kTempFileSuffix.size();
}

// A fresh name for a temporary file of process `process`: the counter
// makes each call's name differ from the one before.
std::string TempFileName(std::string_view prefix, std::uint64_t process);

// The process that made `name`, when `name` is exactly of the form above
// with this prefix; 0 for every other name (including a process id of 0 or
// one beyond 32 bits).
std::uint32_t TempFileProcess(std::string_view name, std::string_view prefix);

}  // namespace restart::detail
