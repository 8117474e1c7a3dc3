/*
 * Reads a small TOML description from the temp folder and checks that a variable's units come
 * through; reading a file that does not exist must raise an I/O error saying "File not found".
 */
#include "restart/files/description_files.h"

#include <gtest/gtest.h>

#include <string>

#include "restart/record/variable_names.h"
#include "tests/support/file_test_support.h"

namespace restart {
namespace {

class DescriptionFileReadTest : public testing::TempFolderTest {};

TEST_F(DescriptionFileReadTest, ReadsAFileAndSaysWhenThereIsNone) {
  const std::string text = "[variables.snoww]\nunits = \"kg m-2\"\n";
  testing::WriteBytes(Path("model.toml"), {text.begin(), text.end()});
  const StateDescription read = ReadDescriptionFile(Name("model.toml"));
  // RequireValueIndex turns the name into the value index that Variable looks up.
  EXPECT_EQ(read.Variable(RequireValueIndex("snoww")).units, "kg m-2");
  try {
    ReadDescriptionFile(Name("missing.toml"));
    ADD_FAILURE() << "read";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.Message(), "File not found");
  }
}

}  // namespace
}  // namespace restart
