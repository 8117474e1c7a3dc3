// Files of a restart record's length that check must tell apart: sane model
// states of several sorts, and garbage of the sorts users have met (random
// bytes, text, single-precision values, the other byte order), each made
// from a seed. For the check's tests and for the benchmark that measures
// its false alarms and misses.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "restart/base/byte_order.h"
#include "restart/numerics/perturb.h"
#include "restart/record/record_layout.h"
#include "restart/record/state_description.h"
#include "tests/support/file_bytes.h"

namespace restart::testing {

enum class CorpusKind {
  kSaneComputed,  // a spun-up state: every value a model's arithmetic
  kSaneTyped,     // values of a few decimals, as a user types them
  kSaneWhole,     // whole numbers and zeros
  kSaneTiny,      // a computed state whose transfer pools are tiny or subnormal
  kRandom,        // random bytes
  kText,          // a CSV listing of a state, as text
  kFloat32,       // two states as single-precision values
  kBigEndian,     // a computed state in the other byte order
};

inline bool IsSane(CorpusKind kind) {
  return kind == CorpusKind::kSaneComputed || kind == CorpusKind::kSaneTyped ||
         kind == CorpusKind::kSaneWhole || kind == CorpusKind::kSaneTiny;
}

inline const char* CorpusKindName(CorpusKind kind) {
  switch (kind) {
    case CorpusKind::kSaneComputed: return "sane, computed";
    case CorpusKind::kSaneTyped: return "sane, typed decimals";
    case CorpusKind::kSaneWhole: return "sane, whole numbers";
    case CorpusKind::kSaneTiny: return "sane, tiny and subnormal pools";
    case CorpusKind::kRandom: return "random bytes";
    case CorpusKind::kText: return "text";
    case CorpusKind::kFloat32: return "single-precision values";
    case CorpusKind::kBigEndian: return "big-endian";
  }
  return "";
}

inline constexpr CorpusKind kCorpusKinds[] = {
    CorpusKind::kSaneComputed, CorpusKind::kSaneTyped, CorpusKind::kSaneWhole,
    CorpusKind::kSaneTiny,     CorpusKind::kRandom,    CorpusKind::kText,
    CorpusKind::kFloat32,      CorpusKind::kBigEndian,
};

// Uniform in [0, 1) from the generator.
inline double Uniform(SplitMix64& draws) {
  return static_cast<double>(draws.Next() >> 11) * 0x1p-53;
}

// A state of the model's magnitudes: soil water fractions, carbon pools of
// tens to thousands, nitrogen pools of a few units, zone thicknesses, and
// empty pools; each value a product of random factors.
inline std::vector<double> ComputedState(std::uint64_t seed) {
  SplitMix64 draws(seed);
  const StateDescription& description = BuiltInDescription();
  std::vector<double> values(kValueCount);
  for (int k = 0; k < kValueCount; ++k) {
    const VariableDescription& variable = description.Variable(k);
    const double spread = std::exp(2 * Uniform(draws) - 1);  // e^-1 to e
    double value = 0;
    switch (variable.kind) {
      case VariableKind::kWater:
        value = variable.place == VariablePlace::kSoil ? 0.3 * spread : 40 * spread;
        break;
      case VariableKind::kWaterContent: value = 0.25 * spread; break;
      case VariableKind::kThickness: value = 0.4 * spread; break;
      case VariableKind::kCarbon: value = 900 * spread; break;
      case VariableKind::kNitrogen: value = 4 * spread; break;
      case VariableKind::kUnknown: value = 3 * spread; break;
    }
    if (variable.companion == Companion::kTransfer || variable.annual_maximum) value = 0;
    values[static_cast<std::size_t>(k)] = value;
  }
  return values;
}

// The file of `kind` for `seed`: kRecordFileSize bytes.
inline std::vector<unsigned char> CorpusFile(CorpusKind kind, std::uint64_t seed) {
  SplitMix64 draws(seed ^ 0x5EED0000u);
  switch (kind) {
    case CorpusKind::kSaneComputed:
      return FileOfValues(ComputedState(seed));
    case CorpusKind::kSaneTyped: {
      std::vector<double> values = ComputedState(seed);
      for (double& value : values) value = std::round(value * 100) / 100;
      return FileOfValues(values);
    }
    case CorpusKind::kSaneWhole: {
      std::vector<double> values = ComputedState(seed);
      for (double& value : values) value = std::round(value);
      return FileOfValues(values);
    }
    case CorpusKind::kSaneTiny: {
      std::vector<double> values = ComputedState(seed);
      const double tiny[] = {1e-40, 1e-310, 5e-324, -5e-324, 2.5e-300};
      const StateDescription& description = BuiltInDescription();
      std::size_t next = 0;
      for (int k = 0; k < kValueCount; ++k) {
        if (description.Variable(k).companion == Companion::kTransfer) {
          values[static_cast<std::size_t>(k)] = tiny[next++ % std::size(tiny)];
        }
      }
      return FileOfValues(values);
    }
    case CorpusKind::kRandom: {
      std::vector<unsigned char> bytes(kRecordFileSize);
      for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(draws.Next() >> 56);
      return bytes;
    }
    case CorpusKind::kText: {
      const std::vector<double> values = ComputedState(seed);
      std::string text = "name,value\n";
      for (int k = 0; text.size() < kRecordFileSize; k = (k + 1) % kValueCount) {
        text += std::string(kVariableNames[static_cast<std::size_t>(k)]) + "," +
                std::to_string(values[static_cast<std::size_t>(k)]) + "\n";
      }
      text.resize(kRecordFileSize);
      return {text.begin(), text.end()};
    }
    case CorpusKind::kFloat32: {
      std::vector<double> values = ComputedState(seed);
      const std::vector<double> second = ComputedState(seed + 1);
      values.insert(values.end(), second.begin(), second.end());
      std::vector<unsigned char> bytes;
      for (const double value : values) {
        const auto single = std::bit_cast<std::uint32_t>(static_cast<float>(value));
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(single >> (8 * i)));
      }
      return bytes;
    }
    case CorpusKind::kBigEndian: {
      std::vector<double> values = ComputedState(seed);
      for (double& value : values) value = ByteSwapped(value);
      return FileOfValues(values);
    }
  }
  return {};
}

inline std::vector<double> ValuesOf(const std::vector<unsigned char>& bytes) {
  std::vector<double> values;
  for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    values.push_back(DecodeValue(bytes.data() + at));
  }
  return values;
}

}  // namespace restart::testing
