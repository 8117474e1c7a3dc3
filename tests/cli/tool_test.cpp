// Runs the real restart-tool on fixture files in a private folder and checks
// its output, its exit status and the files' bytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "restart/binary64.h"
#include "restart/record_layout.h"
#include "tests/restart/file_test_support.h"

extern char** environ;

namespace restart::cli {
namespace {

using restart::testing::NamesIn;
using restart::testing::ReadBytes;
using restart::testing::WriteBytes;
namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file bytes of `bits`, least significant byte first.
Bytes FileOfBits(const std::vector<std::uint64_t>& bits) {
  Bytes bytes;
  for (std::uint64_t pattern : bits) {
    for (int i = 0; i < kRecordSize; ++i) bytes.push_back(static_cast<unsigned char>(pattern >> (8 * i)));
  }
  return bytes;
}

Bytes FileOfValues(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits;
  for (double value : values) bits.push_back(std::bit_cast<std::uint64_t>(value));
  return FileOfBits(bits);
}

// A complete record, value k = k / 4 (exact in binary).
Bytes RecordFile() {
  std::vector<double> values;
  for (int k = 0; k < kValueCount; ++k) values.push_back(k / 4.0);
  return FileOfValues(values);
}

// Values whose texts are easy to get wrong, one per line of the golden files.
Bytes TrickyFile() {
  return FileOfBits({
      0x3FD0000000000000,  // 0.25
      0x8000000000000000,  // -0
      0x3FB999999999999A,  // 0.1
      0x3FD3333333333334,  // 0.30000000000000004
      0x400921FB54442D18,  // pi
      0x3FD5555555555555,  // 1/3
      0x0000000000000001,  // smallest subnormal
      0x7FEFFFFFFFFFFFFF,  // largest finite
      0x7FF0000000000000,  // inf
      0xFFF0000000000000,  // -inf
      0x7FF8000000000000,  // the default NaN
      0xFFF8000000000000,  // a negative NaN
      0x7FF4000000000001,  // a signalling NaN with payload
      0xC004000000000000,  // -2.5
      0x4415AF1D78B58C40,  // 1e20
      0x3FF0000000000000,  // 1
  });
}

class ToolTest : public restart::testing::TempFolderTest {
 protected:
  // Runs the tool in the test's folder, standard input from `input` (a file
  // there) or /dev/null, standard output to `device` (such as /dev/full,
  // then neither read nor removed) or a file.
  ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input = "",
                  const std::string& device = "") {
    const std::string out = device.empty() ? Name(".out") : device, err = Name(".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string in = input.empty() ? "/dev/null" : Name(input);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    std::vector<std::string> words = {RESTART_TOOL_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ToolRun run;
    const int spawned = posix_spawn(&pid, RESTART_TOOL_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << RESTART_TOOL_PATH;
    if (spawned != 0) return run;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    if (device.empty()) run.out = ReadText(out);
    run.err = ReadText(err);
    if (device.empty()) fs::remove(out);
    fs::remove(err);
    return run;
  }

  void Write(const std::string& name, const Bytes& bytes) { WriteBytes(Path(name), bytes); }
  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  Bytes Read(const std::string& name) { return ReadBytes(Path(name)); }

  // Compares with data/<golden>; RESTART_UPDATE_GOLDEN=1 rewrites it instead.
  void ExpectGolden(const std::string& text, const std::string& golden) {
    const fs::path path = fs::path(RESTART_CLI_TEST_DATA) / golden;
    if (std::getenv("RESTART_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(text, ReadText(path)) << "golden file " << path;
  }
};

TEST_F(ToolTest, ShowGoldenOutputPerFormat) {
  Write("tricky.rst", TrickyFile());
  struct Case {
    std::vector<std::string> arguments;
    const char* golden;
  };
  const Case cases[] = {
      {{"show", "tricky.rst"}, "show_table.txt"},
      {{"show", "tricky.rst", "--format", "table", "--bits"}, "show_table_bits.txt"},
      {{"show", "tricky.rst", "--format", "tsv"}, "show.tsv"},
      {{"show", "tricky.rst", "--format", "csv", "--bits"}, "show_bits.csv"},
      {{"show", "tricky.rst", "--format", "json"}, "show.json"},
      {{"show", "tricky.rst", "--format", "json", "--bits"}, "show_bits.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ExpectGolden(run.out, c.golden);
  }
}

TEST_F(ToolTest, ShowNumbersRowsBeyondTheRecordAndReportsAFragmentOnce) {
  Bytes bytes = FileOfValues(std::vector<double>(kValueCount + 2, 1.0));
  bytes.insert(bytes.end(), {1, 2, 3});
  Write("long.rst", bytes);
  const ToolRun run = RunTool({"show", "long.rst", "--format", "csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with("\n361,dz_zoneCAPIL_unsat,1\n362,#362,1\n363,#363,1\n")) << run.out;
  EXPECT_EQ(run.err, "restart-tool: long.rst: a trailing fragment of 3 bytes ignored\n");

  Write("empty.rst", {});
  EXPECT_EQ(RunTool({"show", "empty.rst", "--format", "json"}).out, "[]\n");
}

TEST_F(ToolTest, GetPrintsValuesInTheOrderAsked) {
  Write("tricky.rst", TrickyFile());
  const ToolRun run = RunTool({"get", "tricky.rst", "canopyw", "soilw1", "soilw2", "soilw10", "snoww"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "nan(0xFFF8000000000000)\n0.25\n-0\n-inf\nnan\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(ToolTest, SetChangesExactlyTheNamedValues) {
  const Bytes original = RecordFile();
  Write("run.rst", original);
  const ToolRun run = RunTool({"set", "run.rst", "soilw1=0.1", "dz_zoneCAPIL_unsat=nan(0x7FF4000000000001)",
                           "yield=-0"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  Bytes expected = original;
  const auto put = [&](int index, std::uint64_t bits) {
    const Bytes value = FileOfBits({bits});
    std::copy(value.begin(), value.end(), expected.begin() + index * kRecordSize);
  };
  put(0, 0x3FB999999999999A);
  put(18, 0x8000000000000000);
  put(360, 0x7FF4000000000001);
  EXPECT_EQ(Read("run.rst"), expected);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"run.rst"})) << "no temporary left";

  // With --output the source stays as it was.
  EXPECT_EQ(RunTool({"set", "run.rst", "soilw1=1", "--output", "new.rst"}).status, 0);
  EXPECT_EQ(Read("run.rst"), expected);
  put(0, 0x3FF0000000000000);
  EXPECT_EQ(Read("new.rst"), expected);
}

TEST_F(ToolTest, DiffExitStatus) {
  Bytes record = RecordFile();
  Write("a.rst", record);
  Write("same.rst", record);
  record[8 * 5 + 7] ^= 0x80;  // value 5: 1.25 -> -1.25
  Write("b.rst", record);
  const Bytes zero = FileOfValues(std::vector<double>(kValueCount, 0.0));
  Bytes negative_zero = zero;
  negative_zero[7] = 0x80;
  Write("zero.rst", zero);
  Write("negzero.rst", negative_zero);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"diff", "a.rst", "same.rst"}, 0, "0 of 361 values differ\n"},
      {{"diff", "a.rst", "b.rst"}, 1,
       "row  name    a     b      b-a\n"
       "  6  soilw6  1.25  -1.25  -2.5\n"
       "1 of 361 values differ\n"},
      {{"diff", "a.rst", "b.rst", "--atol", "2.5"}, 0, "0 of 361 values differ\n"},
      {{"diff", "a.rst", "b.rst", "--rtol", "1"}, 1,
       "row  name    a     b      b-a\n"
       "  6  soilw6  1.25  -1.25  -2.5\n"
       "1 of 361 values differ\n"},
      {{"diff", "zero.rst", "negzero.rst"}, 1,
       "row  name    a  b   b-a\n"
       "  1  soilw1  0  -0  -0\n"
       "1 of 361 values differ\n"},
      {{"diff", "zero.rst", "negzero.rst", "--atol", "0"}, 0, "0 of 361 values differ\n"},
      {{"diff", "a.rst", "missing.rst"}, 2, ""},
      {{"diff", "a.rst"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// Files of random bit patterns, heavy in NaN payloads, zeros of both signs
// and subnormals, come back byte for byte, whichever way the CSV travels.
TEST_F(ToolTest, ExportImportRoundTripIsByteIdentical) {
  std::mt19937_64 random(6);
  for (int file = 0; file < 4; ++file) {
    SCOPED_TRACE(file);
    std::vector<std::uint64_t> bits;
    for (int k = 0; k < kValueCount; ++k) {
      std::uint64_t pattern = random();
      switch (k % 4) {
        case 1: pattern |= binary64::kExponentMask; break;  // NaNs and infinities
        case 2: pattern &= binary64::kSignMask | binary64::kFractionMask; break;  // subnormals and zeros
        case 3: pattern &= (random() & 1) ? binary64::kSignMask : ~0ULL; break;  // some +-0
      }
      bits.push_back(pattern);
    }
    const Bytes original = FileOfBits(bits);
    Write("in.rst", original);
    const ToolRun exported = RunTool({"export", "in.rst"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    WriteText("values.csv", exported.out);
    ASSERT_EQ(RunTool({"import", "values.csv", "--output", "out.rst"}).status, 0);
    EXPECT_EQ(Read("out.rst"), original);

    ASSERT_EQ(RunTool({"export", "in.rst", "--output", "file.csv"}).status, 0);
    EXPECT_EQ(RunTool({"export", "in.rst", "--output", "-"}).out, exported.out);
    EXPECT_EQ(ReadText(Path("file.csv")), exported.out);
    ASSERT_EQ(RunTool({"import", "-", "--output", "piped.rst"}, "file.csv").status, 0);
    EXPECT_EQ(Read("piped.rst"), original);
  }
}

// The CSV written with --output replaces the file a link points to, keeps
// its mode, and leaves no temporary behind; a link to a missing file creates
// that file.
TEST_F(ToolTest, ExportOutputReplacesThroughALinkAndKeepsTheMode) {
  Write("run.rst", RecordFile());
  WriteText("real.csv", "old\n");
  fs::permissions(Path("real.csv"), fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read);
  fs::create_symlink("real.csv", Path("link.csv"));
  const ToolRun run = RunTool({"export", "run.rst", "--output", "link.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(Path("link.csv")));
  EXPECT_EQ(ReadText(Path("real.csv")), RunTool({"export", "run.rst"}).out);
  EXPECT_EQ(fs::status(Path("real.csv")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"link.csv", "real.csv", "run.rst"}));

  // A link to a file not made yet stays a link, as with restart files.
  fs::create_symlink("made.csv", Path("new.csv"));
  ASSERT_EQ(RunTool({"export", "run.rst", "--output", "new.csv"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(Path("new.csv")));
  EXPECT_EQ(ReadText(Path("made.csv")), ReadText(Path("real.csv")));
}

// Each bad input fails with its one-line message and status 2, before any
// file is touched: the target keeps its bytes and no file appears.
TEST_F(ToolTest, BadInputsTouchNothing) {
  const Bytes record = RecordFile();
  Write("run.rst", record);
  Write("short.rst", Bytes(record.begin(), record.end() - kRecordSize));
  Bytes with_fragment = record;
  with_fragment.push_back(7);
  Write("fragment.rst", with_fragment);
  Write("readonly.rst", record);
  fs::permissions(Path("readonly.rst"), fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(Path("folder.rst"));
  WriteText("readonly.csv", "name,value\n");
  fs::permissions(Path("readonly.csv"), fs::perms::owner_read);
  const std::string csv = RunTool({"export", "run.rst"}).out;
  WriteText("good.csv", csv);
  const auto csv_with = [&](const std::string& from, const std::string& to) {
    std::string text = csv;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  WriteText("duplicate.csv", csv_with("soilw3,0.5\n", "soilw2,0.5\n"));
  WriteText("missing.csv", csv_with("snoww,2.5\n", ""));
  WriteText("badvalue.csv", csv_with("snoww,2.5\n", "snoww,2,5\n"));
  WriteText("badname.csv", csv_with("snoww,2.5\n", "snow,2.5\n"));
  WriteText("comma.csv", csv_with("snoww,2.5\n", "snoww,\"2,5\"\n"));
  WriteText("nul.csv", csv_with("snoww,2.5\n", std::string("sno\0ww,2.5\n", 11)));

  struct Case {
    std::vector<std::string> arguments;
    std::string err;
    const char* target;  // the file that must keep its bytes
  };
  const std::string see_set = "; see restart-tool set --help\n";
  const Case cases[] = {
      {{"show", "nothere.rst"}, "nothere.rst: File not found\n", nullptr},
      {{"show", "nofolder/run.rst"}, "nofolder/run.rst: Invalid filename\n", nullptr},
      {{"show", "folder.rst"}, "folder.rst: Access denied\n", nullptr},
      {{"show", "run.rst", "--format", "xml"},
       "--format: xml not in {table,tsv,csv,json}; see restart-tool show --help\n", nullptr},
      {{"show", ""}, "FILE: empty file name; see restart-tool show --help\n", nullptr},
      {{"get", "run.rst", "soilw1", "soilw11"},
       "unknown name \"soilw11\" (did you mean soilw1 or soilw10?)\n", nullptr},
      {{"get", "short.rst", "dz_zoneCAPIL_unsat"},
       "short.rst: holds only 360 values, so no dz_zoneCAPIL_unsat (row 361)\n", nullptr},
      {{"set", "run.rst", "soilw1=1", "soilw11=2"},
       "unknown name \"soilw11\" (did you mean soilw1 or soilw10?)\n", "run.rst"},
      {{"set", "run.rst", "soilw1=1", "snoww=1,5"}, "value \"1,5\" of snoww is not a number\n",
       "run.rst"},
      {{"set", "run.rst", "soilw1=1e400"},
       "value \"1e400\" of soilw1 is out of the range of a double\n", "run.rst"},
      {{"set", "run.rst", "soilw1"}, "\"soilw1\" is not of the form NAME=VALUE" + see_set,
       "run.rst"},
      {{"set", "run.rst", "soilw1=1", "soilw1=2"}, "soilw1 is set twice" + see_set, "run.rst"},
      {{"set", "run.rst"}, "NAME=VALUE is required" + see_set, "run.rst"},
      {{"set", "short.rst", "soilw1=1"}, "short.rst: holds 360 values; expected exactly 361\n",
       "short.rst"},
      {{"set", "fragment.rst", "soilw1=1"},
       "fragment.rst: holds 361 values and a trailing fragment of 1 byte; expected exactly 361\n",
       "fragment.rst"},
      {{"set", "run.rst", "soilw1=1", "--output", "short.rst"},
       "short.rst: holds 360 values; only a file of exactly 361 values is replaced\n", "short.rst"},
      {{"set", "readonly.rst", "soilw1=1"}, "readonly.rst: Access denied\n", "readonly.rst"},
      {{"set", "run.rst", "soilw1=1", "--output", "folder.rst"}, "folder.rst: Access denied\n",
       "run.rst"},
      {{"set", "run.rst", "soilw1=1", "--output", "nofolder/x.rst"},
       "nofolder/x.rst: Invalid filename\n", "run.rst"},
      {{"diff", "run.rst", "run.rst", "--rtol", "abc"},
       "--rtol: \"abc\" is not a number >= 0; see restart-tool diff --help\n", nullptr},
      {{"diff", "run.rst", "run.rst", "--atol", "nan"},
       "--atol: \"nan\" is not a number >= 0; see restart-tool diff --help\n", nullptr},
      {{"export", "short.rst", "--output", "run.rst"},
       "short.rst: holds 360 values; expected exactly 361\n", "run.rst"},
      {{"export", "run.rst", "--output", "folder.rst"}, "folder.rst: Access denied\n", nullptr},
      {{"export", "run.rst", "--output", "./run.rst"},
       "--output: ./run.rst is the restart file being exported; see restart-tool export --help\n",
       "run.rst"},
      {{"export", "run.rst", "--output", "readonly.csv"}, "readonly.csv: Access denied\n",
       "readonly.csv"},
      {{"export", "run.rst", "--output", "nofolder/x.csv"}, "nofolder/x.csv: Invalid filename\n",
       nullptr},
      {{"import", "nothere.csv", "--output", "run.rst"}, "nothere.csv: File not found\n",
       "run.rst"},
      {{"import", "duplicate.csv", "--output", "run.rst"},
       "duplicate.csv:4: duplicate name \"soilw2\" (first on line 3)\n", "run.rst"},
      {{"import", "missing.csv", "--output", "run.rst"}, "missing.csv: 1 name missing: snoww\n",
       "run.rst"},
      {{"import", "badvalue.csv", "--output", "run.rst"},
       "badvalue.csv:12: expected 2 fields, found 3\n", "run.rst"},
      {{"import", "comma.csv", "--output", "run.rst"},
       "comma.csv:12: value \"2,5\" of snoww is not a number\n", "run.rst"},
      {{"import", "badname.csv", "--output", "run.rst"},
       "badname.csv:12: unknown name \"snow\" (did you mean snoww?)\n", "run.rst"},
      // A control byte is shown, not passed on: a NUL once cut the line short.
      {{"import", "nul.csv", "--output", "run.rst"},
       "nul.csv:12: unknown name \"sno\\x00ww\" (did you mean snoww?)\n", "run.rst"},
      {{"get", "run.rst", "snoww\x1b[2J"}, "unknown name \"snoww\\x1B[2J\"\n", nullptr},
      {{"import", "good.csv", "--output", "short.rst"},
       "short.rst: holds 360 values; only a file of exactly 361 values is replaced\n",
       "short.rst"},
      {{"import", "good.csv", "--output", "readonly.rst"}, "readonly.rst: Access denied\n",
       "readonly.rst"},
      {{"import", "good.csv"}, "--output is required; see restart-tool import --help\n", nullptr},
      {{"shwo", "run.rst"}, "unknown command \"shwo\" (did you mean show?); see restart-tool --help\n",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const std::set<std::string> names_before = NamesIn(folder_);
    const Bytes before = c.target ? Read(c.target) : Bytes{};
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: " + c.err);
    EXPECT_EQ(run.out, "");
    if (c.target) {
      EXPECT_EQ(Read(c.target), before) << c.target << " changed";
    }
    EXPECT_EQ(NamesIn(folder_), names_before) << "a file appeared or went";
  }
}

// Output that cannot be written fails with the reason, whatever the command
// found: diff's 1 must not hide a lost listing.
TEST_F(ToolTest, AFullStandardOutputFailsWithItsReason) {
  Write("a.rst", RecordFile());
  Write("b.rst", FileOfValues(std::vector<double>(kValueCount, 1.0)));
  const std::vector<std::string> commands[] = {
      {"show", "a.rst"}, {"get", "a.rst", "soilw1"}, {"diff", "a.rst", "b.rst"}, {"export", "a.rst"}};
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    const ToolRun run = RunTool(arguments, "", "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: standard output: Disk Full\n");
  }
}

TEST_F(ToolTest, HelpAndVersion) {
  for (const char* command : {"show", "get", "set", "diff", "export", "import"}) {
    SCOPED_TRACE(command);
    const ToolRun run = RunTool({command, "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(std::string("Usage: restart-tool ") + command + " [OPTIONS]"),
              std::string::npos)
        << run.out;
  }
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Subcommands:"), std::string::npos);
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("restart-tool ")) << version.out;
}

}  // namespace
}  // namespace restart::cli
