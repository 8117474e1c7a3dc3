// A stand-in for a modal dialog: tests and benchmarks install an answerer
// that receives what the dialog would show and gives the user's answer.
#pragma once

#include <functional>
#include <utility>

template <typename Signature>
class AnswerSeam {
 public:
  using Answerer = std::function<Signature>;

  // The installed answerer; empty while the real dialog shows.
  const Answerer& Installed() const noexcept { return answerer_; }

  // Installs `answerer` (an empty one restores the real dialog) and returns
  // the one installed before, for the caller to put back.
  Answerer Install(Answerer answerer) { return std::exchange(answerer_, std::move(answerer)); }

 private:
  Answerer answerer_;
};
