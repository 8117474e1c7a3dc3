// The read and write commands against a stand-in window and real files.
#include "restart/window_commands.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "restart/cell_table.h"
#include "restart/failures.h"
#include "restart/grid_layout.h"
#include "restart/record_layout.h"
#include "restart/value_text.h"
#include "tests/support/command_scenarios.h"
#include "tests/support/file_test_support.h"
#include "tests/support/window_commands_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;

// The window as the commands see it: the real cell table, an edit box, a
// label, and a dialog that gives whatever the test says.
class FakeWindow : public CommandWindow, public ScenarioWindow {
 public:
  // CommandWindow
  std::optional<std::string> ChooseFile() override { return dialog_answer_; }
  void ShowMessage(std::string_view text) override { Record(text); }
  void SetLabelCaption(std::string_view text) override { label_ = text; }
  std::string EditText() const override { return edit_; }
  void SetEditText(std::string_view text) override { edit_ = text; }
  CellTable& Cells() override { return cells_; }

  // ScenarioWindow
  void AnswerDialog(std::optional<std::string> path) override { dialog_answer_ = std::move(path); }
  void Read() override { ReadRestartFile(*this); }
  void Write() override { WriteRestartFile(*this); }
  std::string Edit() const override { return edit_; }
  void SetEdit(const std::string& text) override { edit_ = text; }
  std::string Label() const override { return label_; }

 private:
  std::optional<std::string> dialog_answer_;
  std::string label_ = "Restart File name";
  std::string edit_ = std::string(kNoFileName);
  CellTable cells_{2, kGridRowCount};
};

class CommandScenarios : public TempFolderTest,
                         public ::testing::WithParamInterface<CommandScenario> {};

TEST_P(CommandScenarios, OnTheStandInWindow) {
  FakeWindow window;
  GetParam().run(window, ScenarioFolder{folder_});
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandScenarios, ::testing::ValuesIn(kCommandScenarios),
                         ScenarioName);

using CommandsTest = TempFolderTest;

// A file that shrinks or is locked while it is read fails part-way; the rows
// below must not keep the previous file's values under the new file's name,
// or a write would store that mix.
TEST_F(CommandsTest, ReadFailingPartWayEmptiesTheRowsBelow) {
  FakeWindow window;
  const ScenarioFolder folder{folder_};
  scenarios::ReadFileOf(window, folder, FullRecordBits(), "full.rst");
  std::vector<std::uint64_t> second;
  for (int k = 0; k < kValueCount; ++k) second.push_back(std::bit_cast<std::uint64_t>(k + 0.25));
  // Filling row 4 fails once, as the read of its value would.
  bool failed = false;
  window.Cells().SetChangeListener([&failed](int col, int row) {
    if (col != kValueColumn || row != 4 || failed) return;
    failed = true;
    throw EInOutError("Read past end of file", 100);
  });
  EXPECT_THROW(scenarios::ReadFileOf(window, folder, second, "second.rst"), EInOutError);
  window.Cells().SetChangeListener({});

  EXPECT_EQ(window.Value(3), "2.25");
  for (int row = 4; row < kGridRowCount; ++row) {
    EXPECT_EQ(window.Value(row), "") << row;
    EXPECT_EQ(window.Cells().KeptBits(kValueColumn, row), std::nullopt) << row;
  }
}

}  // namespace
}  // namespace restart
