// The read and write commands, step by step. Each file operation is checked
// right after it, so the first failure ends the command.
#include "restart/window/grid_layout.h"
#include "restart/window/window_commands.h"

#include <bit>
#include <utility>
#include <vector>

#include "restart/base/failures.h"
#include "restart/files/io_codes.h"
#include "restart/files/io_error.h"
#include "restart/files/record_messages.h"
#include "restart/files/restart_file.h"
#include "restart/files/safe_write.h"
#include "restart/record/record_layout.h"
#include "restart/text/message_format.h"
#include "restart/text/value_text.h"

namespace restart {

namespace {

// Opens `path` for reading as the read command does; raises its failures.
void OpenToRead(RestartFile& file, const std::string& path) {
  file.Bind(path);
  file.OpenForReading();
  CheckIo();
}

// Reads the open `file` value by value, handing each to `take(row, value)`
// with its row, from the first value row on. A value beyond the last row of
// `cells` raises the grid's index error for it, as putting it into that
// cell would.
template <typename Take>
void ReadIntoRows(RestartFile& file, const CellTable& cells, int& row, Take take) {
  for (;;) {
    const bool at_end = file.AtEnd();
    CheckIo();
    if (at_end) break;
    const double value = file.ReadValue();
    CheckIo();
    cells.CheckInside(kValueColumn, row);
    take(row, value);
    ++row;
  }
}

}  // namespace

bool SettleUnsavedEdits(CommandWindow& window) {
  if (!window.Cells().HasUnsavedEdits()) return true;
  const std::string question = FormatMessageText(
      "The values have unsaved changes. Write them to the file: %s?", {window.EditText()});
  switch (window.AskAboutUnsavedEdits(question)) {
    case UnsavedEditsChoice::kSave:
      WriteRestartFile(window);
      return true;
    case UnsavedEditsChoice::kDiscard:
      return true;
    case UnsavedEditsChoice::kCancel:
      break;
  }
  return false;
}

void ReadRestartFile(CommandWindow& window) {
  const std::optional<std::string> chosen = window.ChooseFile();
  if (!chosen) {
    window.ShowMessage("No file selected");
    return;
  }
  ReadChosenRestartFile(window, *chosen);
}

void ReadChosenRestartFile(CommandWindow& window, const std::string& path) {
  if (!SettleUnsavedEdits(window)) return;

  if (FileExists(path)) window.SetLabelCaption(path);
  // The write command targets the box, so after a read it writes back to
  // the same file unless the user edits the box.
  window.SetEditText(path);

  RestartFile file;
  OpenToRead(file, path);
  CellTable& cells = window.Cells();
  window.ShowMessage(FormatMessageText("restart has %d number of rows", {cells.RowCount()}));

  // Rows below the last value read are emptied however the reading ends:
  // after a shorter file, or one that shrinks or is locked while it is read,
  // they would still show the values of the file read before, under this
  // file's name, and a write would store that mix as one file. What the read
  // left is then what edits are measured against, and a new history begins.
  int row = RowOfValue(0);
  const auto settle_rows = [&cells, &row] {
    for (int below = row; below < cells.RowCount(); ++below) cells.ClearCell(kValueColumn, below);
    cells.SetBaseline();
    cells.ClearHistory();
  };
  try {
    ReadIntoRows(file, cells, row, [&cells](int at, double value) {
      cells.SetCellFromValue(kValueColumn, at, FormatValue(value),
                             std::bit_cast<std::uint64_t>(value));
    });
  } catch (...) {
    settle_rows();
    throw;
  }
  settle_rows();

  file.Close();
  CheckIo();
}

void WriteRestartFile(CommandWindow& window) {
  const std::string target = window.EditText();
  // Without a name there is nothing to write to; never create a file called
  // "File name" or write to the standard output.
  if (target.empty() || target == kNoFileName) RaiseIoError(io_code::kFileNotAssigned);

  // Every cell is converted before the disk is touched, so a bad cell leaves
  // the target as it was.
  CellTable& cells = window.Cells();
  std::vector<double> values;
  for (int row = RowOfValue(0); row < cells.RowCount(); ++row) {
    try {
      values.push_back(cells.CellValue(kValueColumn, row));
    } catch (const EConvertError&) {
      // The message names the text only; the user needs to see which cell.
      window.ShowFailedCell(kValueColumn, row);
      throw;
    }
  }
  ReplaceRestartFile(target, values);
  cells.SetBaseline();

  window.ShowMessage(FormatMessageText("The file: %s has been successfully written", {target}));
}

std::vector<std::uint64_t> ReadOtherRun(const CellTable& cells, const std::string& path) {
  RestartFile file;
  OpenToRead(file, path);
  std::vector<std::uint64_t> other;
  int row = RowOfValue(0);
  ReadIntoRows(file, cells, row, [&other](int, double value) {
    other.push_back(std::bit_cast<std::uint64_t>(value));
  });
  file.Close();
  CheckIo();
  return other;
}

std::vector<std::uint64_t> ReadCompleteRun(const CellTable& cells, const std::string& path) {
  std::vector<std::uint64_t> values = ReadOtherRun(cells, path);
  // A trailing fragment is no value, here as in every read of the window.
  RequireCompleteRecord(values.size() * kRecordSize);
  return values;
}

ValueComparison CompareWithFile(CommandWindow& window, const std::string& path) {
  const CellTable& cells = window.Cells();
  std::vector<std::uint64_t> other = ReadOtherRun(cells, path);
  const int rows = cells.RowCount() - RowOfValue(0);
  const std::size_t held = other.size();

  ValueComparison comparison(std::move(other), cells);
  std::string text = FormatMessageText("%d of the %d values differ", {comparison.DifferingCount(), rows});
  // Missing values count as differences; without a word they read as real ones.
  if (held == 0) {
    text += ": the other file holds no values; it is no restart record";
  } else if (held < static_cast<std::size_t>(rows)) {
    text += FormatMessageText(": the other file holds only %d values", {static_cast<int>(held)});
  }
  window.ShowMessage(text);
  return comparison;
}

}  // namespace restart
