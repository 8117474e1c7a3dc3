/*
 * Shows a one-line count of finished files on standard error, rewritten in place and blanked by
 * the destructor. Step skips a redraw sooner than kRedrawInterval after the last one, unless no
 * line is drawn yet or the known total is reached. Finish draws unless the line already shows that
 * count. Both go through Draw, which records the width and count on screen so Clear knows how many
 * blanks to write.
 */
#include "cli/progress.h"

#include <algorithm>
#include <cstdio>

#include "restart/files/console.h"

namespace restart::cli {
namespace {

void WriteToTerminal(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// An unknown total still shows the line; a known total of 0 or 1, or a standard error that is not
// a terminal, turns drawing off for the object's life.
Progress::Progress(std::string_view command, std::optional<std::size_t> total)
    : command_(command),
      total_(total),
      shown_((!total || *total > 1) && StandardErrorIsTerminal()) {}

Progress::~Progress() { Clear(); }

void Progress::Step(std::size_t done) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  const bool last = total_ && done >= *total_;
  // A drawn_width_ of 0 means no line is on screen, so the first step after construction or after
  // Clear draws at once.
  if (drawn_width_ != 0 && !last && now - last_draw_ < kRedrawInterval) return;
  last_draw_ = now;
  Draw(done);
}

void Progress::Finish(std::size_t done) {
  if (!shown_ || (drawn_width_ != 0 && drawn_done_ == done)) return;
  last_draw_ = std::chrono::steady_clock::now();
  Draw(done);
}

void Progress::Draw(std::size_t done) {
  std::string line = "restart-tool: " + command_ + " " + std::to_string(done);
  if (total_) line += " of " + std::to_string(*total_);
  line += " files";
  const std::size_t width = line.size();
  // A shorter line than the one drawn before never happens (the counts only
  // grow), but blanks would cover what is left of it.
  if (width < drawn_width_) line.append(drawn_width_ - width, ' ');
  // The leading '\r' returns the cursor to column 0, so the new text overwrites the old line.
  WriteToTerminal(line.insert(0, 1, '\r'));
  drawn_width_ = std::max(width, drawn_width_);
  drawn_done_ = done;
}

void Progress::Clear() {
  if (drawn_width_ == 0) return;
  std::string blank = "\r";
  blank.append(drawn_width_, ' ');
  // The closing '\r' leaves the cursor at column 0 for whatever is written next.
  WriteToTerminal(blank += '\r');
  drawn_width_ = 0;
}

}  // namespace restart::cli
