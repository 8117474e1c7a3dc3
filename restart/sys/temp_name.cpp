/*
 * Builds the temporary file names and reads them back. TempFileName joins the prefix, the process
 * number, a dash, a counter and the suffix. TempFileProcess undoes that and returns the process
 * number only when both numbers are non-empty runs of decimal digits and the first fits in 32
 * bits; it returns 0 otherwise.
 */
#include "restart/sys/temp_name.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>

namespace restart::detail {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string TempFileName(std::string_view prefix, std::uint64_t process) {
  // One counter is shared by every thread of the process, and fetch_add returns the old value: for
  // prefix "~restart-" and process 42, the first two names are "~restart-42-0.tmp" and
  // "~restart-42-1.tmp".
  static std::atomic<unsigned> counter{0};
  return std::string(prefix) + std::to_string(process) + "-" +
         std::to_string(counter.fetch_add(1)) + std::string(kTempFileSuffix);
}

std::uint32_t TempFileProcess(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(kTempFileSuffix)) return 0;
  name.remove_prefix(prefix.size());
  name.remove_suffix(kTempFileSuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return 0;
  const std::string_view process = name.substr(0, dash);
  // The split is at the first dash, so "12-3-4" leaves "3-4" after it, which is not all digits and
  // gives 0.
  if (!AllDigits(process) || !AllDigits(name.substr(dash + 1))) return 0;
  std::uint64_t value = 0;
  const auto parsed = std::from_chars(process.data(), process.data() + process.size(), value);
  // More than 64 bits of digits sets ec. A number that parses but exceeds 32 bits is refused here,
  // and "0" already yields 0.
  if (parsed.ec != std::errc() || value > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint32_t>(value);
}

}  // namespace restart::detail
