// The entry point of the benchmarks that drive the real window.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "app/error_reporting.h"

int main(int argc, char** argv) {
  // The window needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
