// Tests only: seams in the replace (safe_write.h) through which a test fails
// a write or stops between its steps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace restart::detail {

// Tests only: when set, ReplaceRestartFile calls it before writing value
// number `value_index`, to the temporary file or in place; a non-zero result
// is taken as the Windows error of that write, which then fails.
using WriteFaultHook = std::uint32_t (*)(std::size_t value_index);
inline WriteFaultHook replace_write_fault = nullptr;

// Tests only: when set, called once the new contents are written and
// flushed to a temporary file, before it gets any name of its own (when
// unnamed) or takes the target's name: a test that kills the process here
// sees what a crash between create and rename leaves.
using StepHook = void (*)();
inline StepHook replace_after_temp_written = nullptr;

// Tests only: when true, the writer uses a named temporary file, as it does
// on a file system that offers no unnamed ones.
inline bool replace_named_temp_only = false;

}  // namespace restart::detail
