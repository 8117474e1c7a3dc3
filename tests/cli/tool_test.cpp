// Runs the real restart-tool on fixture files in a private folder and checks
// its output, its exit status and the files' bytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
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

// Replaces value number `index` of the file `bytes` with `bits`.
void PutBits(Bytes& bytes, int index, std::uint64_t bits) {
  for (int i = 0; i < kRecordSize; ++i) {
    bytes[static_cast<std::size_t>(index) * kRecordSize + i] = static_cast<unsigned char>(bits >> (8 * i));
  }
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
  // then neither read nor removed) or a file, standard error to
  // `err_device` (then not read) or a file.
  ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input = "",
                  const std::string& device = "", const std::string& err_device = "") {
    const std::string out = device.empty() ? Name(".out") : device;
    const std::string err = err_device.empty() ? Name(".err") : err_device;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string in = input.empty() ? "/dev/null" : Name(input);
    if (input_fd_ >= 0) {
      posix_spawn_file_actions_adddup2(&actions, input_fd_, 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    }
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
    if (err_device.empty()) run.err = ReadText(err);
    if (device.empty()) fs::remove(out);
    if (err_device.empty()) fs::remove(err);
    return run;
  }

  void Write(const std::string& name, const Bytes& bytes) { WriteBytes(Path(name), bytes); }
  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  Bytes Read(const std::string& name) { return ReadBytes(Path(name)); }

  // Standard input for RunTool instead of `input`, when not -1.
  int input_fd_ = -1;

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
  WriteText("real.csv", "name,value\nsoilw1,1\n");  // an older export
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
// found: diff's 1 must not hide a lost listing. A long listing that fails
// while it is written ends the command once, not each file after it.
TEST_F(ToolTest, AFullStandardOutputFailsWithItsReason) {
  Write("a.rst", RecordFile());
  Write("b.rst", FileOfValues(std::vector<double>(kValueCount, 1.0)));
  std::vector<std::string> long_table = {"table"}, long_diff = {"diff", "a.rst", "--verbose"};
  long_table.insert(long_table.end(), 1000, "a.rst");  // some 2 MB
  long_diff.insert(long_diff.end(), 200, "b.rst");     // some 4 MB
  const std::vector<std::string> commands[] = {
      {"show", "a.rst"}, {"get", "a.rst", "soilw1"}, {"diff", "a.rst", "b.rst"}, {"export", "a.rst"},
      long_table,        long_diff};
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    const ToolRun run = RunTool(arguments, "", "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: standard output: Disk Full\n");
  }
}

TEST_F(ToolTest, HelpAndVersion) {
  for (const char* command : {"show", "get", "set", "diff", "export", "import", "table"}) {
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

// A small ensemble: a missing and a short file in the middle, and a path
// that csv must quote and json escape.
TEST_F(ToolTest, TableGoldenOutputPerFormat) {
  Write("site1.rst", TrickyFile());
  Write("short.rst", FileOfValues({1, 2, 3}));
  std::vector<double> halves;
  for (int k = 0; k < 12; ++k) halves.push_back(k * 0.5);
  Write("site 2,\"b\".rst", FileOfValues(halves));
  // Out of order and overlapping: the columns still come in file order, once.
  const std::vector<std::string> table = {
      "table", "site1.rst", "missing.rst", "short.rst", "site 2,\"b\".rst",
      "--names", "snoww,soilw1?,soilw[12],canopyw"};
  struct Case {
    const char* format;
    const char* golden;
  };
  const Case cases[] = {{"csv", "table.csv"}, {"tsv", "table.tsv"}, {"json", "table.json"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::string> arguments = table;
    arguments.insert(arguments.end(), {"--format", c.format});
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "restart-tool: missing.rst: File not found\n"
              "restart-tool: short.rst: holds only 3 values, so no soilw10 (row 10)\n");
    ExpectGolden(run.out, c.golden);
  }
}

TEST_F(ToolTest, TableInputsAndFailures) {
  const Bytes record = RecordFile();
  Write("a.rst", record);
  Bytes other = record;
  PutBits(other, 0, 0x3FF0000000000000);  // soilw1 = 1
  Write("b.rst", other);
  Bytes fragment = record;
  fragment.push_back(0);
  Write("fragment.rst", fragment);
  Write("tab\tname.rst", record);
  Write("caf\xC3\xA9\xFF.rst", record);
  WriteText("list.txt", "b.rst\r\n\nmissing.rst\na.rst");  // CRLF, a blank line, no last line end
  WriteText("empty.txt", "");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
    std::string input = "";
  };
  const std::string see = "; see restart-tool table --help\n";
  const Case cases[] = {
      {{"table", "a.rst", "--files-from", "list.txt", "--names", "soilw1"}, 1,
       "file,soilw1\na.rst,0\nb.rst,1\na.rst,0\n", "restart-tool: missing.rst: File not found\n"},
      {{"table", "--files-from", "-", "--names", "soilw1"}, 1, "file,soilw1\nb.rst,1\na.rst,0\n",
       "restart-tool: missing.rst: File not found\n", "list.txt"},
      // Options between the files take one value each.
      {{"table", "a.rst", "--names", "soilw2", "b.rst", "--names", "soilw1"}, 0,
       "file,soilw1,soilw2\na.rst,0,0.25\nb.rst,1,0.25\n", ""},
      {{"table", "fragment.rst", "--names", "dz_zoneCAPIL_unsat"}, 0,
       "file,dz_zoneCAPIL_unsat\nfragment.rst,90\n",
       "restart-tool: fragment.rst: a trailing fragment of 1 byte ignored\n"},
      {{"table", "--files-from", "empty.txt"}, 0, "file", ""},  // the header alone
      {{"table", "--files-from", "empty.txt", "--format", "json"}, 0, "[]\n", ""},
      {{"table", "tab\tname.rst", "a.rst", "--names", "soilw1", "--format", "tsv"}, 1,
       "file\tsoilw1\na.rst\t0\n",
       "restart-tool: tab\\x09name.rst: a tab or line break in the path, which tsv cannot hold\n"},
      // JSON escapes a control character, and shows a byte that is no UTF-8 as U+FFFD.
      {{"table", "tab\tname.rst", "caf\xC3\xA9\xFF.rst", "--names", "soilw1", "--format", "json"}, 0,
       "[\n  {\"file\": \"tab\\u0009name.rst\", \"soilw1\": 0},\n"
       "  {\"file\": \"caf\xC3\xA9\xEF\xBF\xBD.rst\", \"soilw1\": 0}\n]\n",
       ""},
      {{"table", "--names", "soilw1"}, 2, "", "restart-tool: FILE or --files-from is required" + see},
      {{"table", "a.rst", "--names", "soilw11"}, 2, "",
       "restart-tool: unknown name \"soilw11\" (did you mean soilw1 or soilw10?)\n"},
      {{"table", "a.rst", "--names", "soilw1,nothing*"}, 2, "",
       "restart-tool: no name matches \"nothing*\"\n"},
      {{"table", "a.rst", "--files-from", "nothere.txt"}, 2, "",
       "restart-tool: nothere.txt: File not found\n"},
      {{"table", "a.rst", "--format", "table"}, 2, "",
       "restart-tool: --format: table not in {csv,tsv,json}" + see},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ToolRun run = RunTool(c.arguments, c.input);
    EXPECT_EQ(run.status, c.status);
    if (c.out == "file") {
      EXPECT_TRUE(run.out.starts_with("file,soilw1,soilw2,")) << run.out;
      EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(run.err, c.err);
  }
}

// Without --names every value is a column, with the very texts of export.
TEST_F(ToolTest, TableOfAllNamesHoldsTheWholeRecord) {
  Write("tricky.rst", [] {
    Bytes bytes = TrickyFile();
    const Bytes rest = RecordFile();
    bytes.insert(bytes.end(), rest.begin() + static_cast<std::ptrdiff_t>(bytes.size()), rest.end());
    return bytes;
  }());
  const ToolRun table = RunTool({"table", "tricky.rst"});
  ASSERT_EQ(table.status, 0) << table.err;
  const ToolRun exported = RunTool({"export", "tricky.rst"});
  std::string header = "file", row = "tricky.rst";
  std::istringstream lines(exported.out);
  std::string line;
  std::getline(lines, line);  // name,value
  while (std::getline(lines, line)) {
    const std::size_t comma = line.find(',');
    header += "," + line.substr(0, comma);
    row += "," + line.substr(comma + 1);
  }
  EXPECT_EQ(table.out, header + "\n" + row + "\n");
}

TEST_F(ToolTest, DiffOfSeveralFiles) {
  const Bytes record = RecordFile();
  Write("base.rst", record);
  Write("same.rst", record);
  Bytes changed = record;
  PutBits(changed, 5, 0xBFF4000000000000);  // soilw6: 1.25 -> -1.25
  Write("changed.rst", changed);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"diff", "base.rst", "same.rst", "same.rst"}, 0,
       "same.rst: 0 of 361 values differ\nsame.rst: 0 of 361 values differ\n", ""},
      {{"diff", "base.rst", "same.rst", "changed.rst"}, 1,
       "same.rst: 0 of 361 values differ\nchanged.rst: 1 of 361 values differ\n", ""},
      {{"diff", "base.rst", "changed.rst", "same.rst", "--atol", "2.5"}, 0,
       "changed.rst: 0 of 361 values differ\nsame.rst: 0 of 361 values differ\n", ""},
      // A file that cannot be read is an error, and the others are still compared.
      {{"diff", "base.rst", "changed.rst", "missing.rst", "same.rst"}, 2,
       "changed.rst: 1 of 361 values differ\nsame.rst: 0 of 361 values differ\n",
       "restart-tool: missing.rst: File not found\n"},
      {{"diff", "missing.rst", "same.rst", "changed.rst"}, 2, "",
       "restart-tool: missing.rst: File not found\n"},
      {{"diff", "base.rst", "same.rst", "changed.rst", "--verbose"}, 1,
       "same.rst: 0 of 361 values differ\n"
       "row  name    a     b      b-a\n"
       "  6  soilw6  1.25  -1.25  -2.5\n"
       "changed.rst: 1 of 361 values differ\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// Files longer than a chunk are read in chunks: the rows across a chunk's
// end, and the alignment of a listing measured before it is written.
TEST_F(ToolTest, LongFilesAreListedWhole) {
  constexpr int kLong = 10000;
  std::vector<double> values;
  for (int k = 0; k < kLong; ++k) values.push_back(k);
  Write("long.rst", FileOfValues(values));
  values[5000] = -1;
  values.push_back(7);
  Write("longer.rst", FileOfValues(values));

  const ToolRun csv = RunTool({"show", "long.rst", "--format", "csv"});
  ASSERT_EQ(csv.status, 0);
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), kLong + 1);
  for (const char* line : {"\n361,dz_zoneCAPIL_unsat,360\n", "\n4096,#4096,4095\n4097,#4097,4096\n"}) {
    EXPECT_NE(csv.out.find(line), std::string::npos) << line;
  }
  EXPECT_TRUE(csv.out.ends_with("\n10000,#10000,9999\n"));

  const ToolRun table = RunTool({"show", "long.rst"});
  ASSERT_EQ(table.status, 0);
  std::istringstream lines(table.out);
  std::string line;
  std::getline(lines, line);
  const std::size_t value_column = line.find("value");
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    ASSERT_EQ(line.find_last_of(' ') + 1, value_column) << line;
  }
  EXPECT_EQ(count, kLong);

  const ToolRun diff = RunTool({"diff", "long.rst", "longer.rst"});
  EXPECT_EQ(diff.status, 1);
  EXPECT_EQ(diff.out,
            "  row  name    a     b   b-a\n"
            " 5001  #5001   5000  -1  -5001\n"
            "10001  #10001  -     7   -\n"
            "2 of 10001 values differ\n");
  EXPECT_EQ(RunTool({"diff", "longer.rst", "longer.rst"}).out, "0 of 10001 values differ\n");
}

// A file too long for a restart file is refused before it is read: a sparse
// gigabyte costs neither time nor memory. Only table and show, which read in
// chunks, go through it.
TEST_F(ToolTest, AHugeFileIsRefusedUnread) {
  Write("run.rst", RecordFile());
  Write("huge.rst", {});
  fs::resize_file(Path("huge.rst"), std::uintmax_t{1} << 30);
  WriteText("good.csv", RunTool({"export", "run.rst"}).out);
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"get", "huge.rst", "soilw1"},
       "huge.rst: holds 134217728 values, more than the 4096 read whole"},
      {{"set", "huge.rst", "soilw1=1"}, "huge.rst: holds 134217728 values; expected exactly 361"},
      {{"export", "huge.rst"}, "huge.rst: holds 134217728 values; expected exactly 361"},
      {{"import", "good.csv", "--output", "huge.rst"},
       "huge.rst: holds 134217728 values; only a file of exactly 361 values is replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: " + c.err + "\n");
  }
  EXPECT_EQ(fs::file_size(Path("huge.rst")), std::uintmax_t{1} << 30);
  const ToolRun table = RunTool({"table", "huge.rst", "--names", "soilw1"});
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out, "file,soilw1\nhuge.rst,0\n");

  // A device of no size holds no values, however many it would give.
  EXPECT_EQ(RunTool({"show", "/dev/zero", "--format", "csv"}).out, "row,name,value\n");
  EXPECT_EQ(RunTool({"diff", "/dev/zero", "/dev/zero"}).out, "0 of 0 values differ\n");
}

// A pipe has no size to go by: the commands that need a file whole read it
// to its end.
TEST_F(ToolTest, WholeFileCommandsReadAPipe) {
  const Bytes record = RecordFile();
  Write("run.rst", record);
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  const Case cases[] = {
      {{"get", "/dev/stdin", "soilw2", "snoww"}, "0.25\n2.5\n"},
      {{"export", "/dev/stdin"}, RunTool({"export", "run.rst"}).out},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    ASSERT_EQ(write(channel[1], record.data(), record.size()), static_cast<ssize_t>(record.size()));
    close(channel[1]);  // a record fits in the pipe's buffer
    input_fd_ = channel[0];
    const ToolRun run = RunTool(c.arguments);
    input_fd_ = -1;
    close(channel[0]);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// A FIFO as the target is refused before anything reads it: the data
// waiting in it is another program's.
TEST_F(ToolTest, AFifoTargetIsRefusedUnread) {
  Write("run.rst", RecordFile());
  WriteText("good.csv", RunTool({"export", "run.rst"}).out);
  ASSERT_EQ(mkfifo(Name("fifo").c_str(), 0644), 0);
  const int reader = open(Name("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int writer = open(Name("fifo").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "theirs", 6), 6);
  close(writer);
  const std::vector<std::string> commands[] = {
      {"export", "run.rst", "--output", "fifo"},
      {"import", "good.csv", "--output", "fifo"},
      {"set", "run.rst", "soilw1=1", "--output", "fifo"},
  };
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: fifo: Access denied\n");
  }
  char left[16] = {};
  EXPECT_EQ(read(reader, left, sizeof left), 6);
  EXPECT_EQ(std::string(left), "theirs");
  close(reader);
}

// Each file is replaced all or nothing; one that fails is reported and the
// others are still set.
TEST_F(ToolTest, SetOverSeveralFiles) {
  const Bytes record = RecordFile();
  Bytes expected = record;
  PutBits(expected, 0, 0x3FE0000000000000);   // soilw1 = 0.5
  PutBits(expected, 10, 0x3FF0000000000000);  // snoww = 1
  const auto reset = [&] {
    for (const char* name : {"a.rst", "b.rst", "c.rst"}) Write(name, record);
    Write("ro.rst", record);
    restart::testing::MakeReadOnly(Path("ro.rst"));
  };
  reset();
  ToolRun run = RunTool({"set", "a.rst", "ro.rst", "b.rst", "--assign", "soilw1=0.5", "c.rst",
                         "--assign", "snoww=1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: ro.rst: Access denied\n");
  EXPECT_EQ(run.out, "");
  for (const char* name : {"a.rst", "b.rst", "c.rst"}) EXPECT_EQ(Read(name), expected) << name;
  EXPECT_EQ(Read("ro.rst"), record);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"a.rst", "b.rst", "c.rst", "ro.rst"}));

  // With --assign every other argument is a file, even one that looks like
  // an assignment.
  fs::remove(Path("ro.rst"));
  reset();
  run = RunTool({"set", "a.rst", "soilw1=2", "--assign", "soilw1=0.5", "--assign", "snoww=1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: soilw1=2: File not found\n");
  EXPECT_EQ(Read("a.rst"), expected);

  // Arguments that cannot run touch no file.
  const std::string see = "; see restart-tool set --help\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case refused[] = {
      {{"set", "a.rst", "b.rst", "--assign", "soilw1=1", "--output", "x.rst"},
       "--output: only with a single FILE" + see},
      {{"set", "a.rst", "b.rst", "--assign", "soilw1"},
       "\"soilw1\" is not of the form NAME=VALUE" + see},
      {{"set", "a.rst", "b.rst", "--assign", "soilw1=x"}, "value \"x\" of soilw1 is not a number\n"},
      {{"set", "a.rst", "", "--assign", "soilw1=1"}, "FILE: empty file name" + see},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    reset();
    const ToolRun refused_run = RunTool(c.arguments);
    EXPECT_EQ(refused_run.status, 2);
    EXPECT_EQ(refused_run.err, "restart-tool: " + c.err);
    EXPECT_EQ(Read("a.rst"), record);
    EXPECT_EQ(Read("b.rst"), record);
    EXPECT_FALSE(fs::exists(Path("x.rst")));
  }
}

// On a terminal the commands over many files draw a progress line, and clear
// it before the failures are listed; in a file (every other test) there is
// none.
TEST_F(ToolTest, AProgressLineOnATerminalOnly) {
  Write("a.rst", RecordFile());
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string device = ptsname(terminal);
  const ToolRun run = RunTool({"table", "a.rst", "missing.rst", "a.rst", "--names", "soilw1"}, "", "",
                              device);
  EXPECT_EQ(run.status, 1);
  std::string shown;
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  close(terminal);
  const std::string last = "restart-tool: table 3 of 3 files";
  const std::string cleared = "\r" + std::string(last.size(), ' ') + "\r";
  EXPECT_TRUE(shown.starts_with("\rrestart-tool: table 0 of 3 files")) << shown;
  EXPECT_NE(shown.find("\r" + last + cleared + "restart-tool: missing.rst: File not found\r\n"),
            std::string::npos)
      << shown;
}

// A field quoted in a message is cut: a 1 MB name in a CSV must not come
// back whole on stderr.
TEST_F(ToolTest, LongFieldsInMessagesAreCut) {
  Write("run.rst", RecordFile());
  const std::string huge(1 << 20, 'x');
  std::string csv = RunTool({"export", "run.rst"}).out;
  WriteText("huge.csv", csv.replace(csv.find("snoww"), 5, huge));
  const std::vector<std::string> commands[] = {
      {"import", "huge.csv", "--output", "new.rst"},
      {"get", "run.rst", std::string(100000, 'y')},
      {"set", "run.rst", "soilw1=" + std::string(100000, '1') + "x"},
      {"table", "run.rst", "--names", std::string(100000, 'z') + "*"},
      {"show", "folder/" + std::string(100000, 'p') + ".rst"},
      {"show", "run.rst", "--format", std::string(100000, 'f')},
      {"show", "run.rst", std::string(100000, 'e')},
      {"import", std::string(100000, 'c') + ".csv", "--output", "new.rst"},
      {"export", "run.rst", "--output", "folder/" + std::string(100000, 'q') + ".csv"},
  };
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_LT(run.err.size(), 200u) << run.err;
    EXPECT_NE(run.err.find("..."), std::string::npos) << run.err;
  }
}

// export --output replaces a CSV of its own form, or an empty file; any other
// file (another restart file above all) only with --force.
TEST_F(ToolTest, ExportReplacesOnlyItsOwnCsvWithoutForce) {
  const Bytes record = RecordFile();
  Write("run1.rst", record);
  Write("run2.rst", FileOfValues(std::vector<double>(kValueCount, 1.0)));
  const std::string csv = RunTool({"export", "run1.rst"}).out;
  WriteText("notes.txt", "name;value\nmy notes\n");
  WriteText("empty.csv", "");
  WriteText("old.csv", "\xEF\xBB\xBFname,value\r\nsoilw1,7\r\n");

  for (const char* target : {"run2.rst", "notes.txt"}) {
    SCOPED_TRACE(target);
    const Bytes before = Read(target);
    const ToolRun run = RunTool({"export", "run1.rst", "--output", target});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("restart-tool: ") + target +
                           ": not a CSV of this tool (header name,value), so not replaced; "
                           "--force replaces it\n");
    EXPECT_EQ(Read(target), before);
    EXPECT_EQ(RunTool({"export", "run1.rst", "--output", target, "--force"}).status, 0);
    EXPECT_EQ(ReadText(Path(target)), csv);
  }
  for (const char* target : {"empty.csv", "old.csv"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(RunTool({"export", "run1.rst", "--output", target}).status, 0);
    EXPECT_EQ(ReadText(Path(target)), csv);
  }
  // Not even --force writes the CSV over the file being exported, under
  // whatever name it has.
  fs::create_symlink("run1.rst", Path("link.rst"));
  fs::create_hard_link(Path("run1.rst"), Path("hard.rst"));
  for (const char* target : {"run1.rst", "link.rst", "hard.rst"}) {
    SCOPED_TRACE(target);
    const ToolRun run = RunTool({"export", "run1.rst", "--output", target, "--force"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("restart-tool: --output: ") + target +
                           " is the restart file being exported; see restart-tool export --help\n");
    EXPECT_EQ(Read("run1.rst"), record);
  }
}

// Names beyond ASCII reach the files whole, from the arguments and from a
// list.
TEST_F(ToolTest, GreekAndChineseNames) {
  const std::string soil = "\xE5\x9C\x9F\xE5\xA3\xA4.rst";  // 土壤
  const std::string csv = "\xCE\xB1\xCE\xB2\xCE\xB3.csv";   // αβγ
  Write(soil, RecordFile());
  ASSERT_EQ(RunTool({"export", soil, "--output", csv}).status, 0);
  ASSERT_EQ(RunTool({"import", csv, "--output", "\xCE\xB4.rst"}).status, 0);  // δ
  EXPECT_EQ(Read("\xCE\xB4.rst"), RecordFile());
  WriteText("list.txt", soil + "\n");
  const ToolRun table = RunTool({"table", "--files-from", "list.txt", "--names", "soilw2"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out, "file,soilw2\n" + soil + ",0.25\n");
}

}  // namespace
}  // namespace restart::cli
