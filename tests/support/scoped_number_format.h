// Sets the process-wide separators for one test and restores them after it,
// so that no test leaks its locale into the next.
#pragma once

#include "restart/text/number_format.h"

namespace restart {

class ScopedNumberFormat {
 public:
  ScopedNumberFormat(char decimal, char thousands) : saved_(NumberFormat()) {
    NumberFormat() = NumberFormatSettings{decimal, thousands};
  }
  ScopedNumberFormat() : saved_(NumberFormat()) {}
  ~ScopedNumberFormat() { NumberFormat() = saved_; }
  ScopedNumberFormat(const ScopedNumberFormat&) = delete;
  ScopedNumberFormat& operator=(const ScopedNumberFormat&) = delete;

 private:
  NumberFormatSettings saved_;
};

}  // namespace restart
