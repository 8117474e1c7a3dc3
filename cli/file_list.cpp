/*
 * Reads a path list in chunks into one buffer and hands out one line per Next call. Fill moves the
 * unread bytes to the front and reads more after them. Next scans for a line end and widens its
 * scan through Fill. SkipLine drops the rest of a line that is too long. All three share the
 * unread range buffer_[start_, end_) and the line counter.
 */
#include "cli/file_list.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "cli/text_file.h"
#include "cli/tool_error.h"

namespace restart::cli {
namespace {

constexpr std::size_t kReadBytes = std::size_t{64} << 10;

}  // namespace

FileList::FileList(const std::string& path) : shown_(ShownSource(path)) {
  NamingFileFailure(shown_, [&] {
    if (path == kStandardStream) {
      stream_.emplace(TextStream::StandardInput());
    } else {
      stream_.emplace(path);
    }
  });
  // Next keeps at most kMaxKept unread bytes without a line end, so after Fill moves them to the
  // front there is still room for a read of nearly kReadBytes.
  buffer_.resize(kMaxListLineBytes + kReadBytes);
}

bool FileList::Fill() {
  if (at_end_) return false;
  // Keep the unread bytes, at the front.
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  const std::size_t room = std::min(kReadBytes, buffer_.size() - end_);
  const std::size_t got = NamingFileFailure(
      shown_, [&] { return stream_->Read(std::span<char>(buffer_.data() + end_, room)); });
  end_ += got;
  // A read of zero bytes marks the end for good, so later Fill calls return false without touching
  // the stream.
  at_end_ = got == 0;
  return got > 0;
}

std::string FileList::Where() const { return ShownField(shown_) + ":" + std::to_string(line_); }

void FileList::SkipLine() {
  while (true) {
    const void* line_end = std::memchr(buffer_.data() + start_, '\n', end_ - start_);
    if (line_end != nullptr) {
      start_ = static_cast<std::size_t>(static_cast<const char*>(line_end) - buffer_.data()) + 1;
      return;
    }
    start_ = end_;
    if (!Fill()) return;
  }
}

std::optional<ListedPath> FileList::Next() {
  while (true) {
    // Reads on until a line end comes, the list ends, or the line is too
    // long for a path (and its "\r"); `scanned` bytes of the line hold no
    // line end.
    constexpr std::size_t kMaxKept = kMaxListLineBytes + 1;
    const char* line_end = nullptr;
    std::size_t scanned = 0;
    while (true) {
      line_end = static_cast<const char*>(
          std::memchr(buffer_.data() + start_ + scanned, '\n', end_ - start_ - scanned));
      // Once more than kMaxKept bytes are unread with no line end, the line is too long whatever
      // follows, so reading stops.
      if (line_end != nullptr || end_ - start_ > kMaxKept) break;
      scanned = end_ - start_;
      if (!Fill()) break;
    }
    // Only an empty buffer at the end means no more lines; a last line without "\n" is still
    // given.
    if (line_end == nullptr && start_ == end_) return std::nullopt;
    ++line_;
    const auto too_long = [&] {
      return ListedPath{{}, Where() + ": longer than " + std::to_string(kMaxListLineBytes >> 10) +
                                " KiB, so no path"};
    };
    if (line_end == nullptr && end_ - start_ > kMaxKept) {
      SkipLine();
      return too_long();
    }
    const std::size_t stop =
        line_end != nullptr ? static_cast<std::size_t>(line_end - buffer_.data()) : end_;
    std::string_view line(buffer_.data() + start_, stop - start_);
    // Example: with the unread bytes "a\r\nb" and the line end at 2, the line "a\r" is trimmed to
    // "a" and start_ becomes 3.
    start_ = line_end != nullptr ? stop + 1 : stop;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Empty lines, and lines of only "\r", are skipped but still counted in line_, so later
    // messages name the right line.
    if (line.empty()) continue;
    if (line.size() > kMaxListLineBytes) return too_long();
    // The system would take the path only up to the NUL: another file.
    if (line.find('\0') != std::string_view::npos) {
      return ListedPath{{}, Where() + ": a NUL byte in the path"};
    }
    return ListedPath{std::string(line), {}};
  }
}

}  // namespace restart::cli
