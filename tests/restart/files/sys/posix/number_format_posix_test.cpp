#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "restart/files/regional_settings.h"
#include "restart/text/number_format.h"
#include "tests/support/scoped_number_format.h"

namespace restart {
namespace {

// Sets LC_ALL for one test and restores it after.
class ScopedLcAll {
 public:
  explicit ScopedLcAll(const char* value) {
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
    setenv("LC_ALL", value, 1);
  }
  ~ScopedLcAll() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> saved_;
};

bool IsInstalled(const char* name) {
  const locale_t locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  freelocale(locale);
  return true;
}

TEST(LoadNumberFormat, FollowsTheUsersLocale) {
  struct Case {
    const char* lc_all;
    bool always;  // else tested only where installed
    char decimal;
    char thousands;
  };
  const Case cases[] = {
      {"C", true, '.', ','},                 // C has no thousands separator: the default
      {"xx_NOWHERE.UTF-8", true, '.', ','},  // an unknown locale: both defaults
      {"de_DE.UTF-8", false, ',', '.'},
      {"fr_FR.UTF-8", false, ',', ' '},  // a narrow no-break space, reduced to a blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lc_all);
    if (!c.always && !IsInstalled(c.lc_all)) continue;
    ScopedNumberFormat restore(';', ';');
    ScopedLcAll locale(c.lc_all);
    LoadNumberFormat();
    EXPECT_EQ(NumberFormat().decimal_separator, c.decimal);
    EXPECT_EQ(NumberFormat().thousands_separator, c.thousands);
  }
}

}  // namespace
}  // namespace restart
