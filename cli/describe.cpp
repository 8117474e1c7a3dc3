// restart-tool describe: what is known of every state variable, from its
// name and from a description file, as a description file to start from
// or as a table.
//   text  a description file (TOML) that reads back to the same description
//   csv   header "row,name,kind,place,...", one line per variable
//   tsv   the same, tab-separated
//   json  [{"row": 1, "name": "soilw1", "kind": "water", ...}, ...]
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv.h"
#include "cli/description_option.h"
#include "cli/json_text.h"
#include "restart/record/description_file.h"
#include "restart/record/description_table.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

// The four output forms; kText is the default set in DescribeOptions and is the description-file
// text.
enum class DescribeFormat { kText, kCsv, kTsv, kJson };

// Maps each --format word to its DescribeFormat; DeclareDescribe hands this table to AddFormat to
// declare the option.
constexpr FormatName<DescribeFormat> kDescribeFormats[] = {
    {"text", DescribeFormat::kText},
    {"csv", DescribeFormat::kCsv},
    {"tsv", DescribeFormat::kTsv},
    {"json", DescribeFormat::kJson},
};

// Filled by the command-line parser through the shared pointer made in DeclareDescribe, then read
// by RunDescribe.
struct DescribeOptions {
  // Empty when --description is not given; ChosenDescription then falls back to
  // RESTART_DESCRIPTION or the built-in description.
  std::optional<std::string> description;
  DescribeFormat format = DescribeFormat::kText;
};

// A cell of csv or tsv: empty for nothing; texts quoted as CSV needs (tsv:
// a description's texts hold no tab or line end).
void AppendCell(std::string& text, const DescriptionCell& cell, bool csv) {
  if (const auto* field = std::get_if<std::string>(&cell)) {
    if (csv) {
      AppendCsvField(text, *field);
    } else {
      text += *field;
    }
  } else if (const auto* whole = std::get_if<int>(&cell)) {
    text += std::to_string(*whole);
  } else if (const auto* number = std::get_if<double>(&cell)) {
    // Doubles go through AppendExactText, as they do in the other commands' tables.
    AppendExactText(text, *number);
  } else if (const auto* flag = std::get_if<bool>(&cell)) {
    text += *flag ? "true" : "false";
  }
}

// Same dispatch as AppendCell but for JSON: strings are quoted by AppendJsonString, and a cell
// holding none of the four alternatives becomes null instead of an empty field.
void AppendJsonCell(std::string& text, const DescriptionCell& cell) {
  if (const auto* field = std::get_if<std::string>(&cell)) {
    AppendJsonString(text, *field);
  } else if (const auto* whole = std::get_if<int>(&cell)) {
    text += std::to_string(*whole);
  } else if (const auto* number = std::get_if<double>(&cell)) {
    AppendJsonValue(text, *number);
  } else if (const auto* flag = std::get_if<bool>(&cell)) {
    text += *flag ? "true" : "false";
  } else {
    text += "null";
  }
}

int RunDescribe(const DescribeOptions& options, CommandOutput& output) {
  // Loaded before anything is appended, so a bad description file raises ToolError and leaves the
  // output empty.
  const StateDescription description = ChosenDescription(options.description);
  std::string& text = output.out;
  // The column names serve both as the csv/tsv header and as the JSON keys, so columns[c] must
  // name the same field as row[c] from DescriptionRow.
  const std::span<const std::string_view> columns = DescriptionColumns();
  switch (options.format) {
    case DescribeFormat::kText:
      text += DescriptionFileText(description);
      break;
    case DescribeFormat::kCsv:
    case DescribeFormat::kTsv: {
      const bool csv = options.format == DescribeFormat::kCsv;
      const char delimiter = csv ? ',' : '\t';
      // Header line: the column names joined by the delimiter with no quoting, so each must hold
      // neither delimiter.
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) text += delimiter;
        text += columns[c];
      }
      text += '\n';
      // One line per state variable, k from 0 to kValueCount - 1, each with as many cells as
      // DescriptionRow returns.
      for (int k = 0; k < kValueCount; ++k) {
        const std::vector<DescriptionCell> row = DescriptionRow(description, k);
        for (std::size_t c = 0; c < row.size(); ++c) {
          if (c > 0) text += delimiter;
          AppendCell(text, row[c], csv);
        }
        text += '\n';
      }
      break;
    }
    case DescribeFormat::kJson: {
      JsonObjectList json;
      JsonObjectList::Open(text);
      for (int k = 0; k < kValueCount; ++k) {
        const std::vector<DescriptionCell> row = DescriptionRow(description, k);
        // Called before each variable's fields, so each row becomes one object in the list that
        // Open starts and Close ends.
        json.Next(text);
        for (std::size_t c = 0; c < row.size(); ++c) {
          // Fields are written as "column": value pairs, separated by a comma and a space.
          if (c > 0) text += ", ";
          text += '"';
          text += columns[c];
          text += "\": ";
          AppendJsonCell(text, row[c]);
        }
      }
      json.Close(text);
      break;
    }
  }
  // Always 0 here; failures only surface as exceptions, from ChosenDescription.
  return kExitSuccess;
}

CommandRun DeclareDescribe(CLI::App& command) {
  // Shared so the options outlive this function: the parser writes into them and RunOver passes
  // them to RunDescribe.
  auto options = std::make_shared<DescribeOptions>();
  AddDescription(command, options->description);
  AddFormat<DescribeFormat>(command, kDescribeFormats, &options->format);
  command.footer(
      "Every variable's kind (water, carbon, nitrogen, thickness, water_content or unknown), "
      "place, ten-layer group and layer, zone, carbon/nitrogen counterpart, whether it can be "
      "negative and whether the totals of drift count it: what its name makes plain, nothing "
      "guessed; and the long name, units, bounds and layer depths that a description file "
      "gives. The text format is a description file that reads back to the same description: "
      "restart-tool describe > model.toml, fill in what you know, then give --description "
      "model.toml (or set RESTART_DESCRIPTION) to check, perturb and drift.\n"
      "In a description file, [variables.NAME] or [variables.\"PATTERN\"] take long_name, units, "
      "valid_min and valid_max; [groups.STEM] or [groups.\"PATTERN\"] take the same for the ten "
      "layers, and depths: ten numbers in metres, increasing downwards. Entries apply in file "
      "order, later ones overriding earlier ones. An unknown key, name or group, valid_min above "
      "valid_max, or depths that do not increase are errors, with the line.");
  return RunOver(options, RunDescribe);
}

}  // namespace

// Registers the command's name, its one-line summary and DeclareDescribe, which declares its
// options.
CommandEntry DescribeCommand() {
  return {"describe", "What is known of each variable: kind, place, layer, units, bounds",
          DeclareDescribe};
}

}  // namespace restart::cli
