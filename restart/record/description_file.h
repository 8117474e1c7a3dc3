// Description files: what a user or a model's maintainers know about the
// state beyond its names, in TOML; their reading from a file or
// RESTART_DESCRIPTION is files/description_files.h's. For example
//
//   # The soil layers of our set-up, 10 layers to 2.5 m.
//   [groups."*"]
//   depths = [0.05, 0.15, 0.3, 0.5, 0.75, 1.0, 1.3, 1.6, 2.0, 2.5]
//
//   [groups.soilw]
//   long_name = "soil water"
//   units = "kg m-2"
//   valid_max = 1000
//
//   [variables."soil?c[0-9]*"]
//   units = "kgC m-2"
//
//   [variables.snoww]
//   long_name = "snow water"
//   units = "kg m-2"
//
// - [variables.NAME] or [variables."PATTERN"]: a variable, or every variable
//   the shell pattern matches (variable_names.h); keys long_name, units
//   (text), valid_min, valid_max (numbers).
// - [groups.STEM] or [groups."PATTERN"]: a ten-layer group ("soilw",
//   "soil1c", "NH4"), or every group whose stem the pattern matches; the
//   keys of a variable, for each of its ten layers, and depths: the ten
//   layers' depths in metres, each a number >= 0, increasing downwards.
// - The entries apply in the order of the file, key by key, a later entry
//   overriding what an earlier one set: general patterns first, then the
//   exceptions. A valid_min overrides the built-in "cannot be negative".
//
// Anything else is an error with its line: a key other than these, a name
// or group that the record does not have, a pattern that matches none, a
// value of the wrong type, a bound that is not a finite number, valid_min
// above valid_max, depths that are not ten increasing numbers, text with a
// control character, and TOML that does not parse.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "restart/base/failures.h"
#include "restart/record/state_description.h"

namespace restart {

// A description file that cannot be used: the message names the file and
// the line, "model.toml:7: unknown key \"unit\" (did you mean units?)".
class EDescriptionError : public Exception {
 public:
  EDescriptionError(std::string message, std::size_t line)
      : Exception(std::move(message)), line_(line) {}

  // The line (1 for the first); 0 for the file as a whole.
  std::size_t Line() const noexcept { return line_; }

 private:
  std::size_t line_;
};

// The built-in description with what `text`, a description file, adds.
// `source` names the file in messages (cut as every message quotes a
// field). Raises EDescriptionError.
StateDescription ParseDescription(std::string_view text, std::string_view source);

// `description` as a description file that reads back to it: a table per
// ten-layer group and per other variable, in record order, each opened by
// a comment of what the names tell, with the keys that are set, and
// long_name and units as comments to fill in where they are not. A key on
// which a group's layers differ goes into a table per layer after the
// group's.
std::string DescriptionFileText(const StateDescription& description);

}  // namespace restart
