/*
 * Keeps the seams' state in one function-local static; each guard swaps its value in and restores
 * the previous one on destruction, so guards nest. The replace reads that state through the Judge
 * functions, ReachStep and NamedTempsOnly, and StartWriteCalls zeroes the call count for each
 * replace.
 */
#include "restart/files/sys/replace_hooks.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace restart::detail {
namespace {

// The seams' state: set only by the guards, so that production code never
// sees anything but the empty defaults.
struct Seams {
  std::optional<WriteFault> fault;
  std::size_t calls = 0;
  std::function<void(ReplaceStep)> at_step;
  bool named_temps_only = false;
};

Seams& State() {
  static Seams seams;
  return seams;
}

}  // namespace

// Remembers whether a fault was set at all, since a saved default WriteFault cannot tell that
// apart from no fault.
ScopedWriteFault::ScopedWriteFault(const WriteFault& fault)
    : had_(State().fault.has_value()), saved_(State().fault.value_or(WriteFault{})) {
  State().fault = fault;
}

ScopedWriteFault::~ScopedWriteFault() {
  State().fault = had_ ? std::optional<WriteFault>(saved_) : std::nullopt;
}

ScopedStepHook::ScopedStepHook(std::function<void(ReplaceStep)> at_step)
    : saved_(std::exchange(State().at_step, std::move(at_step))) {}

ScopedStepHook::~ScopedStepHook() { State().at_step = std::move(saved_); }

ScopedNamedTempsOnly::ScopedNamedTempsOnly()
    : saved_(std::exchange(State().named_temps_only, true)) {}

ScopedNamedTempsOnly::~ScopedNamedTempsOnly() { State().named_temps_only = saved_; }

WriteVerdict JudgeWriteCall(std::uint64_t offset, std::uint32_t size) {
  Seams& seams = State();
  // Counted before the fault is looked at, so call numbers run across every call of the replace.
  const std::size_t call = seams.calls++;
  if (!seams.fault) return {size, 0};
  const WriteFault& fault = *seams.fault;
  if (call == fault.call) return {0, fault.error};
  const std::uint64_t end = offset + size;
  if (fault.first_byte >= end || fault.end_byte <= offset) return {size, 0};
  if (offset >= fault.first_byte) return {0, fault.error};
  // The call starts before the unwritable bytes and reaches them: for example, first_byte 100,
  // offset 60 and size 80 write 40 bytes.
  return {static_cast<std::uint32_t>(fault.first_byte - offset), 0};
}

std::uint32_t JudgeRestoreCall(std::uint32_t size) {
  const Seams& seams = State();
  return seams.fault ? std::min(size, seams.fault->restore_call_bytes) : size;
}

void StartWriteCalls() { State().calls = 0; }

void ReachStep(ReplaceStep step) {
  if (State().at_step) State().at_step(step);
}

bool NamedTempsOnly() { return State().named_temps_only; }

}  // namespace restart::detail
