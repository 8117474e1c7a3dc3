// Layout of a restart file and the names of its values.
//
// A restart file is a flat sequence of IEEE 754 binary64 values, each stored
// in kRecordSize bytes, least significant byte first: no header, no count, no
// names, no padding. A complete record holds kValueCount values, one per
// state variable, in the order of kVariableNames.
//
// How the values sit in the window's grid is grid_layout.h's.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "restart/base/binary64.h"

namespace restart {

// Bytes per value in the file: a binary64's.
inline constexpr int kRecordSize = binary64::kBytes;

// Values in a complete restart record, one per state variable.
inline constexpr int kValueCount = 361;

// Byte length of a file holding one complete restart record.
inline constexpr std::size_t kRecordFileSize =
    static_cast<std::size_t>(kValueCount) * kRecordSize;

// The state-variable names in file order: kVariableNames[k] names value k.
extern const std::array<std::string_view, kValueCount> kVariableNames;

// The 8 bytes of a value in file order, least significant first, and back.
std::array<unsigned char, kRecordSize> EncodeValue(double value) noexcept;
double DecodeValue(const unsigned char* bytes) noexcept;

}  // namespace restart
