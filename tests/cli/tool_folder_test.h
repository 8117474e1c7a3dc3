// A fixture for tests that run the real restart-tool in a private folder:
// the run (status, standard output, standard error) and the folder's files
// as values or bytes.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"
#include "tests/support/file_test_support.h"
#include "tests/support/run_program.h"

namespace restart::cli {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

inline int Index(std::string_view name) { return RequireValueIndex(name); }

class ToolFolderTest : public restart::testing::TempFolderTest {
 protected:
  // The tool of this build, run in the test's folder.
  Outcome Tool(const std::vector<std::string>& arguments) {
#ifdef _WIN32
    const std::string tool = restart::testing::BesideThisProgram(RESTART_TOOL_FROM_TESTS);
#else
    const std::string tool = RESTART_TOOL_PATH;
#endif
    restart::testing::ProgramStreams streams;
    streams.output = Name(".out");
    streams.error = Name(".err");
    const restart::testing::ProgramExit exit =
        restart::testing::RunProgram(tool, arguments, restart::testing::Utf8(folder_), streams);
    EXPECT_EQ(exit.failure, "");
    Outcome run{exit.status, Slurp(".out"), Slurp(".err")};
    std::filesystem::remove(Path(".out"));
    std::filesystem::remove(Path(".err"));
    return run;
  }

  std::string Slurp(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void WriteText(const std::string& name, std::string_view text) {
    restart::testing::WriteBytes(Path(name), {text.begin(), text.end()});
  }

  void Write(const std::string& name, const std::vector<double>& values, std::size_t trailing = 0) {
    std::vector<unsigned char> bytes = restart::testing::FileOfValues(values);
    bytes.insert(bytes.end(), trailing, 0xAB);
    restart::testing::WriteBytes(Path(name), bytes);
  }
  std::vector<unsigned char> Bytes(const std::string& name) {
    return restart::testing::ReadBytes(Path(name));
  }
  std::vector<double> Values(const std::string& name) {
    const std::vector<unsigned char> bytes = Bytes(name);
    std::vector<double> values;
    for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
      values.push_back(DecodeValue(bytes.data() + at));
    }
    return values;
  }
};

// Sets an environment variable for the life of the object (and so for the
// programs a test starts meanwhile), then unsets it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
  }
  ~ScopedEnvironment() {
#ifdef _WIN32
    _putenv_s(name_, "");
#else
    unsetenv(name_);
#endif
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
};

}  // namespace restart::cli
