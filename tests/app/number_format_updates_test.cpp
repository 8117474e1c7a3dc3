/*
 * Tests that a TNumberFormatUpdates object on the application reloads the shared number-format
 * separators when a locale-change event arrives, ignores other events, and stops reacting once
 * destroyed. Each test writes ';' and '#' into the shared setting so that a reload shows.
 */
#include "app/number_format_updates.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "restart/files/regional_settings.h"
#include "restart/text/number_format.h"

namespace {

// A locale change reloads the separators; anything else leaves them alone.
TEST(NumberFormatUpdates, LocaleChangeReloadsTheSeparators) {
  // Loading first means `loaded` holds exactly what the later reload should restore.
  restart::LoadNumberFormat();
  const restart::NumberFormatSettings loaded = restart::NumberFormat();
  const TNumberFormatUpdates updates(QCoreApplication::instance());

  restart::NumberFormat() = {';', '#'};
  QEvent other(QEvent::FontChange);
  // A font change must leave ';' in place.
  QCoreApplication::sendEvent(QCoreApplication::instance(), &other);
  EXPECT_EQ(restart::NumberFormat().decimal_separator, ';');

  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  EXPECT_EQ(restart::NumberFormat().decimal_separator, loaded.decimal_separator);
  EXPECT_EQ(restart::NumberFormat().thousands_separator, loaded.thousands_separator);
}

TEST(NumberFormatUpdates, StopsWatchingWhenGone) {
  { const TNumberFormatUpdates updates(QCoreApplication::instance()); }
  restart::NumberFormat() = {';', '#'};
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  EXPECT_EQ(restart::NumberFormat().decimal_separator, ';');
  // Puts back the loaded separators so that later tests do not see ';' and '#'.
  restart::LoadNumberFormat();
}

}  // namespace
