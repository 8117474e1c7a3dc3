// The command-line declarations that the commands share: a file argument,
// the --format option over a command's own formats, and a run bound to its
// options.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/tool_error.h"
#include "restart/record/record_layout.h"

namespace restart::cli {

// Declares the file argument or option `name` ("FILE", "-o,--output") into
// `target` (a path, a list of paths, or an optional path). An empty name is
// refused at once with "FILE: empty file name": the file layer would open
// no file for it.
template <typename Target>
CLI::Option* AddFile(CLI::App& command, const std::string& name, Target& target,
                     const std::string& help) {
  return command.add_option(name, target, help)
      ->check(CLI::Validator(
          [](std::string& path) { return path.empty() ? std::string("empty file name") : std::string(); },
          "", "NonEmpty"));
}

// Declares --names into `names`: names and patterns of state variables,
// comma-separated or the option repeated, each option taking one word (so
// that a FILE after it is never taken for a name). The help calls a value
// `value_name`.
inline CLI::Option* AddNames(CLI::App& command, std::vector<std::string>& names,
                             const std::string& help, const std::string& value_name) {
  return command.add_option("--names", names, help)
      ->type_name(value_name)
      ->delimiter(',')
      ->allow_extra_args(false);
}

// The record's sizes as help texts quote them: "361" values, "8" bytes each.
inline std::string ValueCountText() { return std::to_string(kValueCount); }
inline std::string RecordSizeText() { return std::to_string(kRecordSize); }

// The help of a file argument that must hold one complete record: "Restart
// file of 361 values", followed by ", " and `role` when one is given.
inline std::string CompleteRecordHelp(std::string_view role = {}) {
  std::string help = "Restart file of " + ValueCountText() + " values";
  if (!role.empty()) help += ", " + std::string(role);
  return help;
}

// One of a command's output formats, by the name the command line gives it.
template <typename Format>
struct FormatName {
  std::string_view name;
  Format format;
};

// The formats of a listing, one row per value (show) or per pool (drift).
enum class ListingFormat {
  kTable,  // aligned columns with a header line, for people
  kTsv,    // tab-separated, one header line
  kCsv,    // comma-separated, one header line
  kJson,   // a list of objects; non-finite values as their texts in strings
};

inline constexpr FormatName<ListingFormat> kListingFormats[] = {
    {"table", ListingFormat::kTable},
    {"tsv", ListingFormat::kTsv},
    {"csv", ListingFormat::kCsv},
    {"json", ListingFormat::kJson},
};

// Declares --format over `formats` (the first is the default) into
// `*format`: "table (default), tsv, csv or json" in the help, and a name
// not in the list refused as "--format: xml not in {table,tsv,csv,json}",
// quoted cut as every message quotes a field. `format` must live as long as
// the command line is parsed.
template <typename Format>
void AddFormat(CLI::App& command, std::span<const FormatName<Format>> formats, Format* format) {
  *format = formats.front().format;
  std::string help = std::string(formats.front().name) + " (default)";
  for (std::size_t i = 1; i < formats.size(); ++i) {
    help += i + 1 == formats.size() ? " or " : ", ";
    help += formats[i].name;
  }
  command
      .add_option_function<std::string>(
          "--format",
          [format, formats](const std::string& name) {
            for (const FormatName<Format>& entry : formats) {
              if (entry.name == name) *format = entry.format;
            }
          },
          help)
      ->check(CLI::Validator(
          [formats](std::string& name) {
            std::string names;
            for (const FormatName<Format>& entry : formats) {
              if (entry.name == name) return std::string();
              names += names.empty() ? "{" : ",";
              names += entry.name;
            }
            return ShownField(name) + " not in " + names + "}";
          },
          "", "Format"));
}

// The run of a command over its options, which live as long as the run.
template <typename Options, typename Run>
CommandRun RunOver(std::shared_ptr<Options> options, Run run) {
  return [options = std::move(options), run](CommandOutput& output) { return run(*options, output); };
}

}  // namespace restart::cli
