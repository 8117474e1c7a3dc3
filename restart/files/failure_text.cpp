/*
 * Builds the one-line failure texts. FailureReason and IoFailureReason add the system's reason
 * after a stock I/O message, and FileFailureText puts a shown path before a reason and shows the
 * line's control bytes.
 */
#include "restart/files/failure_text.h"

#include "restart/base/shown_field.h"
#include "restart/base/shown_text.h"
#include "restart/files/io_error.h"

namespace restart {
namespace {

// Only a message equal to the code's stock message gets the reason, so a message with words of its
// own is kept as it is. Codes without a reason are also returned unchanged.
std::string WithReason(const std::string& message, std::uint16_t code) {
  if (message != IoErrorMessage(code)) return message;  // words of its own
  const std::string_view reason = IoErrorReason(code);
  return reason.empty() ? message : message + " (" + std::string(reason) + ")";
}

}  // namespace

std::string FailureReason(const Exception& failure) {
  // Only EInOutError carries a code; every other failure gives its message alone.
  if (const auto* io = dynamic_cast<const EInOutError*>(&failure)) {
    return WithReason(failure.Message(), static_cast<std::uint16_t>(io->ErrorCode()));
  }
  return failure.Message();
}

std::string IoFailureReason(std::uint16_t code) { return WithReason(IoErrorMessage(code), code); }

std::string FileFailureText(std::string_view path, std::string_view reason) {
  std::string text = ShownField(path);
  text += ": ";
  text += reason;
  return ShownText(text);
}

}  // namespace restart
