#include "cli/restart_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/tool_error.h"
#include "restart/record/record_layout.h"
#include "restart/files/sys/replace_hooks.h"
#include "tests/support/file_test_support.h"

namespace restart::cli {
namespace {

using restart::testing::CountingBytes;
using restart::testing::FileOfValues;
using restart::testing::NamesIn;
using restart::testing::ReadBytes;
using restart::testing::WriteBytes;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

class ReplaceRecordTest : public restart::testing::TempFolderTest {
 protected:
  // The message of the ToolError that `action` raises; empty when none.
  template <typename Action>
  static std::string RaisedMessage(Action action) {
    try {
      action();
    } catch (const ToolError& error) {
      return error.what();
    }
    return {};
  }

  const std::vector<double> read_ = std::vector<double>(kValueCount, 0.5);
  const std::vector<double> edited_ = std::vector<double>(kValueCount, 2.0);
};

// A file set in place is replaced only while it still holds the values it
// was read with: another file put under its name, or another program's
// change since the read, keeps its bytes.
TEST_F(ReplaceRecordTest, EditedRecordOnlyOverWhatWasRead) {
  std::vector<double> changed = read_;
  changed[7] = 0.75;
  struct Case {
    const char* what;
    Bytes on_disk;  // empty: no file
    std::string error;
  };
  const Case cases[] = {
      {"as read", FileOfValues(read_), ""},
      {"changed since", FileOfValues(changed), "changed since it was read; not replaced"},
      {"another file put there", CountingBytes(11500),
       "holds 1437 values; only a file of exactly 361 values is replaced"},
      {"gone since", {}, "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string(c.what) + ".rst";
    const std::string path = Name(name);
    if (!c.on_disk.empty()) WriteBytes(Path(name), c.on_disk);
    const auto before = NamesIn(folder_);
    const std::string message = RaisedMessage([&] { ReplaceEditedRecord(path, read_, edited_); });
    EXPECT_EQ(message, c.error.empty() ? "" : ShownField(path) + ": " + c.error);
    EXPECT_EQ(NamesIn(folder_), before);
    if (!c.on_disk.empty()) {
      EXPECT_EQ(ReadBytes(Path(name)), c.error.empty() ? FileOfValues(edited_) : c.on_disk);
    }
  }
}

#ifndef _WIN32
// The target swapped for a link to a text file after the replace looked at
// it (where Windows' open handle forbids the swap): refused, the text file
// untouched.
TEST_F(ReplaceRecordTest, TargetSwappedAfterTheCheckIsNotWritten) {
  WriteBytes(Path("run.rst"), FileOfValues(read_));
  WriteBytes(Path("notes.txt"), CountingBytes(11500));
  const detail::ScopedStepHook swap([&](detail::ReplaceStep step) {
    if (step != detail::ReplaceStep::kTargetRead) return;
    fs::rename(Path("run.rst"), Path("moved.rst"));
    fs::create_symlink(Path("notes.txt"), Path("run.rst"));
  });
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "replaced");
    if (edited) {
      fs::remove(Path("run.rst"));
      fs::rename(Path("moved.rst"), Path("run.rst"));
    }
    const std::string message = RaisedMessage([&] {
      if (edited) {
        ReplaceEditedRecord(Name("run.rst"), read_, edited_);
      } else {
        ReplaceRecord(Name("run.rst"), edited_);
      }
    });
    EXPECT_EQ(message, ShownField(Name("run.rst")) + ": Access denied");
    EXPECT_EQ(ReadBytes(Path("notes.txt")), CountingBytes(11500));
    EXPECT_EQ(ReadBytes(Path("moved.rst")), FileOfValues(read_));
  }
}
#endif

}  // namespace
}  // namespace restart::cli
