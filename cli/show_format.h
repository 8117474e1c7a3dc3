// The listings of `restart-tool show`: one entry per value, row, name, value.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace restart::cli {

enum class ShowFormat {
  kTable,  // aligned columns with a header line, for people
  kTsv,    // header "row\tname\tvalue", tab-separated
  kCsv,    // header "row,name,value"
  kJson,   // [{"row": 1, "name": "soilw1", "value": 0.25}, ...]; non-finite
           // values as their texts in strings: "inf", "nan(0x...)"
};

struct ShowFormatName {
  std::string_view name;
  ShowFormat format;
};

// Every format by the name the command line gives it, the default first.
inline constexpr ShowFormatName kShowFormatNames[] = {
    {"table", ShowFormat::kTable},
    {"tsv", ShowFormat::kTsv},
    {"csv", ShowFormat::kCsv},
    {"json", ShowFormat::kJson},
};

// The format named "table", "tsv", "csv" or "json".
std::optional<ShowFormat> ShowFormatOfName(std::string_view name);

// The listing of `values` (value k in row k + 1); with `bits`, a last column
// "bits" holds the 16 hex digits of each pattern. Values are exact texts.
std::string ShowText(std::span<const double> values, ShowFormat format, bool bits);

}  // namespace restart::cli
