// The two commands of the main window: read a restart file into the value
// column, and write the value column to the file named in the edit box.
//
// The commands see the window only through CommandWindow, reach the disk
// only through RestartFile and ReplaceRestartFile, convert only through
// FormatValue and ParseValue, and catch nothing: the first failure ends the
// command and travels to the caller (the application's error dialog).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "restart/window/cell_table.h"
#include "restart/window/grid_layout.h"
#include "restart/window/value_comparison.h"

namespace restart {

// The edit box's text before any file has been chosen (the window's design
// shows it); never a target.
inline constexpr std::string_view kNoFileName = "File name";

// The user's answer to the question whether unsaved edits are written first.
enum class UnsavedEditsChoice { kSave, kDiscard, kCancel };

// What the commands need from the main window. Every text is UTF-8.
class CommandWindow {
 public:
  virtual ~CommandWindow() = default;

  // Shows the file-open dialog modally: the full path chosen, or nullopt
  // when the user cancels or closes it.
  virtual std::optional<std::string> ChooseFile() = 0;

  // Shows an informational message box modally; returns when it is closed.
  virtual void ShowMessage(std::string_view text) = 0;

  // Asks `question` modally with the answers Save (the default), Discard
  // and Cancel (also Esc and closing the box).
  virtual UnsavedEditsChoice AskAboutUnsavedEdits(std::string_view question) = 0;

  virtual void SetLabelCaption(std::string_view text) = 0;
  virtual std::string EditText() const = 0;
  virtual void SetEditText(std::string_view text) = 0;

  // The grid's cells: the commands read, fill and empty its value column.
  virtual CellTable& Cells() = 0;

  // The cell a command failed on (a write's cell that is not a number) is
  // to be shown: made current and scrolled into view. Called before the
  // failure travels on.
  virtual void ShowFailedCell(int /*col*/, int /*row*/) {}
};

// Before the value column is replaced (a read) or the window closes: true
// when that may go on. With no unsaved edits (CellTable::HasUnsavedEdits)
// true at once, asking nothing. Otherwise asks "The values have unsaved
// changes. Write them to the file: %s?" with the edit box's text: Save runs
// WriteRestartFile, with its messages and raising its failures, then gives
// true; Discard gives true; Cancel gives false.
bool SettleUnsavedEdits(CommandWindow& window);

// "Read Restart File". Asks for a file; on cancel shows "No file selected"
// and changes nothing. Otherwise reads the file chosen, as
// ReadChosenRestartFile does.
void ReadRestartFile(CommandWindow& window);

// The read of a file already chosen (given at start-up, dropped on the
// window, or picked in the dialog). First settles unsaved edits
// (SettleUnsavedEdits), changing nothing when the user cancels; then puts
// `path` into the label (only when
// the file exists) and into the edit box, opens the file, shows "restart
// has %d number of rows" with the grid's RowCount(), then puts value k of
// the file into row k + 1 of the value column, keeping its bytes, and
// empties the value cells below the last value read. A trailing fragment of
// 1 to 7 bytes is ignored. Once the file is open, however the read ends, what
// it left in the cells becomes their baseline and the edit history starts
// anew.
//
// Raises: the I/O error of a failing open, end test, read or close
// ("File not found", "Invalid filename", "Access denied", "Read past end of
// file", ...); EGridException "Index Out of range Cell[Col=1 Row=362]" for
// a value beyond the last row, with the rows above filled; those of a Save
// in SettleUnsavedEdits, before anything changed. Steps done before a
// failure stay done.
void ReadChosenRestartFile(CommandWindow& window, const std::string& path);

// "Write Restart File". Converts the value cells of rows 1 to RowCount() - 1
// in row order (CellTable::CellValue): a cell whose text is still the text
// the read put there gives back its kept bytes, every other cell goes
// through ParseValue. Then
// replaces the file named in the edit box with those values, all or
// nothing, makes the texts written the cells' baseline, and shows "The file:
// %s has been successfully written".
//
// Raises, touching no file: EInOutError 102 "File not assigned" when the
// box is empty or still reads "File name"; the EConvertError of the first
// cell that is not a number, after ShowFailedCell of that cell. Raises the I/O error of a failing replace
// ("Access denied", "Invalid filename", "Disk Full", ...), which leaves the
// target's old bytes in place.
void WriteRestartFile(CommandWindow& window);

// The values of another run: the restart file at `path` read as
// ReadChosenRestartFile reads, with the same failures (the open, end test,
// read and close; EGridException "Index Out of range Cell[Col=1 Row=362]"
// for a value beyond the last row of `cells`), as bit patterns in record
// order, as many as the file holds. Nothing else changes; the file is never
// written.
std::vector<std::uint64_t> ReadOtherRun(const CellTable& cells, const std::string& path);

// ReadOtherRun, and a run to draw beside the grid's needs a whole record:
// a file of fewer values is refused as every complete read refuses it
// (RequireCompleteRecord: ERecordLength "holds 10 values; expected exactly
// 361"); a trailing fragment is ignored, as by every read of the window.
std::vector<std::uint64_t> ReadCompleteRun(const CellTable& cells, const std::string& path);

// "Compare with file...": reads the restart file at `path` (ReadOtherRun,
// with its failures), then shows "%d of the %d values differ" with the
// count of differing rows and of value rows; when the file holds fewer
// values than there are value rows, which then all differ, the message
// says so: "351 of the 361 values differ: the other file holds only 10
// values", or "...: the other file holds no values; it is no restart
// record".
ValueComparison CompareWithFile(CommandWindow& window, const std::string& path);

}  // namespace restart
