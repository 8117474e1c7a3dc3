// main() of a test program that ctest runs as one test: exit status 77,
// which its SKIP_RETURN_CODE reports as a skip, when every case was skipped
// (no root, no wine, nothing built to test); otherwise GoogleTest's own.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (status == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0) {
    return 77;
  }
  return status;
}
