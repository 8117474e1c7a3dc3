/*
 * Tests the CSV form of a whole restart record: RestartCsv writes it, and ParseRestartCsv reads it
 * back or throws CsvError with a line number and a message. RecordCsv builds whole-record texts in
 * which value k is k + 0.5, and ExpectRecordValues checks a parse against that same pattern. Every
 * accepted variant must therefore put each value at its own index, whatever the delimiter, line
 * ends, column order or row order. The fault cases pin both the wording of each message and the
 * line it is reported on.
 */
#include "cli/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restart/base/binary64.h"
#include "restart/record/record_layout.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

// A whole record, value k = k + 0.5, with the given header and delimiter;
// `line_end` ends every line.
std::string RecordCsv(const std::string& header, char delimiter, const std::string& line_end,
                      bool with_row = false) {
  // The header comes first, then one line per value in layout order. With with_row, a 1-based row
  // number is put in front of each line, to match a "row,name,value" header.
  std::string text = header + line_end;
  for (int k = 0; k < kValueCount; ++k) {
    if (with_row) text += std::to_string(k + 1) + delimiter;
    // k + 0.5 is exact in binary64 for every index, so an exact == after parsing needs no slack
    // for rounding.
    text += std::string(kVariableNames[k]) + delimiter + ExactText(k + 0.5) + line_end;
  }
  return text;
}

// The size is ASSERTed first, so the loop never reads past the end of a short result.
void ExpectRecordValues(const std::vector<double>& values) {
  ASSERT_EQ(values.size(), static_cast<std::size_t>(kValueCount));
  for (int k = 0; k < kValueCount; ++k) ASSERT_EQ(values[k], k + 0.5) << "value " << k;
}

TEST(Csv, WrittenFormRoundTrips) {
  std::vector<double> values(kValueCount);
  for (int k = 0; k < kValueCount; ++k) values[k] = k + 0.5;
  // soilw2 gets a NaN carrying a payload, which the expected text writes as nan(0x...), to show
  // that the written form keeps a NaN's whole bit pattern.
  values[1] = binary64::FromBits(0xFFF4000000000001);
  const std::string text = RestartCsv(values);
  EXPECT_TRUE(text.starts_with("name,value\nsoilw1,0.5\nsoilw2,nan(0xFFF4000000000001)\n"));
  // The last index, 360, holds 360.5, so the record has 361 values.
  EXPECT_TRUE(text.ends_with("\ndz_zoneCAPIL_unsat,360.5\n"));
  const std::vector<double> back = ParseRestartCsv(text);
  // The comparison is by bits, because == is false for NaN and so could not check the round trip
  // of value 1.
  for (int k = 0; k < kValueCount; ++k) ASSERT_EQ(binary64::BitsOf(back[k]), binary64::BitsOf(values[k])) << k;
}

TEST(Csv, AcceptedForms) {
  struct Case {
    const char* why;
    std::string text;
  };
  // Semicolons, the columns swapped and the rows reversed: the parser must find each column
  // through the header and each value through its name.
  std::string reversed = "value;name\n";
  for (int k = kValueCount - 1; k >= 0; --k) {
    reversed += ExactText(k + 0.5) + ";" + std::string(kVariableNames[k]) + "\n";
  }
  // A leading blank line, a blank and a whitespace-only line put in before snoww, and pop_back
  // dropping the final "\n", so the last line has no line end.
  std::string sparse = "\n" + RecordCsv("name,value", ',', "\n");
  sparse.insert(sparse.find("snoww"), "\n \n");
  sparse.pop_back();
  const Case cases[] = {
      {"commas", RecordCsv("name,value", ',', "\n")},
      {"semicolons", RecordCsv("name;value", ';', "\n")},
      {"tabs", RecordCsv("name\tvalue", '\t', "\n")},
      {"CRLF", RecordCsv("name,value", ',', "\r\n")},
      {"BOM", "\xEF\xBB\xBF" + RecordCsv("name,value", ',', "\n")},
      {"row column ignored", RecordCsv("row,name,value", ',', "\n", true)},
      {"header case and blanks", RecordCsv(" Name , VALUE ", ',', "\n")},
      {"columns and names in any order", reversed},
      {"blank lines and no final line end", sparse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectRecordValues(ParseRestartCsv(c.text));
  }
}

TEST(Csv, QuotedFields) {
  // Quoted header names, and a soilw1 line with quoted fields padded outside the quotes. The
  // parser must strip both the blanks and the quotes.
  std::string text = RecordCsv("\"name\",\"value\"", ',', "\n");
  const std::string plain = "soilw1,0.5\n";
  text.replace(text.find(plain), plain.size(), " \"soilw1\" , \"0.5\"\n");
  ExpectRecordValues(ParseRestartCsv(text));
}

// Each fault, with the line it is reported on (0: the file as a whole).
TEST(Csv, Faults) {
  const std::string good = RecordCsv("name,value", ',', "\n");
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"", 1, "no header line (expected name,value)"},
      {"\r\n\n", 1, "no header line (expected name,value)"},
      {replaced("name,value", "name,val"), 1, "unknown column \"val\" (expected name,value)"},
      {replaced("name,value", "name"), 1, "the header needs the columns name,value"},
      {replaced("name,value", "name,value,name"), 1, "column \"name\" given twice"},
      {replaced("soilw2,1.5", "soilw2,1,5"), 3, "expected 2 fields, found 3"},
      {replaced("soilw2,1.5", "soilw2"), 3, "expected 2 fields, found 1"},
      {replaced("soilw2,1.5", "soilw22,1.5"), 3,
       "unknown name \"soilw22\" (did you mean soilw2?)"},
      {replaced("soilw3,2.5", "soilw2,2.5"), 4, "duplicate name \"soilw2\" (first on line 3)"},
      {replaced("soilw2,1.5", "soilw2,abc"), 3, "value \"abc\" of soilw2 is not a number"},
      {replaced("soilw2,1.5", "soilw2,"), 3, "value \"\" of soilw2 is not a number"},
      {replaced("soilw2,1.5", "soilw2,1e999"), 3,
       "value \"1e999\" of soilw2 is out of the range of a double"},
      {replaced("soilw2,1.5", "soilw2,\"1.5"), 3, "unterminated quoted field"},
      {replaced("soilw2,1.5", "soilw2,\"1.5\"x"), 3, "text after a quoted field"},
      {replaced("soilw2,1.5\n", ""), 0, "1 name missing: soilw2"},
      {"name,value\nsoilw1,1\n", 0,
       "360 names missing: soilw2, soilw3, soilw4, soilw5, soilw6 and 355 more"},
      // The whole line is split before its fields are looked at.
      {"nam,\"value", 1, "unterminated quoted field"},
      {replaced("soilw2,1.5", "soilw22,1.5,\"x\"y"), 3, "text after a quoted field"},
      // A million fields cost no memory of their own.
      {std::string(1'000'000, ','), 1, "unknown column \"\" (expected name,value)"},
      {replaced("soilw2,1.5", "soilw2,1.5" + std::string(1'000'000, ',')), 3,
       "expected 2 fields, found 1000002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A parse that returns at all is a failure. Only CsvError is caught, so any other exception
    // fails the test through gtest.
    try {
      ParseRestartCsv(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const CsvError& error) {
      EXPECT_EQ(error.Line(), c.line);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace restart::cli
