// The user's regional settings, as the value text takes them
// (text/number_format.h).
#pragma once

namespace restart {

// Reloads both separators of NumberFormat() from the user's regional
// settings. Runs at start-up, before the window is built, and on each
// settings change. Windows: the first call sets the thread's locale to the
// user's default; every call asks GetLocaleInfoW (LOCALE_SDECIMAL,
// LOCALE_STHOUSAND) of the thread's locale, with room for 3 characters.
// Elsewhere: the C library's locale from LC_ALL, LC_NUMERIC or LANG
// (RADIXCHAR, THOUSEP). Either way through ReduceSeparator; an unknown
// locale gives the defaults. Never fails.
void LoadNumberFormat();

}  // namespace restart
