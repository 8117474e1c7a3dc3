/*
 * Builds one-line failure texts. An I/O failure whose message is still its code's stock message
 * gets that code's reason added in parentheses.
 */
#include "cli/tool_error.h"

#include <string_view>

namespace restart::cli {
namespace {

std::string WithReason(const std::string& message, std::uint16_t code) {
  // A message that differs from the stock one is left as it is, with no reason added.
  if (message != IoErrorMessage(code)) return message;  // words of its own
  const std::string_view reason = IoErrorReason(code);
  return reason.empty() ? message : message + " (" + std::string(reason) + ")";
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
