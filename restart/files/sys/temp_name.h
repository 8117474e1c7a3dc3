// Internal: the names of the writer's temporary files,
// "<prefix><space>-<pid>-<n>.tmp", so that a later run can tell its own
// leftovers from every other file and whether the process that made them
// still runs. <space> (eight hex digits) names the set of process ids that
// <pid> belongs to (this machine, this pid namespace): a process id means
// nothing outside it, so a file of another space (another container or
// machine sharing the folder) is never taken for a leftover.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace restart::detail {

inline constexpr std::string_view kTempFileSuffix = ".tmp";

// The hex digits of <space>: all 32 bits.
inline constexpr std::size_t kSpaceDigits = 8;

// The length of the longest name TempFileName gives for `prefix`: the
// space's digits, both numbers of ten digits (the most of 32 bits), two
// dashes, the suffix.
constexpr std::size_t LongestTempFileName(std::string_view prefix) {
  constexpr std::size_t kDigits = 10;
  return prefix.size() + kSpaceDigits + 1 + kDigits + 1 + kDigits + kTempFileSuffix.size();
}

// A fresh name for a temporary file of process `process` in the process id
// space `space`: the counter makes each call's name differ from the one
// before.
std::string TempFileName(std::string_view prefix, std::uint32_t space, std::uint32_t process);

// The process that made `name`, when `name` is exactly of the form above
// with this prefix and this space; 0 for every other name (another space,
// a process id of 0 or one beyond 32 bits, anything else).
std::uint32_t TempFileProcess(std::string_view name, std::string_view prefix,
                              std::uint32_t space);

// The process id space of this process (defined by each system layer):
// the same for every process of this machine (POSIX: and pid namespace),
// different, as far as a 32-bit hash tells, for any other.
std::uint32_t OwnProcessSpace();

// A 32-bit hash of `text` (FNV-1a): what a space is made of.
std::uint32_t SpaceHash(std::string_view text, std::uint32_t seed = 2166136261u);

// True the first time the process `own_process` (the caller's id) asks for
// `folder` (a key that names one folder, whatever path led to it), false
// after: leftovers are looked for once per folder in a run, not once per
// file written there. A child process (fork) starts afresh.
bool FirstLookInFolder(const std::string& folder, std::uint32_t own_process);

}  // namespace restart::detail
