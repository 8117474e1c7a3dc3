// The undo history of the grid's cells, free of any toolkit: each step is
// the cells that one edit changed (a run of typing in the in-place editor, a
// paste, a delete, a revert), each with what it held before and after, so
// that undo and redo put back exactly the texts and the bytes kept with
// them. The cell table (cell_table.h) records every change of a cell here
// and applies what undo and redo give back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace restart {

// What a cell holds: its text and, after a read, the text and the bytes it
// was read with (which count only while the text is still that one).
struct CellState {
  struct Kept {
    std::string text;
    std::uint64_t bits;
    bool operator==(const Kept&) const = default;
  };
  std::string text;
  std::optional<Kept> kept;
  bool operator==(const CellState&) const = default;
};

class EditHistory {
 public:
  // The history of a table of `cell_count` cells, each known by its number
  // (0 to cell_count - 1); nothing to undo or redo, no step open.
  explicit EditHistory(std::size_t cell_count);

  // Between BeginStep and its EndStep (they nest; the outermost pair
  // counts) every change recorded forms one step.
  void BeginStep();
  // Ends the outermost step: each cell it recorded is compared with what it
  // holds now (`cells`, by number). A step whose cells all end as they
  // began is not kept; keeping a new step drops what could be redone. With
  // no memory left for the step, the whole history goes, since one with a
  // gap would undo the wrong texts. Precondition: a BeginStep without its
  // EndStep; otherwise does nothing. Raises nothing.
  void EndStep(std::span<const CellState> cells) noexcept;
  bool StepOpen() const noexcept { return depth_ > 0; }

  // Records that cell `index` is about to change from `before`; the step
  // keeps only the first change of each cell. Precondition: StepOpen().
  void Record(std::size_t index, const CellState& before);

  bool CanUndo() const noexcept { return !undo_.empty() && depth_ == 0; }
  bool CanRedo() const noexcept { return !redo_.empty() && depth_ == 0; }

  // Where undo and redo put a cell's state.
  using Put = std::function<void(std::size_t index, const CellState& state)>;

  // Gives each cell of the last step back its state before the step,
  // through `put`, and moves the step to what can be redone; Redo gives
  // them their state after it and moves it back. Each returns the numbers
  // of the cells it put, in ascending order; empty, putting nothing, when
  // there is nothing to undo or redo, or while a step is open.
  std::vector<std::size_t> Undo(const Put& put);
  std::vector<std::size_t> Redo(const Put& put);

  // Forgets every step, and what an open step holds so far. An open step
  // stays open and keeps only the changes recorded after this.
  void Clear() noexcept;

 private:
  struct Change {
    std::size_t index;
    CellState before;
    CellState after;  // filled when the step ends
  };
  using Changes = std::vector<Change>;

  // Puts the last step of `from` through `put` and moves it to `to`.
  static std::vector<std::size_t> MoveStep(std::vector<Changes>& from, std::vector<Changes>& to,
                                           bool to_before, const Put& put);

  std::vector<Changes> undo_;
  std::vector<Changes> redo_;
  int depth_ = 0;
  Changes open_step_;
  // Which cells the open step already holds: their entry is the serial of
  // the step that last recorded them.
  std::vector<std::uint64_t> recorded_in_step_;
  std::uint64_t step_serial_ = 0;
};

}  // namespace restart
