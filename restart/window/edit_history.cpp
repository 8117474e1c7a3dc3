/*
 * Collects, between nested BeginStep and EndStep calls, the first before-state of each changed
 * cell into an open step; EndStep reads the cells' final states, drops unchanged cells and pushes
 * the step onto the undo stack. Undo and Redo move the last step between the two stacks, putting
 * back before- or after-states through the callback.
 */
#include "restart/window/edit_history.h"

#include <algorithm>
#include <utility>

namespace restart {

EditHistory::EditHistory(std::size_t cell_count) : recorded_in_step_(cell_count, 0) {}

void EditHistory::BeginStep() {
  // Only the outermost BeginStep starts a step: the new serial makes every entry of
  // recorded_in_step_ stale, so each cell can be recorded once again.
  if (depth_++ == 0) {
    ++step_serial_;
    open_step_.clear();
  }
}

void EditHistory::Record(std::size_t index, const CellState& before) {
  // A cell already recorded in this step keeps its first before-state; later changes only alter
  // the after-state that EndStep reads.
  if (recorded_in_step_[index] == step_serial_) return;
  open_step_.push_back({index, before, {}});
  recorded_in_step_[index] = step_serial_;
}

void EditHistory::EndStep(std::span<const CellState> cells) noexcept {
  if (depth_ == 0 || --depth_ > 0) return;
  Changes changes = std::move(open_step_);
  open_step_.clear();
  ++step_serial_;  // no cell counts as recorded any more
  try {
    // A cell changed from "1" to "2" and back to "1" ends equal to its before-state and is dropped
    // here.
    std::erase_if(changes, [cells](Change& change) {
      change.after = cells[change.index];
      return change.after == change.before;
    });
    if (changes.empty()) return;
    // Kept in table order, so that undo and redo report the cells that way.
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.index < b.index; });
    undo_.push_back(std::move(changes));
    redo_.clear();
  } catch (...) {
    undo_.clear();
    redo_.clear();
  }
}

std::vector<std::size_t> EditHistory::MoveStep(std::vector<Changes>& from,
                                               std::vector<Changes>& to, bool to_before,
                                               const Put& put) {
  Changes step = std::move(from.back());
  from.pop_back();
  std::vector<std::size_t> changed;
  changed.reserve(step.size());
  for (const Change& change : step) {
    changed.push_back(change.index);
    put(change.index, to_before ? change.before : change.after);
  }
  to.push_back(std::move(step));
  return changed;
}

std::vector<std::size_t> EditHistory::Undo(const Put& put) {
  if (!CanUndo()) return {};
  return MoveStep(undo_, redo_, true, put);
}

std::vector<std::size_t> EditHistory::Redo(const Put& put) {
  if (!CanRedo()) return {};
  return MoveStep(redo_, undo_, false, put);
}

void EditHistory::Clear() noexcept {
  undo_.clear();
  redo_.clear();
  open_step_.clear();
  ++step_serial_;
}

}  // namespace restart
