// The main() of the library tests that draw: a QApplication, on Qt's
// offscreen platform unless QT_QPA_PLATFORM names another.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
