/*
 * Makes and reads back the writer's temporary names. TempFileName joins the prefix, SpaceText's
 * hex digits, the process id and a counter shared by the whole process; TempFileProcess undoes
 * that field by field with TakeField and AllDigits, and answers 0 at the first mismatch.
 * FirstLookInFolder keeps one set of folders per process, under a mutex.
 */
#include "restart/files/sys/temp_name.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>
#include <mutex>
#include <set>

namespace restart::detail {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string SpaceText(std::uint32_t space) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string text(kSpaceDigits, '0');
  // Fills from the last digit back, four bits per step, while k runs 7 down to 0: space 0x1A gives
  // "0000001a".
  for (std::size_t k = kSpaceDigits; k-- > 0; space >>= 4) text[k] = kHex[space & 0xF];
  return text;
}

// Cuts the text before the next dash off `name`; false when there is none.
bool TakeField(std::string_view& name, std::string_view& field) {
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return false;
  field = name.substr(0, dash);
  name.remove_prefix(dash + 1);
  return true;
}

}  // namespace

std::string TempFileName(std::string_view prefix, std::uint32_t space, std::uint32_t process) {
  // fetch_add gives each caller, on any thread, its own n within the process.
  static std::atomic<unsigned> counter{0};
  return std::string(prefix) + SpaceText(space) + "-" + std::to_string(process) + "-" +
         std::to_string(counter.fetch_add(1)) + std::string(kTempFileSuffix);
}

std::uint32_t TempFileProcess(std::string_view name, std::string_view prefix,
                              std::uint32_t space) {
  if (!name.starts_with(prefix) || !name.ends_with(kTempFileSuffix)) return 0;
  name.remove_prefix(prefix.size());
  name.remove_suffix(kTempFileSuffix.size());
  std::string_view space_field;
  std::string_view process;
  // Compared as text, so uppercase hex digits do not match.
  if (!TakeField(name, space_field) || space_field != SpaceText(space)) return 0;
  // What is left after the second dash is the counter; a further dash there fails AllDigits.
  if (!TakeField(name, process) || !AllDigits(process) || !AllDigits(name)) return 0;
  std::uint64_t value = 0;
  const auto parsed = std::from_chars(process.data(), process.data() + process.size(), value);
  // A process field too long for 64 bits fails from_chars. Example: "~restart-0000001a-42-7.tmp",
  // with prefix "~restart-" and space 0x1A, gives 42. A field of "0" gives 0, the same answer as a
  // refusal.
  if (parsed.ec != std::errc() || value > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint32_t>(value);
}

std::uint32_t SpaceHash(std::string_view text, std::uint32_t seed) {
  std::uint32_t hash = seed;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

bool FirstLookInFolder(const std::string& folder, std::uint32_t own_process) {
  static std::mutex guard;
  static std::set<std::string> seen;
  static std::uint32_t owner = 0;
  const std::lock_guard<std::mutex> lock(guard);
  // owner starts at 0, so the first call also clears the set, which is still empty.
  if (owner != own_process) {  // a child of the process that looked
    seen.clear();
    owner = own_process;
  }
  // insert's second is true only when the folder was not there yet.
  return seen.insert(folder).second;
}

}  // namespace restart::detail
