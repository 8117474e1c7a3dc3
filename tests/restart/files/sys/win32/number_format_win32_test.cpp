#include <windows.h>

#include <gtest/gtest.h>

#include "restart/files/regional_settings.h"
#include "restart/text/number_format.h"
#include "tests/support/scoped_number_format.h"

namespace restart {
namespace {

// Switches the thread's locale for one test; LoadNumberFormat reads it.
class ScopedThreadLocale {
 public:
  explicit ScopedThreadLocale(LCID locale) : saved_(GetThreadLocale()) {
    SetThreadLocale(locale);
  }
  ~ScopedThreadLocale() { SetThreadLocale(saved_); }

 private:
  LCID saved_;
};

TEST(LoadNumberFormat, FollowsTheThreadLocale) {
  ScopedNumberFormat restore;
  LoadNumberFormat();  // the first load sets the user's default locale
  struct Case {
    LCID locale;
    char decimal;
    char thousands;
  };
  const Case cases[] = {
      {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), '.', ','},
      {MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT), ',', '.'},
      // A no-break space of some kind, reduced to a blank.
      {MAKELCID(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), SORT_DEFAULT), ',', ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ScopedThreadLocale locale(c.locale);
    LoadNumberFormat();
    EXPECT_EQ(NumberFormat().decimal_separator, c.decimal);
    EXPECT_EQ(NumberFormat().thousands_separator, c.thousands);
  }
}

}  // namespace
}  // namespace restart
