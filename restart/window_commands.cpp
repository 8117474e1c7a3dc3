// The read and write commands, step by step. Each file operation is checked
// right after it, so the first failure ends the command.
#include "restart/grid_layout.h"
#include "restart/window_commands.h"

#include <bit>
#include <vector>

#include "restart/io_codes.h"
#include "restart/io_error.h"
#include "restart/message_format.h"
#include "restart/record_layout.h"
#include "restart/restart_file.h"
#include "restart/safe_write.h"
#include "restart/value_text.h"

namespace restart {

void ReadRestartFile(CommandWindow& window) {
  const std::optional<std::string> chosen = window.ChooseFile();
  if (!chosen) {
    window.ShowMessage("No file selected");
    return;
  }
  ReadChosenRestartFile(window, *chosen);
}

void ReadChosenRestartFile(CommandWindow& window, const std::string& path) {
  if (FileExists(path)) window.SetLabelCaption(path);
  // The write command targets the box, so after a read it writes back to
  // the same file unless the user edits the box.
  window.SetEditText(path);

  RestartFile file;
  file.Bind(path);
  file.OpenForReading();
  CheckIo();
  CellTable& cells = window.Cells();
  window.ShowMessage(FormatMessageText("restart has %d number of rows", {cells.RowCount()}));

  // Rows below the last value read are emptied however the reading ends:
  // after a shorter file, or one that shrinks or is locked while it is read,
  // they would still show the values of the file read before, under this
  // file's name, and a write would store that mix as one file.
  int row = RowOfValue(0);
  const auto empty_rows_below = [&cells, &row] {
    for (int below = row; below < cells.RowCount(); ++below) cells.ClearCell(kValueColumn, below);
  };
  try {
    for (;;) {
      const bool at_end = file.AtEnd();
      CheckIo();
      if (at_end) break;
      const double value = file.ReadValue();
      CheckIo();
      cells.SetCellFromValue(kValueColumn, row, FormatValue(value),
                             std::bit_cast<std::uint64_t>(value));
      ++row;
    }
  } catch (...) {
    empty_rows_below();
    throw;
  }
  empty_rows_below();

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
  const CellTable& cells = window.Cells();
  std::vector<double> values;
  for (int row = RowOfValue(0); row < cells.RowCount(); ++row) {
    // A cell the user has not changed gives back the exact bytes it was read
    // from; its 15-digit text alone would lose -0, NaN payloads and digits.
    if (const std::optional<std::uint64_t> kept = cells.KeptBits(kValueColumn, row)) {
      values.push_back(std::bit_cast<double>(*kept));
    } else {
      values.push_back(ParseValue(cells.Cell(kValueColumn, row)));
    }
  }
  ReplaceRestartFile(target, values);

  window.ShowMessage(FormatMessageText("The file: %s has been successfully written", {target}));
}

}  // namespace restart
