// A failure of the core in one line, as restart-tool and the Python module
// both show it: "run1.rst: File not found", "run1.rst: Unknown Run-Time
// error : 150 (read-only file system)". (The window shows the core's
// message alone, as it always has.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "restart/base/failures.h"

namespace restart {

// The reason that `failure` gives: its message, with the system's reason
// (IoErrorReason) after a bare code, "Unknown Run-Time error : 150
// (read-only file system)"; any other message as it is ("File not found",
// "holds 360 values; expected exactly 361"). Never fails but for memory.
std::string FailureReason(const Exception& failure);

// IoErrorMessage(code), with the system's reason added as FailureReason
// adds it: IoFailureReason(150) == "Unknown Run-Time error : 150 (read-only
// file system)", IoFailureReason(2) == "File not found".
std::string IoFailureReason(std::uint16_t code);

// The failure of the file at `path` for `reason`, "<path>: <reason>": the
// path cut as every message quotes a field (ShownField), and each control
// byte of the line shown as \xNN (ShownText).
std::string FileFailureText(std::string_view path, std::string_view reason);

}  // namespace restart
