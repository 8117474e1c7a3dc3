// The values grid's data, free of any toolkit: UTF-8 cell texts addressed as
// (column, row), beside each cell the 8 bytes it was read from, what the
// last read or write left in it, and the history of its edits for undo and
// redo (edit_history.h).
//
// Row 0 and column 0 are the fixed header row and name column; they are
// cells like any other here (the view decides what can be edited). The table
// never grows: a cell outside it is refused with EGridException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "restart/window/edit_history.h"

namespace restart {

struct CellPosition {
  int col;
  int row;
  bool operator==(const CellPosition&) const = default;
};

class CellTable {
 public:
  // Called after a cell's text or the bytes kept with it changed, with its
  // column and row.
  using ChangeListener = std::function<void(int col, int row)>;
  // Called after the baseline moved (SetBaseline): which cells count as
  // edited may have changed everywhere.
  using BaselineListener = std::function<void()>;

  // Every cell empty, the baseline too; no history. Precondition: both
  // counts >= 1.
  CellTable(int col_count, int row_count);

  int ColCount() const noexcept { return col_count_; }
  int RowCount() const noexcept { return row_count_; }

  // Raises EGridException "Index Out of range Cell[Col=%d Row=%d]" unless
  // 0 <= col < ColCount() and 0 <= row < RowCount(); the message gives both
  // in decimal: "Index Out of range Cell[Col=1 Row=362]".
  void CheckInside(int col, int row) const;

  // Raises the EGridException of CheckInside for (col, row), wherever the
  // cell is: for callers that refuse cells of their own (a view's fixed
  // cells as the current cell).
  [[noreturn]] static void RaiseOutOfRange(int col, int row);

  // The text of a cell; "" for a cell never written. Raises as CheckInside.
  const std::string& Cell(int col, int row) const;

  // Stores `text` ("" empties the cell) and tells the change listener when
  // it changed. Raises as CheckInside, storing nothing. Kept bytes are left as
  // they are: they count only while the text is theirs (KeptBits).
  void SetCell(int col, int row, std::string_view text);

  // Stores `text` as SetCell does and keeps (text, bits) with the cell, so
  // that a value shown with fewer digits than it has can be written back
  // exactly while nobody has changed its text.
  void SetCellFromValue(int col, int row, std::string_view text, std::uint64_t bits);

  // The bits kept by SetCellFromValue, only while the cell's text is still
  // exactly the text kept with them; nullopt otherwise. Raises as CheckInside.
  std::optional<std::uint64_t> KeptBits(int col, int row) const;

  // The value a write stores for the cell: its kept bits (a cell the user
  // has not changed gives back the exact bytes it was read from; its
  // 15-digit text alone would lose -0, NaN payloads and digits), else the
  // value of its text (ParseValue, with the separators current now). Raises
  // as CheckInside, and ParseValue's EConvertError for a text that is not a
  // number, the empty text included.
  double CellValue(int col, int row) const;

  // The bits of CellValue; nullopt for a text that is not a number. Raises
  // as CheckInside, never for the text.
  std::optional<std::uint64_t> ValueBits(int col, int row) const;

  // Empties a cell and drops the bytes kept with it. Raises as CheckInside.
  void ClearCell(int col, int row);

  // The one listener for changes of cells (a view's model), and the one for
  // moves of the baseline; an empty function removes either.
  void SetChangeListener(ChangeListener listener) { listener_ = std::move(listener); }
  void SetBaselineListener(BaselineListener listener) {
    baseline_listener_ = std::move(listener);
  }

  // --- What the last read or write left: the baseline ------------------

  // The texts and kept bytes of every cell now become the baseline: what
  // edits are measured against and what Revert puts back. For the end of a
  // read (also one that failed part-way) and a successful write. The
  // history stays; see ClearHistory.
  void SetBaseline();

  // Whether the cell holds an unsaved edit: its text differs from its text
  // at the last SetBaseline ("" before the first). Raises as CheckInside.
  bool IsEdited(int col, int row) const;

  // The cell's text at the last SetBaseline. Raises as CheckInside.
  const std::string& BaselineText(int col, int row) const;
  // ValueBits of the cell as it was at the last SetBaseline: the bytes a
  // read kept with it, else the value of its text then.
  std::optional<std::uint64_t> BaselineValueBits(int col, int row) const;

  // Whether any cell holds an unsaved edit, and how many do.
  bool HasUnsavedEdits() const noexcept { return edited_count_ > 0; }
  int EditedCount() const noexcept { return edited_count_; }

  // Puts the cell back to its baseline text and kept bytes. Raises as
  // CheckInside.
  void Revert(int col, int row);

  // --- History (an EditHistory of the cells) ---------------------------

  // Every change of a cell's text or kept bytes belongs to one step. Between
  // BeginStep and its EndStep (they nest; the outermost pair counts) all
  // changes form one step; a change made with no step open is a step of its
  // own. A step whose cells end as they began is not kept. Keeping a new
  // step drops what could be redone.
  void BeginStep();
  // Precondition: a BeginStep without its EndStep; otherwise does nothing.
  void EndStep();
  bool StepOpen() const noexcept { return history_.StepOpen(); }

  // BeginStep now, EndStep when it goes out of scope, also on a failure.
  class Step {
   public:
    explicit Step(CellTable& table) : table_(table) { table_.BeginStep(); }
    ~Step() { table_.EndStep(); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    CellTable& table_;
  };

  bool CanUndo() const noexcept { return history_.CanUndo(); }
  bool CanRedo() const noexcept { return history_.CanRedo(); }

  // Puts the cells of the last step back as they were before it, texts and
  // kept bytes, and moves the step to what can be redone; Redo does the
  // step again. Each returns the cells it changed in table order, empty when
  // there is nothing to undo or redo, or while a step is open.
  std::vector<CellPosition> Undo();
  std::vector<CellPosition> Redo();

  // Forgets every step, and what an open step holds so far: for a read,
  // which starts a new history. An open step stays open and keeps only the
  // changes made after this.
  void ClearHistory() noexcept;

 private:
  std::size_t IndexOf(int col, int row) const;  // raises as CheckInside
  CellPosition PositionOf(std::size_t index) const;
  std::vector<CellPosition> PositionsOf(const std::vector<std::size_t>& indices) const;
  void Notify(std::size_t index) const;
  // Every change of a cell goes through here: records it in the open step
  // (opening one of its own when none is) and goes on as Put.
  void Store(std::size_t index, CellState next);
  // Gives a cell its state, keeps the count of edited cells and tells the
  // listener; for Store, and for undo and redo, which record nothing.
  void Put(std::size_t index, CellState next);

  int col_count_;
  int row_count_;
  std::vector<CellState> cells_;     // row by row
  std::vector<CellState> baseline_;  // row by row
  int edited_count_ = 0;
  ChangeListener listener_;
  BaselineListener baseline_listener_;
  EditHistory history_;  // cells numbered row by row, as cells_
};

}  // namespace restart
