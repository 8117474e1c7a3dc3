// Internal to the core: what the system layers (posix/, win32/) give for
// the process as a whole, its console (files/console.h) and its regional
// settings (files/regional_settings.h), whose contracts these keep. Not for
// use outside restart/.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace restart::detail {

std::vector<std::string> ProgramArgumentsNative(int argc, char** argv);
std::optional<std::string> EnvironmentTextNative(std::string_view name);
bool StandardErrorIsTerminalNative() noexcept;
void UseUtf8ConsoleNative() noexcept;

// Both separators as the user's regional settings give them, in UTF-16,
// before ReduceSeparator; a setting the system does not give comes back
// empty, and one it gives in a form that cannot be decoded comes back
// longer than ReduceSeparator takes. Windows: the first call sets the
// thread's locale to the user's default; every call asks GetLocaleInfoW
// (LOCALE_SDECIMAL, LOCALE_STHOUSAND) of the thread's locale, with room
// for 3 characters. Elsewhere: the C library's locale from LC_ALL,
// LC_NUMERIC or LANG (RADIXCHAR, THOUSEP); both empty for an unknown one.
struct ReportedSeparators {
  std::u16string decimal;
  std::u16string thousands;
};
ReportedSeparators ReportedSeparatorsNative();

#ifdef _WIN32
// Windows: the arguments of the wide command line `line`, split as
// CommandLineToArgvW splits it and converted to UTF-8. Empty when the
// system cannot split it.
// E.g. L"tool.exe \"a b.rst\" \u03B1.rst" -> {"tool.exe", "a b.rst", "\xCE\xB1.rst"}.
std::vector<std::string> ArgumentsOfCommandLine(const wchar_t* line);
#endif

}  // namespace restart::detail
