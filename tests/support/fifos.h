// POSIX tests with FIFOs: one that holds another program's data, and a
// writer that comes to a FIFO as `producer > fifo` does.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <string>
#include <thread>

namespace restart::testing {

// A new FIFO at `path` with "theirs" waiting in it, as another program left
// it: no writer, a reader of its own. Left() takes what is still there.
class FifoWithTheirData {
 public:
  explicit FifoWithTheirData(const std::string& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0644) != 0) return;
    reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (writer >= 0 && ::write(writer, kData, sizeof kData - 1) == sizeof kData - 1) made_ = true;
    if (writer >= 0) ::close(writer);
  }
  FifoWithTheirData(const FifoWithTheirData&) = delete;
  FifoWithTheirData& operator=(const FifoWithTheirData&) = delete;
  ~FifoWithTheirData() {
    if (reader_ >= 0) ::close(reader_);
    ::unlink(path_.c_str());
  }

  // False when the FIFO could not be made and filled.
  bool Made() const { return made_; }

  // The bytes still waiting: "theirs" when nobody read them.
  std::string Left() {
    char left[64] = {};
    const ssize_t got = reader_ >= 0 ? ::read(reader_, left, sizeof left) : -1;
    return got > 0 ? std::string(left, static_cast<std::size_t>(got)) : std::string();
  }

  static constexpr char kData[] = "theirs";

 private:
  std::string path_;
  int reader_ = -1;
  bool made_ = false;
};

// Opens the FIFO `path` for writing once a reader has it open, as a
// producer's `> fifo` does, but never for longer than `patience` (nor once
// `*stop` is set): -1 then. The descriptor blocks on writes.
inline int OpenFifoForWriting(const std::string& path, std::chrono::milliseconds patience,
                              const std::atomic<bool>* stop = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // Opening for writing without blocking fails (ENXIO) until a reader has
  // the FIFO open.
  while ((stop == nullptr || !*stop) && std::chrono::steady_clock::now() < deadline) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

// Hands bytes to a FIFO once a reader opens it, without ever blocking the
// test: a reader that never comes, or that goes early, leaves Finish()
// false.
class FifoWriter {
 public:
  // Starts writing `bytes` into the FIFO `path` (made beforehand). A reader
  // that goes early must fail the write, not end the test: SIGPIPE is
  // ignored from here on.
  FifoWriter(std::string path, std::string bytes)
      : ignored_(std::signal(SIGPIPE, SIG_IGN)),
        thread_([this, path = std::move(path), bytes = std::move(bytes)] { Write(path, bytes); }) {}
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;
  ~FifoWriter() { Finish(); }

  // Stops waiting for a reader; true when one came and took every byte.
  bool Finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return written_;
  }

 private:
  void Write(const std::string& path, const std::string& bytes) {
    const int fd = OpenFifoForWriting(path, std::chrono::minutes(5), &stop_);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (put <= 0) break;  // the reader went (EPIPE)
      done += static_cast<std::size_t>(put);
    }
    ::close(fd);
    written_ = done == bytes.size();
  }

  void (*ignored_)(int);  // what SIGPIPE did before
  std::atomic<bool> stop_{false};
  bool written_ = false;
  std::thread thread_;
};

}  // namespace restart::testing
