/*
 * Reads the separators the platform reports and stores each in NumberFormat() through
 * ReduceSeparator, with a default-constructed NumberFormatSettings supplying the fallback.
 */
#include "restart/files/regional_settings.h"

#include "restart/files/sys/native_process.h"
#include "restart/text/number_format.h"

namespace restart {

void LoadNumberFormat() {
  const detail::ReportedSeparators reported = detail::ReportedSeparatorsNative();
  NumberFormatSettings& settings = NumberFormat();
  settings.decimal_separator =
      ReduceSeparator(reported.decimal, NumberFormatSettings{}.decimal_separator);
  settings.thousands_separator =
      ReduceSeparator(reported.thousands, NumberFormatSettings{}.thousands_separator);
}

}  // namespace restart
