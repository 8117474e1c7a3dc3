// Every name against a list typed out from the model's table of state
// variables (tests/data/variable_names.txt, line r = grid row r), so that a
// swapped, misspelt, dropped or doubled name shows as the row it lands in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "restart/window/grid_layout.h"
#include "restart/record/record_layout.h"

namespace restart {
namespace {

const std::filesystem::path kGoldenList =
    std::filesystem::path(RESTART_TEST_DATA) / "variable_names.txt";

std::vector<std::string> GoldenNames() {
  std::ifstream in(kGoldenList, std::ios::binary);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a checkout with CRLF ends
    names.push_back(line);
  }
  return names;
}

TEST(VariableTable, EveryRowNamesItsVariableAsTheGoldenList) {
  const std::vector<std::string> golden = GoldenNames();
  ASSERT_EQ(golden.size(), 361u) << kGoldenList << " is missing or not one name per line";
  ASSERT_EQ(kVariableNames.size(), golden.size());
  for (int row = 1; row <= 361; ++row) {
    const std::string& name = golden[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(VariableNameOfRow(row), name) << "grid row " << row;
    EXPECT_EQ(kVariableNames[static_cast<std::size_t>(row - 1)], name)
        << "value " << row - 1 << ", bytes " << 8 * (row - 1) << " to " << 8 * row - 1;
  }
}

}  // namespace
}  // namespace restart
