// Internal: a descriptor that closes itself, so that no early return of the
// POSIX layer leaks one.
#pragma once

#include <utility>

#include "restart/files/sys/posix/robust.h"

namespace restart::detail {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const noexcept { return fd_; }
  bool Valid() const noexcept { return fd_ >= 0; }

  // Hands the descriptor over; this one then holds none.
  int Release() noexcept { return std::exchange(fd_, -1); }

  // Closes the descriptor held, if any (a close error is of no use here),
  // and holds `fd` instead.
  void Reset(int fd = -1) noexcept {
    if (fd_ >= 0) (void)CloseOnce(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace restart::detail
