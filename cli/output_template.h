// A file name with a field for a member's number, as --output TEMPLATE of
// the commands that write one file per member takes it (perturb):
// "ens/member%03d.rst" gives "ens/member001.rst", "ens/member002.rst", ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace restart::cli {

// The widest field of a member number: "%020d" and wider would only pad.
inline constexpr int kMaxFieldWidth = 20;

// The template: one printf-style integer field, "%d" (or "%i", "%u") with
// an optional "0" flag and a width of up to kMaxFieldWidth ("%3d",
// "%03d"), and "%%" for a per cent sign; nothing else is taken from printf,
// and the template never reaches printf. Any other text is kept as it is.
class OutputTemplate {
 public:
  // Raises UsageError "<option>: \"<text>\" has <why>" (the text cut as
  // every message quotes a field) for a template without exactly one
  // field or with a "%" of another form, <why> being "no field for the
  // member number, such as %03d", "more than one field for the member
  // number", "a field other than %d, %5d or %05d" or "a field wider than
  // 20".
  explicit OutputTemplate(std::string_view text, std::string_view option = "--output");

  // The path of member `number`: the text around the field, and the number
  // in decimal padded to the field's width, with zeros for "%03d" and spaces
  // for "%3d"; a number wider than the field is written whole. Never fails.
  std::string PathOf(std::uint64_t number) const;

 private:
  std::string prefix_;
  std::string suffix_;
  int width_ = 0;
  bool zero_pad_ = false;
};

}  // namespace restart::cli
