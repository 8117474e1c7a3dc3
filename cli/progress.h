// The progress line of a command over many files, on standard error:
// "restart-tool: table 1234 of 10000 files" ("table 1234 files" while the
// number is not known: a list read as it comes), redrawn in place with \r
// and cleared when the command ends. Drawn only when standard error is a
// terminal: a log or a pipe gets no such line.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace restart::cli {

class Progress {
 public:
  // For `command` over `total` files (nothing: not known); a single file
  // gets no line.
  Progress(std::string_view command, std::optional<std::size_t> total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` files are finished; redraws at most every kRedrawInterval (the
  // first and the last step always), so a fast run pays next to nothing.
  void Step(std::size_t done);

  // All `done` files are finished: the last count is drawn.
  void Finish(std::size_t done);

  // Removes the line, so that other output can use the terminal; the next
  // Step draws it again.
  void Clear();

 private:
  static constexpr std::chrono::milliseconds kRedrawInterval{100};

  void Draw(std::size_t done);

  std::string command_;
  std::optional<std::size_t> total_;
  bool shown_;  // drawing at all
  std::size_t drawn_width_ = 0;  // of the line on the terminal, 0 when none
  std::size_t drawn_done_ = 0;   // the count it shows
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace restart::cli
