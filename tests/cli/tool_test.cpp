// Runs the real restart-tool on fixture files in a private folder and checks
// its output, its exit status and the files' bytes.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "restart/base/binary64.h"
#include "restart/record/record_layout.h"
#ifndef _WIN32
#include "tests/support/fifos.h"
#endif
#include "tests/support/file_test_support.h"
#include "tests/support/run_program.h"

namespace restart::cli {
namespace {

using restart::testing::FileOfBits;
using restart::testing::FileOfValues;
using restart::testing::FromUtf8;
using restart::testing::NamesIn;
using restart::testing::PutBits;
using restart::testing::ReadBytes;
using restart::testing::Utf8;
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

#ifdef _WIN32
// Windows has no FIFO in a folder: a named pipe is the pipe that a program
// opens by its name.
std::string NewPipeName() {
  std::random_device random;
  return "\\\\.\\pipe\\restart-test-" + std::to_string(random()) + std::to_string(random());
}

// A named pipe that hands `bytes` to the first program that opens it; the
// pipe ends once that program has read them.
class ServingPipe {
 public:
  explicit ServingPipe(std::string bytes) : name_(NewPipeName()) {
    pipe_ = ::CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED |
                                                  FILE_FLAG_FIRST_PIPE_INSTANCE,
                               PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                               restart::testing::kPipedInputBytes, 0, 0, nullptr);
    EXPECT_NE(pipe_, INVALID_HANDLE_VALUE) << ::GetLastError();
    connected_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!::ConnectNamedPipe(pipe_, &connected_) && ::GetLastError() == ERROR_PIPE_CONNECTED) {
      ::SetEvent(connected_.hEvent);
    }
    server_ = std::thread([this, bytes = std::move(bytes)] { Serve(bytes); });
  }
  ServingPipe(const ServingPipe&) = delete;
  ServingPipe& operator=(const ServingPipe&) = delete;
  ~ServingPipe() {
    Finish();
    ::CloseHandle(connected_.hEvent);
    ::CloseHandle(stop_);
  }

  const std::string& Name() const { return name_; }

  // Ends the pipe; true when a program opened it.
  bool Finish() {
    if (server_.joinable()) {
      ::SetEvent(stop_);
      server_.join();
    }
    return opened_;
  }

 private:
  void Serve(const std::string& bytes) {
    const HANDLE events[] = {connected_.hEvent, stop_};
    opened_ = ::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0;
    DWORD done = 0;
    if (opened_) {
      OVERLAPPED write{};
      write.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
      if (::WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &write) ||
          ::GetLastError() == ERROR_IO_PENDING) {
        ::GetOverlappedResult(pipe_, &write, &done, TRUE);
      }
      ::CloseHandle(write.hEvent);
      ::FlushFileBuffers(pipe_);  // until the reader has them all
    } else {
      ::CancelIoEx(pipe_, &connected_);
      ::GetOverlappedResult(pipe_, &connected_, &done, TRUE);
    }
    // Closed, not disconnected: the reader keeps what it has not read yet,
    // then finds the end.
    ::CloseHandle(pipe_);
  }

  std::string name_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  OVERLAPPED connected_{};
  HANDLE stop_ = nullptr;
  bool opened_ = false;
  std::thread server_;
};

// A named pipe that takes what programs write into it, through a few
// connections; it never blocks.
class ListeningPipe {
 public:
  ListeningPipe() : name_(NewPipeName()) {
    for (HANDLE& instance : instances_) {
      instance = ::CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_INBOUND,
                                    PIPE_TYPE_BYTE | PIPE_NOWAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                    PIPE_UNLIMITED_INSTANCES, 0,
                                    restart::testing::kPipedInputBytes, 0, nullptr);
      EXPECT_NE(instance, INVALID_HANDLE_VALUE) << ::GetLastError();
    }
  }
  ListeningPipe(const ListeningPipe&) = delete;
  ListeningPipe& operator=(const ListeningPipe&) = delete;
  ~ListeningPipe() {
    for (HANDLE instance : instances_) ::CloseHandle(instance);
  }

  const std::string& Name() const { return name_; }

  // The bytes written into the pipe so far, through any connection.
  std::string Received() {
    std::string received;
    for (HANDLE instance : instances_) {
      char buffer[256];
      DWORD got = 0;
      while (::ReadFile(instance, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        received.append(buffer, got);
      }
    }
    return received;
  }

 private:
  std::string name_;
  HANDLE instances_[4] = {};  // a look at the target may open it more than once
};
#endif

// A run of the tool and all that it must give.
struct ExpectedRun {
  std::vector<std::string> arguments;
  int status;
  std::string out;
  std::string err;
};

class ToolTest : public restart::testing::TempFolderTest {
 protected:
  // Runs the tool in the test's folder, standard input from `input` (a file
  // there), piped_input_ or the null device, standard output to `device`
  // (such as /dev/full, then neither read nor removed) or a file, standard
  // error to `err_device` (then not read) or a file.
  ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input = "",
                  const std::string& device = "", const std::string& err_device = "") {
    restart::testing::ProgramStreams streams;
    if (!input.empty()) streams.input = Name(input);
    streams.piped_input = piped_input_;
    streams.output = device.empty() ? Name(".out") : device;
    streams.error = err_device.empty() ? Name(".err") : err_device;
    const restart::testing::ProgramExit exit =
        restart::testing::RunProgram(ToolPath(), arguments, Utf8(folder_), streams);
    EXPECT_EQ(exit.failure, "");
    ToolRun run;
    run.status = exit.status;
    if (device.empty()) run.out = ReadText(Path(".out"));
    if (err_device.empty()) run.err = ReadText(Path(".err"));
    std::error_code ignored;
    if (device.empty()) fs::remove(Path(".out"), ignored);
    if (err_device.empty()) fs::remove(Path(".err"), ignored);
    return run;
  }

  void ExpectRuns(const std::vector<ExpectedRun>& runs) {
    for (const ExpectedRun& expected : runs) {
      SCOPED_TRACE(::testing::PrintToString(expected.arguments));
      const ToolRun run = RunTool(expected.arguments);
      EXPECT_EQ(run.status, expected.status);
      EXPECT_EQ(run.out, expected.out);
      EXPECT_EQ(run.err, expected.err);
    }
  }

  // The tool that the build made beside these tests.
  static std::string ToolPath() {
#ifdef _WIN32
    // The build's path is that of the system the build ran on.
    return restart::testing::BesideThisProgram(RESTART_TOOL_FROM_TESTS);
#else
    return RESTART_TOOL_PATH;
#endif
  }

  void Write(const std::string& name, const Bytes& bytes) { WriteBytes(Path(name), bytes); }
  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  Bytes Read(const std::string& name) { return ReadBytes(Path(name)); }

  // Makes the symbolic link `link` to `target` (a name in the test's folder).
  // Empty when made; else why not, for GTEST_SKIP: Windows makes one only
  // for a user with the right to, and wine makes none. Elsewhere a failure.
  std::string MakeSymlink(const std::string& target, const std::string& link) {
    std::error_code error;
    fs::create_symlink(FromUtf8(target), Path(link), error);
    if (!error) return {};
    const std::string why_not = "no symbolic link can be made here (" + error.message() +
                                "), so the case of one is not run";
#ifndef _WIN32
    ADD_FAILURE() << why_not;
#endif
    return why_not;
  }

  // Standard input for RunTool through a pipe instead of `input`, when set.
  std::optional<std::string> piped_input_;

  // Compares with data/<golden>; RESTART_UPDATE_GOLDEN=1 rewrites it instead.
  void ExpectGolden(const std::string& text, const std::string& golden) {
    const fs::path path = GoldenPath(golden);
    if (std::getenv("RESTART_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(text, ReadText(path)) << "golden file " << path;
  }

  static fs::path GoldenPath(const std::string& golden) {
    return fs::path(RESTART_CLI_TEST_DATA) / golden;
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
  PutBits(expected, 0, 0x3FB999999999999A);
  PutBits(expected, 18, 0x8000000000000000);
  PutBits(expected, 360, 0x7FF4000000000001);
  EXPECT_EQ(Read("run.rst"), expected);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"run.rst"})) << "no temporary left";

  // With --output the source stays as it was.
  EXPECT_EQ(RunTool({"set", "run.rst", "soilw1=1", "--output", "new.rst"}).status, 0);
  EXPECT_EQ(Read("run.rst"), expected);
  PutBits(expected, 0, 0x3FF0000000000000);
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
  if (const std::string no_link = MakeSymlink("real.csv", "link.csv"); !no_link.empty()) {
    // The file itself, then, keeping what Windows has of a mode.
    const fs::perms shown = fs::status(Path("real.csv")).permissions();
    ASSERT_EQ(RunTool({"export", "run.rst", "--output", "real.csv"}).status, 0);
    EXPECT_EQ(ReadText(Path("real.csv")), RunTool({"export", "run.rst"}).out);
    EXPECT_EQ(fs::status(Path("real.csv")).permissions(), shown);
    EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"real.csv", "run.rst"}));
    GTEST_SKIP() << no_link;
  }
  const ToolRun run = RunTool({"export", "run.rst", "--output", "link.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(Path("link.csv")));
  EXPECT_EQ(ReadText(Path("real.csv")), RunTool({"export", "run.rst"}).out);
  EXPECT_EQ(fs::status(Path("real.csv")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"link.csv", "real.csv", "run.rst"}));

  // A link to a file not made yet stays a link, as with restart files.
  ASSERT_EQ(MakeSymlink("made.csv", "new.csv"), "");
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
  // Read-only and no restart file: what it holds is said first, as before
  // the write was tried.
  Write("readonly_short.rst", Bytes(record.begin(), record.end() - kRecordSize));
  fs::permissions(Path("readonly_short.rst"), fs::perms::owner_read);
  WriteText("readonly_notes.txt", "not a CSV\n");
  fs::permissions(Path("readonly_notes.txt"), fs::perms::owner_read);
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
  WriteText("nulbyte.csv", csv_with("snoww,2.5\n", std::string("sno\0ww,2.5\n", 11)));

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
      {{"set", "run.rst", "soilw1=1", "--output", "readonly_short.rst"},
       "readonly_short.rst: holds 360 values; only a file of exactly 361 values is replaced\n",
       "readonly_short.rst"},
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
      {{"export", "run.rst", "--output", "readonly_notes.txt"},
       "readonly_notes.txt: not a CSV of this tool (header name,value), so not replaced; "
       "--force replaces it\n",
       "readonly_notes.txt"},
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
      {{"import", "nulbyte.csv", "--output", "run.rst"},
       "nulbyte.csv:12: unknown name \"sno\\x00ww\" (did you mean snoww?)\n", "run.rst"},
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
#ifdef _WIN32
  // Windows has no full device; wine opens the Linux one by its path, and
  // the write fails there as on a full disk, with the Windows error.
  if (!std::ofstream("/dev/full")) GTEST_SKIP() << "no device that is always full here";
#endif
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
  EXPECT_EQ(version.out,
            "restart-tool " RESTART_VERSION
            "\nLicense GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>\n");
}

// A small ensemble: a missing and a short file in the middle, and a path
// that csv must quote and json escape.
TEST_F(ToolTest, TableGoldenOutputPerFormat) {
  Write("site1.rst", TrickyFile());
  Write("short.rst", FileOfValues({1, 2, 3}));
  std::vector<double> halves;
  for (int k = 0; k < 12; ++k) halves.push_back(k * 0.5);
  // Windows takes no quote in a file name: there the path is one with a
  // comma only, and the golden files have their path in its spelling.
#ifdef _WIN32
  const std::string site2 = "site 2,b.rst";
#else
  const std::string site2 = "site 2,\"b\".rst";
#endif
  Write(site2, FileOfValues(halves));
  // Out of order and overlapping: the columns still come in file order, once.
  const std::vector<std::string> table = {
      "table", "site1.rst", "missing.rst", "short.rst", site2,
      "--names", "snoww,soilw1?,soilw[12],canopyw", "--partial"};
  struct Case {
    const char* format;
    const char* golden;
    std::string spelled;          // the golden file's path, as the format writes it
    std::string spelled_windows;  // the Windows path so written
  };
  const Case cases[] = {
      {"csv", "table.csv", "\"site 2,\"\"b\"\".rst\"", "\"site 2,b.rst\""},
      {"tsv", "table.tsv", "site 2,\"b\".rst", "site 2,b.rst"},
      {"json", "table.json", "\"site 2,\\\"b\\\".rst\"", "\"site 2,b.rst\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::string> arguments = table;
    arguments.insert(arguments.end(), {"--format", c.format});
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "restart-tool: missing.rst: File not found\n"
              "restart-tool: short.rst: holds only 3 values, so no soilw10 (row 10)\n");
#ifdef _WIN32
    std::string expected = ReadText(GoldenPath(c.golden));
    const std::size_t at = expected.find(c.spelled);
    ASSERT_NE(at, std::string::npos) << c.spelled;
    EXPECT_EQ(run.out, expected.replace(at, c.spelled.size(), c.spelled_windows));
#else
    EXPECT_NE(ReadText(GoldenPath(c.golden)).find(c.spelled), std::string::npos) << c.spelled;
    ExpectGolden(run.out, c.golden);
#endif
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
  Write("tab\tname.rst", record);  // fails on Windows, which takes no tab in a name
  WriteText("list.txt", "b.rst\r\n\nmissing.rst\na.rst");  // CRLF, a blank line, no last line end
  WriteText("empty.txt", "");
  // A line with a NUL names no file (the system would take the part before
  // it); a line longer than any path is none either. The lines after them
  // still count. (Not "nul.txt": Windows takes that for its null device.)
  WriteText("nulbyte.txt", std::string("b.rst\na\0.rst\na.rst\n", 19));
  WriteText("long.txt", "b.rst\n" + std::string(200'000, 'p') + "\r\na.rst\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
    std::string input = "";
  };
  const std::string see = "; see restart-tool table --help\n";
  const Case cases[] = {
      {{"table", "--files-from", "nulbyte.txt", "--names", "soilw1"}, 1,
       "file,soilw1\nb.rst,1\na.rst,0\n", "restart-tool: nulbyte.txt:2: a NUL byte in the path\n"},
      {{"table", "--files-from", "nulbyte.txt", "--names", "soilw1", "--format", "tsv"}, 1,
       "file\tsoilw1\nb.rst\t1\na.rst\t0\n", "restart-tool: nulbyte.txt:2: a NUL byte in the path\n"},
      {{"table", "--files-from", "long.txt", "--names", "soilw1"}, 1,
       "file,soilw1\nb.rst,1\na.rst,0\n",
       "restart-tool: long.txt:2: longer than 128 KiB, so no path\n"},
      {{"table", "a.rst", "--files-from", "list.txt", "--names", "soilw1"}, 1,
       "file,soilw1\na.rst,0\nb.rst,1\na.rst,0\n", "restart-tool: missing.rst: File not found\n"},
      {{"table", "--files-from", "-", "--names", "soilw1"}, 1, "file,soilw1\nb.rst,1\na.rst,0\n",
       "restart-tool: missing.rst: File not found\n", "list.txt"},
      // Options between the files take one value each.
      {{"table", "a.rst", "--names", "soilw2", "b.rst", "--names", "soilw1"}, 0,
       "file,soilw1,soilw2\na.rst,0,0.25\nb.rst,1,0.25\n", ""},
      {{"table", "fragment.rst", "--names", "dz_zoneCAPIL_unsat", "--partial"}, 0,
       "file,dz_zoneCAPIL_unsat\nfragment.rst,90\n",
       "restart-tool: fragment.rst: a trailing fragment of 1 byte ignored\n"},
      // Without --partial only a complete record is a row.
      {{"table", "fragment.rst", "a.rst", "--names", "soilw1"}, 1, "file,soilw1\na.rst,0\n",
       "restart-tool: fragment.rst: holds 361 values and a trailing fragment of 1 byte; expected "
       "exactly 361\n"},
      {{"table", "--files-from", "empty.txt"}, 0, "file", ""},  // the header alone
      {{"table", "--files-from", "empty.txt", "--format", "json"}, 0, "[]\n", ""},
      {{"table", "tab\tname.rst", "a.rst", "--names", "soilw1", "--format", "tsv"}, 1,
       "file\tsoilw1\na.rst\t0\n",
       "restart-tool: tab\\x09name.rst: a tab or line break in the path, which tsv cannot hold\n"},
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
  // The list from a pipe, as another program hands it over.
  piped_input_ = "b.rst\na.rst\n";
  const ToolRun piped = RunTool({"table", "--files-from", "-", "--names", "soilw1"});
  piped_input_.reset();
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "file,soilw1\nb.rst,1\na.rst,0\n");
}

// JSON escapes a control character, and shows each byte that is no UTF-8
// as a lone surrogate \udcNN (as Python's os.fsdecode does): paths that
// differ in such bytes, or hold U+FFFD itself, never print alike.
TEST_F(ToolTest, TableJsonOfNamesBeyondText) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows takes no tab in a file name, and its command line holds no byte "
                  "that is not UTF-8";
#else
  const Bytes record = RecordFile();
  const std::vector<std::string> names = {"tab\tname.rst", "caf\xC3\xA9\xFF.rst",
                                          "caf\xC3\xA9\xFE.rst", "caf\xC3\xA9\xEF\xBF\xBD.rst"};
  for (const std::string& name : names) Write(name, record);
  std::vector<std::string> arguments = {"table", "--names", "soilw1", "--format", "json"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  const ToolRun run = RunTool(arguments);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "[\n  {\"file\": \"tab\\u0009name.rst\", \"soilw1\": 0},\n"
            "  {\"file\": \"caf\xC3\xA9\\udcFF.rst\", \"soilw1\": 0},\n"
            "  {\"file\": \"caf\xC3\xA9\\udcFE.rst\", \"soilw1\": 0},\n"
            "  {\"file\": \"caf\xC3\xA9\xEF\xBF\xBD.rst\", \"soilw1\": 0}\n]\n");
  EXPECT_EQ(run.err, "");
#endif
}

// A path with a line end in it would forge a line of output; text output
// shows control characters in paths as \xNN, as messages do.
TEST_F(ToolTest, TextOutputShowsControlCharactersInPathsEscaped) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows takes no control character in a file name";
#else
  const std::string forged = "x.rst\nrun1.rst: soilw3 (row 3) is nan";
  Bytes record = RecordFile();
  Write(forged, record);
  Write("base.rst", record);
  PutBits(record, 0, 0x7FF8000000000000);  // soilw1 is nan
  Write("\x1B[2Jnan.rst", record);
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  const Case cases[] = {
      {{"check", forged, "\x1B[2Jnan.rst"},
       "\\x1B[2Jnan.rst: soilw1 (row 1) is nan\n"},
      {{"diff", "base.rst", forged, "base.rst"},
       "x.rst\\x0Arun1.rst: soilw3 (row 3) is nan: 0 of 361 values differ\n"
       "base.rst: 0 of 361 values differ\n"},
      // A series: each step's rows start with its two paths.
      {{"drift", "base.rst", forged, "base.rst", "--format", "tsv", "--max-rel", "1"}, ""},
      {{"drift", "base.rst", forged, "base.rst", "--max-rel", "1"}, ""},
      // The first member holding an extreme is named in its row.
      {{"stats", forged, "base.rst", "--names", "soilw1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
    if (!c.out.empty()) {
      EXPECT_EQ(run.out, c.out);
    } else {
      EXPECT_NE(run.out.find("x.rst\\x0Arun1.rst"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("x.rst\nrun1.rst"), std::string::npos) << run.out;
    }
  }
#endif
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
  ExpectRuns({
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
  });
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
  // table refuses it by its size; asked for what is there, reads the start.
  const ToolRun refused = RunTool({"table", "huge.rst", "--names", "soilw1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "restart-tool: huge.rst: holds 134217728 values; expected exactly 361\n");
  const ToolRun table = RunTool({"table", "huge.rst", "--names", "soilw1", "--partial"});
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out, "file,soilw1\nhuge.rst,0\n");
  // check tells it by its length alone, unread.
  const ToolRun check = RunTool({"check", "huge.rst"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "huge.rst: 134217728 values, 134217367 more than 361\n");
}

// A restart file is a regular file: a device (no end, and opening one can
// act) and a FIFO or pipe (no size to go by, and its data is another
// program's) are refused, in the words of a folder, by every command that
// reads one, before it is opened where the system can tell (POSIX: the data
// waiting in a FIFO stays there). The CSV of import and the list of
// --files-from are streams to read (see below), but never a device.
TEST_F(ToolTest, DevicesAndFifosAreNoRestartFiles) {
  Write("run.rst", RecordFile());
  WriteText("good.csv", RunTool({"export", "run.rst"}).out);
  struct Case {
    std::vector<std::string> arguments;  // "X" stands for the device or FIFO
    int status;
    std::string out;
    bool stream_input;  // read as a stream: only the device is refused
  };
  const Case cases[] = {
      {{"show", "X"}, 2, "", false},
      {{"show", "X", "--format", "csv"}, 2, "", false},
      {{"get", "X", "soilw1"}, 2, "", false},
      {{"set", "X", "soilw1=1"}, 2, "", false},
      {{"set", "run.rst", "soilw1=1", "--output", "X"}, 2, "", false},
      {{"diff", "X", "run.rst"}, 2, "", false},
      {{"diff", "run.rst", "X"}, 2, "", false},
      {{"diff", "run.rst", "run.rst", "X"}, 2, "run.rst: 0 of 361 values differ\n", false},
      {{"export", "X"}, 2, "", false},
      {{"table", "X", "--names", "soilw1"}, 1, "file,soilw1\n", false},
      {{"import", "X", "--output", "new.rst"}, 2, "", true},
      {{"table", "--files-from", "X", "--names", "soilw1"}, 2, "", true},
  };
  const auto run_with = [&](const Case& c, const std::string& x) {
    std::vector<std::string> arguments = c.arguments;
    std::replace(arguments.begin(), arguments.end(), std::string("X"), x);
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "restart-tool: " + x + ": Access denied\n");
    EXPECT_FALSE(fs::exists(Path("new.rst")));
  };
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/zero";
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    {
      SCOPED_TRACE("device");
      run_with(c, device);
    }
    if (c.stream_input) continue;
    SCOPED_TRACE("fifo");
#ifdef _WIN32
    // Windows tells a pipe only once it is open, and then reads nothing.
    ServingPipe pipe(std::string(kRecordFileSize, '\0'));
    run_with(c, pipe.Name());
#else
    restart::testing::FifoWithTheirData fifo(Name("fifo"));
    ASSERT_TRUE(fifo.Made());
    run_with(c, "fifo");
    EXPECT_EQ(fifo.Left(), "theirs");
#endif
  }
}

// Where reading a stream is the job (the CSV of import, the list of
// --files-from) a FIFO or pipe is read to its end, however late its writer
// comes: a FIFO read at once would read as empty and leave its writer
// waiting for a reader forever.
TEST_F(ToolTest, ListsAndCsvsAreReadFromAFifoToTheirEnd) {
  const Bytes record = RecordFile();
  Write("a.rst", record);
  Bytes other = record;
  PutBits(other, 0, 0x3FF0000000000000);  // soilw1 = 1
  Write("b.rst", other);
  const std::string csv = RunTool({"export", "b.rst"}).out;
  struct Case {
    std::vector<std::string> arguments;  // "X" stands for the FIFO
    std::string written;
    std::string out;
  };
  const Case cases[] = {
      {{"table", "--files-from", "X", "--names", "soilw1"}, "b.rst\na.rst\n",
       "file,soilw1\nb.rst,1\na.rst,0\n"},
      {{"table", "a.rst", "--files-from", "X", "--names", "soilw1"}, "b.rst",
       "file,soilw1\na.rst,0\nb.rst,1\n"},
      {{"import", "X", "--output", "new.rst"}, csv, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = c.arguments;
#ifdef _WIN32
    ServingPipe pipe(c.written);
    std::replace(arguments.begin(), arguments.end(), std::string("X"), pipe.Name());
    const ToolRun run = RunTool(arguments);
    EXPECT_TRUE(pipe.Finish());
#else
    ASSERT_EQ(mkfifo(Name("fifo").c_str(), 0644), 0);
    std::replace(arguments.begin(), arguments.end(), std::string("X"), std::string("fifo"));
    restart::testing::FifoWriter writer(Name("fifo"), c.written);
    const ToolRun run = RunTool(arguments);
    EXPECT_TRUE(writer.Finish()) << "the tool never read the FIFO to its end";
    fs::remove(Path("fifo"));
#endif
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(Read("new.rst"), other);
}

// A FIFO as the target is refused before anything reads it: the data
// waiting in it is another program's.
TEST_F(ToolTest, AFifoTargetIsRefusedUnread) {
  Write("run.rst", RecordFile());
  WriteText("good.csv", RunTool({"export", "run.rst"}).out);
  const std::vector<std::string> commands[] = {
      {"export", "run.rst", "--output", "fifo"},
      {"import", "good.csv", "--output", "fifo"},
      {"set", "run.rst", "soilw1=1", "--output", "fifo"},
  };
#ifdef _WIN32
  // Windows tells a pipe only once it is open (see OpenNativeForWholeRead),
  // so the tool may open it: but nothing goes into it.
  for (std::vector<std::string> arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    ListeningPipe pipe;
    arguments.back() = pipe.Name();
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: " + pipe.Name() + ": Access denied\n");
    EXPECT_EQ(pipe.Received(), "");
  }
#else
  restart::testing::FifoWithTheirData fifo(Name("fifo"));
  ASSERT_TRUE(fifo.Made());
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: fifo: Access denied\n");
  }
  EXPECT_EQ(fifo.Left(), "theirs");
#endif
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

  // One file under two names (given twice, a link, a hard link) is set
  // once: a second --add would add twice.
  std::error_code no_links;
  fs::create_directory(Path("dup"));
  Write("dup/run42.rst", record);
  fs::create_symlink("run42.rst", Path("dup/current.rst"), no_links);
  fs::create_hard_link(Path("dup/run42.rst"), Path("dup/again.rst"), no_links);
  run = RunTool({"set", "a.rst", "a.rst", "--assign", "soilw1=0.5", "--assign", "snoww=1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "restart-tool: a.rst: same file as a.rst; skipped\n");
  std::vector<std::string> twice = {"set", "--add", "soilw2=1", "dup/run42.rst"};
  std::string skipped;
  for (const char* other : {"dup/current.rst", "dup/again.rst"}) {
    if (!fs::exists(Path(other))) continue;  // no links here
    twice.push_back(other);
    skipped += "restart-tool: " + std::string(other) + ": same file as dup/run42.rst; skipped\n";
  }
  run = RunTool(twice);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, skipped);
  Bytes added = record;
  PutBits(added, 1, 0x3FF4000000000000);  // soilw2: 0.25 + 1, once
  EXPECT_EQ(Read("dup/run42.rst"), added);
  fs::remove_all(Path("dup"));

  // With --assign every other argument is a file, even one that looks like
  // an assignment.
  fs::permissions(Path("ro.rst"), fs::perms::owner_write, fs::perm_options::add);  // for Windows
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
// it for each failure they report; in a file (every other test) there is
// none.
TEST_F(ToolTest, AProgressLineOnATerminalOnly) {
#ifdef _WIN32
  // A console is the Windows terminal, but one whose screen a test reads
  // back needs a display (wine here has none: its screen buffer answers no
  // call), and making one would take the test's own console away.
  GTEST_SKIP() << "no console whose screen can be read back here";
#else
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
  // The failure as it happens, over a cleared line that is drawn again
  // after it.
  const std::size_t failure =
      shown.find(cleared + "restart-tool: missing.rst: File not found\r\n\rrestart-tool: table ");
  EXPECT_NE(failure, std::string::npos) << shown;
  EXPECT_LT(failure, shown.find(last)) << shown;
  EXPECT_TRUE(shown.ends_with("\r" + last + cleared)) << shown;
#endif
}

// A field quoted in a message is cut: a 1 MB name in a CSV must not come
// back whole on stderr.
TEST_F(ToolTest, LongFieldsInMessagesAreCut) {
  Write("run.rst", RecordFile());
  const std::string huge(1 << 20, 'x');
#ifdef _WIN32
  constexpr std::size_t kLong = 10000;  // a command line holds at most 32767 characters
#else
  constexpr std::size_t kLong = 100000;
#endif
  std::string csv = RunTool({"export", "run.rst"}).out;
  WriteText("huge.csv", csv.replace(csv.find("snoww"), 5, huge));
  const std::vector<std::string> commands[] = {
      {"import", "huge.csv", "--output", "new.rst"},
      {"get", "run.rst", std::string(kLong, 'y')},
      {"set", "run.rst", "soilw1=" + std::string(kLong, '1') + "x"},
      {"table", "run.rst", "--names", std::string(kLong, 'z') + "*"},
      {"show", "folder/" + std::string(kLong, 'p') + ".rst"},
      {"show", "run.rst", "--format", std::string(kLong, 'f')},
      {"show", "run.rst", std::string(kLong, 'e')},
      {"import", std::string(kLong, 'c') + ".csv", "--output", "new.rst"},
      {"export", "run.rst", "--output", "folder/" + std::string(kLong, 'q') + ".csv"},
      // CLI11's own words repeat the value whole.
      {"show", "run.rst", "--bits=" + std::string(kLong, 'b')},
      {"diff", "run.rst", "run.rst", "--verbose=" + std::string(kLong, 'v')},
      {"--version=" + std::string(kLong, 'n')},
  };
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(arguments.back().substr(0, 20));
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_LT(run.err.size(), 200u) << run.err;
    EXPECT_NE(run.err.find("..."), std::string::npos) << run.err;
  }
}

// A failure is reported as it happens, not when the command ends: here
// while the list of files is still being written.
TEST_F(ToolTest, FailuresAreReportedAsTheyHappen) {
#ifdef _WIN32
  GTEST_SKIP() << "the FIFO that holds the list open is a POSIX one";
#else
  Write("a.rst", RecordFile());
  ASSERT_EQ(mkfifo(Name("list").c_str(), 0644), 0);
  ToolRun run;
  std::thread tool([&] {
    run = RunTool({"table", "--files-from", "list", "--names", "soilw1"}, "", "", Name("seen.err"));
  });
  const int list = restart::testing::OpenFifoForWriting(Name("list"), std::chrono::minutes(1));
  EXPECT_GE(list, 0);
  bool seen = false;
  if (list >= 0) {
    EXPECT_EQ(write(list, "missing.rst\n", 12), 12);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      seen = ReadText(Path("seen.err")) == "restart-tool: missing.rst: File not found\n";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(write(list, "a.rst\n", 6), 6);
    close(list);
  }
  tool.join();
  EXPECT_TRUE(seen) << "not reported while the list was open";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "file,soilw1\na.rst,0\n");
  EXPECT_EQ(ReadText(Path("seen.err")), "restart-tool: missing.rst: File not found\n");
#endif
}

// Where the core's words are a bare code, the tool adds the system's
// reason (the window shows the code alone).
TEST_F(ToolTest, BareCodesComeWithTheSystemsReason) {
#ifdef _WIN32
  GTEST_SKIP() << "no link loop and no socket in a folder here";
#else
  ASSERT_EQ(MakeSymlink("loop", "loop"), "");
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = Name("socket");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ExpectRuns({
      {{"show", "loop"}, 2, "", "restart-tool: loop: Unknown Run-Time error : 1921 (link loop)\n"},
      {{"table", "--files-from", "loop"}, 2, "",
       "restart-tool: loop: Unknown Run-Time error : 1921 (link loop)\n"},
      // A socket is a stream to read for import, but one that cannot be opened.
      {{"import", "socket", "--output", "new.rst"}, 2, "",
       "restart-tool: socket: Unknown Run-Time error : 152 (no such device)\n"},
  });
  close(listening);
#endif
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
  const std::string no_link = MakeSymlink("run1.rst", "link.rst");
  fs::create_hard_link(Path("run1.rst"), Path("hard.rst"));
  std::vector<std::string> targets = {"run1.rst", "hard.rst"};
  if (no_link.empty()) targets.push_back("link.rst");
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    const ToolRun run = RunTool({"export", "run1.rst", "--output", target, "--force"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: --output: " + target +
                           " is the restart file being exported; see restart-tool export --help\n");
    EXPECT_EQ(Read("run1.rst"), record);
  }
  if (!no_link.empty()) GTEST_SKIP() << no_link;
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

// What a user types reaches the tool whole, however the system hands it
// over (Windows: as one command line that the tool splits again), and the
// names come back in UTF-8: spaces, quotes, backslashes, an empty argument,
// names beyond ASCII; with each exit status.
TEST_F(ToolTest, ArgumentsReachTheToolWhole) {
  const std::string soil = "my runs/\xE5\x9C\x9F\xE5\xA3\xA4 1.rst";  // 土壤 1.rst
  const std::string greek = "\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xB4.rst";   // αβγ δ.rst
  fs::create_directory(Path("my runs"));
  Write(soil, RecordFile());
  Bytes changed = RecordFile();
  PutBits(changed, 1, 0x3FF0000000000000);  // soilw2: 0.25 -> 1
  Write(greek, changed);
  const std::string unknown = "restart-tool: unknown name ";
  ExpectRuns({
      {{"table", soil, greek, "--names", "soilw2", "--format", "json"}, 0,
       "[\n  {\"file\": \"" + soil + "\", \"soilw2\": 0.25},\n  {\"file\": \"" + greek +
           "\", \"soilw2\": 1}\n]\n",
       ""},
      {{"diff", soil, greek}, 1,
       "row  name    a     b  b-a\n  2  soilw2  0.25  1  0.75\n1 of 361 values differ\n", ""},
      {{"get", soil, "say \"hi\" \\"}, 2, "", unknown + "\"say \"hi\" \\\"\n"},
      {{"get", soil, "C:\\my runs\\"}, 2, "", unknown + "\"C:\\my runs\\\"\n"},
      {{"get", soil, ""}, 2, "", unknown + "\"\"\n"},
      {{"show", "my runs/missing 2.rst"}, 2, "", "restart-tool: my runs/missing 2.rst: File not found\n"},
  });
}

}  // namespace
}  // namespace restart::cli
