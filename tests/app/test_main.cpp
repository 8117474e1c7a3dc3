#include "app/error_reporting.h"

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
  // The window tests need no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The tool's own application object, so failures in tests reach its handler.
  TApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
