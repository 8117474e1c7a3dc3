/*
 * Checks that LoadNumberFormat takes the decimal and thousands separators from the locale named by
 * LC_ALL, and falls back to '.' and ',' when the locale gives none or is not installed. Each test
 * builds a ScopedNumberFormat first and ScopedLcAll second, so the locale is put back before the
 * format.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "../scoped_number_format.h"
#include "restart/number_format.h"

namespace restart {
namespace {

// Sets LC_ALL for one test and restores it after.
class ScopedLcAll {
 public:
  explicit ScopedLcAll(const char* value) {
    // The old value is copied into a string because the pointer from getenv may not survive the
    // setenv below.
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
    setenv("LC_ALL", value, 1);
  }
  ~ScopedLcAll() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      // If LC_ALL was unset before, it is removed again, not left as an empty value, so later
      // tests see the environment they started with.
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(LoadNumberFormat, CLocaleGivesPointAndDefaultThousands) {
  // The ';' arguments match neither expected separator.
  ScopedNumberFormat restore(';', ';');
  ScopedLcAll locale("C");
  LoadNumberFormat();
  // C has no thousands separator at all: the default stands in.
  EXPECT_EQ(NumberFormat().decimal_separator, '.');
  EXPECT_EQ(NumberFormat().thousands_separator, ',');
}

TEST(LoadNumberFormat, UnknownLocaleGivesDefaults) {
  ScopedNumberFormat restore(';', ';');
  ScopedLcAll locale("xx_NOWHERE.UTF-8");
  LoadNumberFormat();
  EXPECT_EQ(NumberFormat().decimal_separator, '.');
  EXPECT_EQ(NumberFormat().thousands_separator, ',');
}

TEST(LoadNumberFormat, GermanLocaleWhereInstalled) {
  ScopedNumberFormat restore;
  ScopedLcAll locale("de_DE.UTF-8");
  // With "" newlocale reads the numeric locale from the environment just set. It returns null when
  // the locale is missing, and the test is then skipped rather than failed.
  if (newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr)) == nullptr) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  LoadNumberFormat();
  EXPECT_EQ(NumberFormat().decimal_separator, ',');
  EXPECT_EQ(NumberFormat().thousands_separator, '.');
}

}  // namespace
}  // namespace restart
