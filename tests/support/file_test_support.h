// Helpers for tests that touch real files: a private folder per test, and
// whole-file reads and writes that bypass the code under test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "restart/base/failures.h"
#include "restart/files/io_error.h"
#include "restart/files/restart_file.h"
#include "restart/record/record_layout.h"
#include "tests/support/file_bytes.h"

namespace restart::testing {

namespace fs = std::filesystem;

// A path as the UTF-8 text that the tool passes around.
inline std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline fs::path FromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

inline std::vector<unsigned char> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Read-only for everyone: the read-only attribute on Windows.
inline void MakeReadOnly(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// `count` bytes 0, 1, 2, ... (mod 256): every value differs from the next.
inline std::vector<unsigned char> CountingBytes(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i);
  return bytes;
}

// The names in `folder`, so that a test can see a stray file.
inline std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(Utf8(entry.path().filename()));
  }
  return names;
}

// The I/O code left by the last call; clears it, as CheckIo would.
inline std::uint16_t TakeIoCode() {
  const std::uint16_t code = IoResult();
  SetIoError(0);
  return code;
}

// The code that binding and opening `name` for reading leaves; the handle is
// closed again.
inline std::uint16_t OpenCode(const std::string& name) {
  RestartFile file;
  file.Bind(name);
  file.OpenForReading();
  const std::uint16_t code = TakeIoCode();
  file.Close();  // a handle that never opened is not open (103)
  EXPECT_EQ(TakeIoCode(), code == 0 ? 0 : 103);
  return code;
}

// The code of the failure that `action` raises; 0 when it raises none.
template <typename Action>
int RaisedIoCode(Action action) {
  try {
    action();
  } catch (const EInOutError& failure) {
    return failure.ErrorCode();
  }
  return 0;
}

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = fs::temp_directory_path() /
              ("restart-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(folder_);
    SetIoError(0);
  }
  void TearDown() override {
    SetIoError(0);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(folder_, ignored);
  }

  fs::path Path(const std::string& utf8_name) const { return folder_ / FromUtf8(utf8_name); }
  std::string Name(const std::string& utf8_name) const { return Utf8(Path(utf8_name)); }

  // A name of `units` UTF-16 code units in all: a folder of ASCII letters in
  // this test's folder (made here), then `unit`, one code unit, repeated.
  std::string PathOfUnits(std::size_t units, const char* unit) const {
    fs::create_directories(Path(std::string(100, 'd')));
    std::string name = Name(std::string(100, 'd') + "/");
    EXPECT_LT(name.size(), 160u);  // ASCII, so bytes are units here
    for (std::size_t k = name.size(); k < units; ++k) name += unit;
    return name;
  }

  fs::path folder_;
};

}  // namespace restart::testing
