// A restart file for the benchmarks to read: values encoded as the core
// encodes them, so that every benchmark measures files of the same form.
#pragma once

#include <filesystem>
#include <fstream>
#include <span>

#include "restart/record/record_layout.h"

namespace restart::bench {

// Writes `values`, each in its 8 bytes, as the whole file at `path`.
inline void WriteRecordFile(const std::filesystem::path& path, std::span<const double> values) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const double value : values) {
    const auto encoded = EncodeValue(value);
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
  }
}

}  // namespace restart::bench
