// What a command may read of a restart file and what it may overwrite, and
// the kind of each refusal: a length refusal (ERecordLength) is told apart
// from a file that cannot be read or written (EInOutError), so that
// restart-tool and Python can each say it in their own form.
#include "restart/files/record_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "restart/files/failures.h"
#include "restart/record/record_layout.h"
#include "tests/support/file_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;
using Bytes = std::vector<unsigned char>;

enum class Refused { kNo, kLength, kChanged, kIo };

// How `action` ends: the kind of its failure and its message.
struct Outcome {
  Refused refused = Refused::kNo;
  std::string message;
};

Outcome OutcomeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ERecordLength& failure) {
    return {Refused::kLength, failure.Message()};
  } catch (const ERecordChanged& failure) {
    return {Refused::kChanged, failure.Message()};
  } catch (const EInOutError& failure) {
    return {Refused::kIo, failure.Message()};
  }
  return {};
}

class RecordFilesTest : public TempFolderTest {
 protected:
  const std::vector<double> record_ = std::vector<double>(kValueCount, 0.5);
};

TEST_F(RecordFilesTest, ReadsTakeWhatTheirRuleAllows) {
  struct Case {
    const char* why;
    Bytes bytes;  // empty: no file
    std::function<RestartValues(const std::string&)> read;
    Refused refused;
    const char* message;
    std::size_t values;
    std::uint32_t fragment_bytes;
  };
  const auto complete = [](const std::string& path) { return ReadCompleteRecord(path); };
  const auto any = [](const std::string& path) { return ReadRestartValues(path); };
  const Case cases[] = {
      {"a complete record", FileOfValues(record_), complete, Refused::kNo, "", 361, 0},
      {"one value short", CountingBytes(kRecordFileSize - 8), complete, Refused::kLength,
       "holds 360 values; expected exactly 361", 0, 0},
      {"a trailing fragment", CountingBytes(kRecordFileSize + 3), complete, Refused::kLength,
       "holds 361 values and a trailing fragment of 3 bytes; expected exactly 361", 0, 0},
      {"many records, complete read", CountingBytes(5000 * 8), complete, Refused::kLength,
       "holds 5000 values; expected exactly 361", 0, 0},
      {"missing", {}, complete, Refused::kIo, "File not found", 0, 0},
      {"a short file, any read", CountingBytes(20), any, Refused::kNo, "", 2, 4},
      {"at the limit", CountingBytes(4096 * 8 + 7), any, Refused::kNo, "", 4096, 7},
      {"past the limit, unread", CountingBytes(4097 * 8), any, Refused::kLength,
       "holds 4097 values, more than the 4096 read whole", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string path = Name(std::string(c.why) + ".rst");
    if (!c.bytes.empty()) WriteBytes(Path(std::string(c.why) + ".rst"), c.bytes);
    RestartValues read;
    const Outcome outcome = OutcomeOf([&] { read = c.read(path); });
    EXPECT_EQ(outcome.refused, c.refused);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(read.values.size(), c.values);
    EXPECT_EQ(read.fragment_bytes, c.fragment_bytes);
  }
}

// Only as far as the chosen values need. A partial read takes any file that
// holds them and names the first one a file lacks; otherwise only a
// complete record is read.
TEST_F(RecordFilesTest, APrefixReadNeedsTheChosenValuesOnly) {
  WriteBytes(Path("short.rst"), FileOfValues({1.0, 2.0, 3.0, 4.0, 5.0}));
  WriteBytes(Path("more.rst"), CountingBytes(kRecordFileSize * 2 + 5));
  WriteBytes(Path("record.rst"), FileOfValues(record_));
  std::vector<double> values(kValueCount, -1.0);
  const std::vector<int> first_two = {0, 1};
  const auto read = [&](const char* name, const std::vector<int>& columns, Partial partial,
                        std::uint32_t& fragment) {
    return OutcomeOf([&] { fragment = ReadRecordPrefix(Name(name), columns, values, partial); });
  };
  std::uint32_t fragment = 9;
  EXPECT_EQ(read("short.rst", first_two, Partial::kAllowed, fragment).refused, Refused::kNo);
  EXPECT_EQ(fragment, 0u);
  EXPECT_EQ(values[1], 2.0);
  EXPECT_EQ(values[2], -1.0);  // never read
  EXPECT_EQ(read("more.rst", first_two, Partial::kAllowed, fragment).refused, Refused::kNo);
  EXPECT_EQ(fragment, 5u);
  const std::vector<int> beyond = {2, 6, 9, 360};
  const Outcome lacking = read("short.rst", beyond, Partial::kAllowed, fragment);
  EXPECT_EQ(lacking.refused, Refused::kLength);
  EXPECT_EQ(lacking.message, "holds only 5 values, so no soilw7 (row 7)");
  EXPECT_EQ(read("none.rst", beyond, Partial::kAllowed, fragment).refused, Refused::kIo);

  EXPECT_EQ(read("record.rst", beyond, Partial::kRefused, fragment).refused, Refused::kNo);
  EXPECT_EQ(values[360], 0.5);
  const Outcome longer = read("more.rst", first_two, Partial::kRefused, fragment);
  EXPECT_EQ(longer.refused, Refused::kLength);
  EXPECT_EQ(longer.message, "holds 722 values; expected exactly 361");
}

// A record replaces only a record or nothing; as edited, only what was read.
TEST_F(RecordFilesTest, ReplacesWriteOnlyOverWhatTheyMay) {
  std::vector<double> changed = record_;
  changed[7] = 0.75;
  const std::vector<double> edited(kValueCount, 2.0);
  struct Case {
    const char* why;
    Bytes on_disk;  // empty: no file
    bool if_unchanged;
    Refused refused;
    const char* message;
  };
  const Case cases[] = {
      {"a record", FileOfValues(changed), false, Refused::kNo, ""},
      {"no file", {}, false, Refused::kNo, ""},
      {"not a record", CountingBytes(419), false, Refused::kLength,
       "holds 52 values; only a file of exactly 361 values is replaced"},
      {"as read", FileOfValues(record_), true, Refused::kNo, ""},
      {"changed since", FileOfValues(changed), true, Refused::kChanged,
       "changed since it was read; not replaced"},
      {"not a record any more", CountingBytes(16), true, Refused::kLength,
       "holds 2 values; only a file of exactly 361 values is replaced"},
      {"gone since", {}, true, Refused::kIo, "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string name = std::string(c.why) + ".rst";
    if (!c.on_disk.empty()) WriteBytes(Path(name), c.on_disk);
    const Outcome outcome = OutcomeOf([&] {
      if (c.if_unchanged) {
        ReplaceRecordFileIfUnchanged(Name(name), record_, edited);
      } else {
        ReplaceRecordFile(Name(name), edited);
      }
    });
    EXPECT_EQ(outcome.refused, c.refused);
    EXPECT_EQ(outcome.message, c.message);
    const bool written = c.refused == Refused::kNo;
    if (written) {
      EXPECT_EQ(ReadBytes(Path(name)), FileOfValues(edited));
    } else if (!c.on_disk.empty()) {
      EXPECT_EQ(ReadBytes(Path(name)), c.on_disk);
    } else {
      EXPECT_FALSE(std::filesystem::exists(Path(name)));
    }
  }
}

}  // namespace
}  // namespace restart
