/*
 * Tests the temporary-name scheme. TempFileName builds the prefix, the space as eight lowercase
 * hex digits, the process id, a counter and ".tmp". TempFileProcess returns the process id only
 * from a name of exactly that shape, and 0 otherwise. FirstLookInFolder answers true once per
 * folder and process id.
 */
#include "restart/files/sys/temp_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace restart::detail {
namespace {

constexpr std::string_view kPrefix = ".restart-";
constexpr std::uint32_t kSpace = 0x1234abcd;

// A name tells its process only within its own space and shape.
TEST(TempFileNameTest, NamesTellTheirProcessOnlyInTheirOwnSpace) {
  const std::string name = TempFileName(kPrefix, kSpace, 4242);
  // 23 characters: the 9-character prefix, 8 hex digits, a dash, "4242" and a dash. The counter
  // after them varies.
  EXPECT_EQ(name.substr(0, 23), ".restart-1234abcd-4242-");
  EXPECT_EQ(TempFileProcess(name, kPrefix, kSpace), 4242u);
  EXPECT_NE(TempFileName(kPrefix, kSpace, 4242), name);  // a fresh name each time
  // The largest space and process id give the longest name, so LongestTempFileName must cover it.
  EXPECT_LE(TempFileName(kPrefix, 0xFFFFFFFFu, 4294967295u).size(), LongestTempFileName(kPrefix));
  struct Case {
    const char* what;
    std::string name;
    std::uint32_t process;
  };
  // Every case but the largest 32-bit id expects 0, the answer for a name that is not a temporary
  // file of this space.
  const Case cases[] = {
      {"another space", TempFileName(kPrefix, kSpace ^ 1, 4242), 0},
      {"another prefix", TempFileName("~restart-", kSpace, 4242), 0},
      {"the largest process id", ".restart-1234abcd-4294967295-7.tmp", 4294967295u},
      {"a process id beyond 32 bits", ".restart-1234abcd-4294967296-7.tmp", 0},
      {"process 0", ".restart-1234abcd-0-7.tmp", 0},
      {"no counter", ".restart-1234abcd-4242.tmp", 0},
      {"an empty counter", ".restart-1234abcd-4242-.tmp", 0},
      {"a part too many", ".restart-1234abcd-4242-7-1.tmp", 0},
      {"letters in the process id", ".restart-1234abcd-42x-7.tmp", 0},
      {"a sign", ".restart-1234abcd-+42-7.tmp", 0},
      {"the space in capitals", ".restart-1234ABCD-4242-7.tmp", 0},
      {"the older shape, without a space", ".restart-4242-7.tmp", 0},
      {"another suffix", ".restart-1234abcd-4242-7.tmp~", 0},
      {"a note", ".restart-notes.tmp", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TempFileProcess(c.name, kPrefix, kSpace), c.process);
  }
}

// A folder is looked at once per process; a child process starts afresh.
TEST(TempFileNameTest, EachFolderIsLookedAtOncePerProcess) {
  EXPECT_TRUE(FirstLookInFolder("folder-a", 100));
  EXPECT_FALSE(FirstLookInFolder("folder-a", 100));
  EXPECT_TRUE(FirstLookInFolder("folder-b", 100));
  // The same folder under another process id is a first look again.
  EXPECT_TRUE(FirstLookInFolder("folder-a", 101));
}

}  // namespace
}  // namespace restart::detail
