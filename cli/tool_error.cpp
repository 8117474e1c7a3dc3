#include "cli/tool_error.h"

#include <string_view>

namespace restart::cli {
namespace {

struct CodeReason {
  std::uint16_t code;
  std::string_view reason;
};

// The codes that the conversion from system errors gives and that have no
// words of their own, with what the system meant.
constexpr CodeReason kReasons[] = {
    {8, "not enough memory"},
    {17, "not the same device"},
    {33, "part of the file is locked"},
    {80, "file exists"},
    {87, "invalid argument"},
    {123, "invalid name"},
    {132, "seek on a device"},
    {150, "read-only file system"},
    {152, "no such device"},
    {154, "data error"},
    {160, "write fault"},
    {161, "read fault"},
    {162, "I/O error"},
    {1117, "I/O device error"},
    {1921, "link loop"},
};

std::string WithReason(const std::string& message, std::uint16_t code) {
  if (message != IoErrorMessage(code)) return message;  // words of its own
  for (const CodeReason& entry : kReasons) {
    if (entry.code == code) return message + " (" + std::string(entry.reason) + ")";
  }
  return message;
}

}  // namespace

std::string FailureText(const restart::Exception& failure) {
  if (const auto* io = dynamic_cast<const EInOutError*>(&failure)) {
    return WithReason(failure.Message(), static_cast<std::uint16_t>(io->ErrorCode()));
  }
  return failure.Message();
}

std::string IoFailureText(std::uint16_t code) { return WithReason(IoErrorMessage(code), code); }

}  // namespace restart::cli
