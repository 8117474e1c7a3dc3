/*
 * Routes warnings and large output to their sinks as they arise, clearing any progress line first,
 * or keeps them when no sink is set.
 */
#include "cli/command.h"

#include "cli/progress.h"

namespace restart::cli {

void CommandOutput::Warn(std::string warning) {
  if (warning.empty()) return;
  if (!warn_sink) {
    warnings.push_back(std::move(warning));
    return;
  }
  if (progress != nullptr) progress->Clear();
  warn_sink(warning);
}

void CommandOutput::FlushLarge() {
  if (!sink || out.size() <= kOutputChunkBytes) return;
  if (progress != nullptr) progress->Clear();
  sink(out);
  out.clear();
}

}  // namespace restart::cli
