// restart-tool show: every value of one file, row, name, value, written as
// the file is read in chunks.
//   table  aligned columns with a header line
//   tsv    header "row\tname\tvalue", tab-separated
//   csv    header "row,name,value"
//   json   [{"row": 1, "name": "soilw1", "value": 0.25}, ...]; non-finite
//          values as their texts in strings: "inf", "nan(0x...)"
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "restart/text/exact_text.h"
#include "cli/json_text.h"
#include "cli/restart_io.h"
#include "cli/text_table.h"
#include "restart/record/value_labels.h"

namespace restart::cli {
namespace {

struct ShowOptions {
  std::string file;
  ListingFormat format = ListingFormat::kTable;
  bool bits = false;
};

// The listing of a file's values (value k in row k + 1), written chunk by
// chunk as the file is read; with `bits`, a last column "bits" holds the 16
// hex digits of each pattern. Values are exact texts.
//
// The aligned table needs every value's width before its first line: give
// it each chunk to Measure first, then Begin, each chunk to Append, and End.
// The other formats need no measuring.
class ShowWriter {
 public:
  ShowWriter(ListingFormat format, bool bits)
      : format_(format),
        bits_(bits),
        columns_({{"row", Align::kRight}, {"name", Align::kLeft}, {"value", Align::kLeft}}) {
    if (bits) columns_.AddColumn({"bits", Align::kLeft});
  }

  bool NeedsMeasuring() const { return format_ == ListingFormat::kTable; }

  // `values` hold value number `first_index` on.
  void Measure(std::span<const double> values, std::uintmax_t first_index) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      columns_.Measure(Cells(values[k], first_index + k));
    }
  }

  void Begin(std::string& text) {
    switch (format_) {
      case ListingFormat::kTable:
        columns_.AppendHeader(text);
        return;
      case ListingFormat::kTsv:
      case ListingFormat::kCsv: {
        const char delimiter = Delimiter();
        for (std::string_view column : {"row", "name", "value"}) {
          text += column;
          text += delimiter;
        }
        text.pop_back();
        if (bits_) {
          text += delimiter;
          text += "bits";
        }
        text += '\n';
        return;
      }
      case ListingFormat::kJson:
        JsonObjectList::Open(text);
        return;
    }
  }

  void Append(std::string& text, std::span<const double> values, std::uintmax_t first_index) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::uintmax_t index = first_index + k;
      switch (format_) {
        case ListingFormat::kTable:
          columns_.AppendRow(text, Cells(values[k], index));
          break;
        case ListingFormat::kTsv:
        case ListingFormat::kCsv: {
          const char delimiter = Delimiter();
          text += RowText(index);
          text += delimiter;
          text += DisplayName(index);
          text += delimiter;
          AppendExactText(text, values[k]);
          if (bits_) {
            text += delimiter;
            text += BitsText(values[k]);
          }
          text += '\n';
          break;
        }
        case ListingFormat::kJson:
          json_.Next(text);
          text += "\"row\": " + RowText(index) + ", \"name\": \"" + DisplayName(index) +
                  "\", \"value\": ";
          AppendJsonValue(text, values[k]);
          if (bits_) text += ", \"bits\": \"" + BitsText(values[k]) + "\"";
          break;
      }
    }
  }

  void End(std::string& text) {
    if (format_ == ListingFormat::kJson) json_.Close(text);
  }

 private:
  char Delimiter() const { return format_ == ListingFormat::kTsv ? '\t' : ','; }

  std::vector<std::string> Cells(double value, std::uintmax_t index) const {
    std::vector<std::string> cells = {RowText(index), DisplayName(index), ExactText(value)};
    if (bits_) cells.push_back(BitsText(value));
    return cells;
  }

  ListingFormat format_;
  bool bits_;
  AlignedColumns columns_;
  JsonObjectList json_;
};

// Calls `each(chunk, first_index)` for the values of `stream` from its
// first one on.
template <typename Each>
void ForEachChunk(ValueChunks& stream, Each each) {
  stream.Rewind();
  std::uintmax_t index = 0;
  for (std::span<const double> chunk = stream.Next(); !chunk.empty(); chunk = stream.Next()) {
    each(chunk, index);
    index += chunk.size();
  }
}

int RunShow(const ShowOptions& options, CommandOutput& output) {
  std::vector<double> buffer(kChunkValues);
  ValueChunks stream(options.file, buffer);
  output.Warn(FragmentWarning(options.file, stream.FragmentBytes()));
  ShowWriter writer(options.format, options.bits);
  if (writer.NeedsMeasuring()) {
    ForEachChunk(stream, [&](std::span<const double> chunk, std::uintmax_t first) {
      writer.Measure(chunk, first);
    });
  }
  writer.Begin(output.out);
  ForEachChunk(stream, [&](std::span<const double> chunk, std::uintmax_t first) {
    writer.Append(output.out, chunk, first);
    output.FlushLarge();
  });
  writer.End(output.out);
  return kExitSuccess;
}

CommandRun DeclareShow(CLI::App& command) {
  auto options = std::make_shared<ShowOptions>();
  AddFile(command, "FILE", options->file, "Restart file")->required();
  AddFormat<ListingFormat>(command, kListingFormats, &options->format);
  command.add_flag("--bits", options->bits, "Add the 16 hex digits of each 64-bit pattern");
  return RunOver(options, [](const ShowOptions& o, CommandOutput& output) {
    return NamingMemoryFailure(o.file, [&] { return RunShow(o, output); });
  });
}

}  // namespace

CommandEntry ShowCommand() {
  return {"show", "List every value: row, name, value", DeclareShow};
}

}  // namespace restart::cli
