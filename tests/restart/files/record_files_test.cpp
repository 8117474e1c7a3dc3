// What a command may read of a restart file and what it may overwrite, and
// the kind of each refusal: a length refusal (ERecordLength) is told apart
// from a file that cannot be read or written (EInOutError), so that
// restart-tool and Python can each say it in their own form.
#include "restart/files/record_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "restart/base/failures.h"
#include "restart/files/sys/replace_hooks.h"
#include "restart/record/record_layout.h"
#include "tests/support/file_test_support.h"

namespace restart {
namespace {

using namespace restart::testing;
using Bytes = std::vector<unsigned char>;

enum class Refused { kNo, kLength, kChanged, kExists, kIo };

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
  } catch (const EFileExists& failure) {
    return {Refused::kExists, failure.Message()};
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

enum class Write { kReplace, kIfUnchanged, kCreate };

// A record replaces only a record or nothing; as edited, only what was read;
// created, nothing.
TEST_F(RecordFilesTest, ReplacesWriteOnlyOverWhatTheyMay) {
  std::vector<double> changed = record_;
  changed[7] = 0.75;
  const std::vector<double> edited(kValueCount, 2.0);
  struct Case {
    const char* why;
    Bytes on_disk;  // empty: no file
    Write write;
    Refused refused;
    const char* message;
  };
  const Case cases[] = {
      {"a record", FileOfValues(changed), Write::kReplace, Refused::kNo, ""},
      {"no file", {}, Write::kReplace, Refused::kNo, ""},
      {"not a record", CountingBytes(419), Write::kReplace, Refused::kLength,
       "holds 52 values; only a file of exactly 361 values is replaced"},
      {"as read", FileOfValues(record_), Write::kIfUnchanged, Refused::kNo, ""},
      {"changed since", FileOfValues(changed), Write::kIfUnchanged, Refused::kChanged,
       "changed since it was read; not replaced"},
      {"not a record any more", CountingBytes(16), Write::kIfUnchanged, Refused::kLength,
       "holds 2 values; only a file of exactly 361 values is replaced"},
      {"gone since", {}, Write::kIfUnchanged, Refused::kIo, "File not found"},
      {"created", {}, Write::kCreate, Refused::kNo, ""},
      {"a record where one is created", FileOfValues(changed), Write::kCreate, Refused::kExists,
       "exists; not replaced"},
      {"an empty file where one is created", CountingBytes(0), Write::kCreate, Refused::kExists,
       "exists; not replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string name = std::string(c.why) + ".rst";
    // An empty file, where one is created, is a file all the same.
    const bool exists =
        !c.on_disk.empty() || (c.write == Write::kCreate && c.refused != Refused::kNo);
    if (exists) WriteBytes(Path(name), c.on_disk);
    const Outcome outcome = OutcomeOf([&] {
      switch (c.write) {
        case Write::kReplace:
          return ReplaceRecordFile(Name(name), edited);
        case Write::kIfUnchanged:
          return ReplaceRecordFileIfUnchanged(Name(name), record_, edited);
        case Write::kCreate:
          return CreateRecordFile(Name(name), edited);
      }
    });
    EXPECT_EQ(outcome.refused, c.refused);
    EXPECT_EQ(outcome.message, c.message);
    const bool written = c.refused == Refused::kNo;
    if (written) {
      EXPECT_EQ(ReadBytes(Path(name)), FileOfValues(edited));
    } else if (exists) {
      EXPECT_EQ(ReadBytes(Path(name)), c.on_disk);
    } else {
      EXPECT_FALSE(std::filesystem::exists(Path(name)));
    }
  }
}

// A file that another program puts under the name while the new one is
// being written (here, once it is complete under its temporary name) is
// kept, and the create refused: no file that appears after the look is
// replaced.
TEST_F(RecordFilesTest, AFileThatAppearsWhileOneIsCreatedIsKept) {
  const Bytes theirs = CountingBytes(kRecordFileSize);
  const detail::ScopedStepHook appear([&](detail::ReplaceStep step) {
    if (step == detail::ReplaceStep::kTempWritten && !std::filesystem::exists(Path("m1.rst"))) {
      WriteBytes(Path("m1.rst"), theirs);
    }
  });
  const Outcome outcome = OutcomeOf([&] { CreateRecordFile(Name("m1.rst"), record_); });
  EXPECT_EQ(outcome.refused, Refused::kExists);
  EXPECT_EQ(ReadBytes(Path("m1.rst")), theirs);
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"m1.rst"});
}

// Two programs edit one file at once, each reading it, changing a value of
// its own and replacing it only while it holds what was read: each edit
// lands whole or is refused ("changed since it was read"; on Windows also
// "Access denied" while the other holds the file open, for the read too),
// and none that was
// reported written is lost, however the two interleave. A pause between
// each one's look at the file and its write, where the other could slip in,
// makes them overlap in every round. By rename and in place.
TEST_F(RecordFilesTest, ConcurrentEditsLandWholeOrAreRefusedNeverLost) {
  constexpr int kRounds = 40;
  const detail::ScopedStepHook pause([](detail::ReplaceStep step) {
    if (step == detail::ReplaceStep::kTargetRead) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "by rename");
    const std::string name = in_place ? "linked.rst" : "plain.rst";
    WriteBytes(Path(name), FileOfValues(record_));
    std::error_code no_links;
    if (in_place) std::filesystem::create_hard_link(Path(name), Path("other.rst"), no_links);
    if (no_links) GTEST_SKIP() << "no hard links here";
    int landed = 0;
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
      ReplaceRecordFile(Name(name), record_);
      Outcome outcomes[2];
      double values[2] = {};
      std::thread writers[2];
      for (int k = 0; k < 2; ++k) {
        writers[k] = std::thread([&, k] {
          values[k] = round * 2 + k + 1;
          outcomes[k] = OutcomeOf([&] {
            const std::vector<double> as_read = ReadCompleteRecord(Name(name)).values;
            std::vector<double> mine = as_read;
            mine[k] = values[k];
            ReplaceRecordFileIfUnchanged(Name(name), as_read, mine);
          });
        });
      }
      for (std::thread& writer : writers) writer.join();
      const std::vector<double> after = ReadCompleteRecord(Name(name)).values;  // never torn
      int round_landed = 0;
      for (int k = 0; k < 2; ++k) {
        if (outcomes[k].refused == Refused::kNo) {
          ++round_landed;
          if (after[k] != values[k]) ++lost;
          continue;
        }
        EXPECT_EQ(after[k], record_[k]);  // nothing of a refused edit
#ifdef _WIN32
        const bool held_open = outcomes[k].refused == Refused::kIo &&
                               outcomes[k].message == "Access denied";
#else
        const bool held_open = false;
#endif
        EXPECT_TRUE(outcomes[k].refused == Refused::kChanged || held_open) << outcomes[k].message;
      }
#ifndef _WIN32
      EXPECT_GE(round_landed, 1);  // (on Windows each may find the other's handle open)
#endif
      landed += round_landed;
    }
    EXPECT_EQ(lost, 0);
    if (in_place) {
      EXPECT_EQ(ReadBytes(Path("other.rst")), ReadBytes(Path(name)));
    }
    RecordProperty(in_place ? "landed_in_place" : "landed_by_rename", landed);
  }
}

}  // namespace
}  // namespace restart
