/*
 * Buffers text in memory and writes it to a POSIX file descriptor once 64 KiB have gathered, and
 * again at Close. A write failure is remembered rather than reported at once: later text is
 * discarded and Close returns false.
 */
#include "tools/logcsv/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace logcsv {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}  // namespace

bool OutputFile::Open(const std::string& path) {
  // Reopening first closes the previous file, flushing it, and then clears any earlier failure.
  Close();
  failed_ = false;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ >= 0) buffer_.reserve(kBufferSize);
  return fd_ >= 0;
}

void OutputFile::Write(std::string_view text) {
  if (fd_ < 0) return;
  buffer_.append(text);
  // A single large Write may exceed the buffer; it is flushed as a whole.
  if (buffer_.size() >= kBufferSize) Flush();
}

void OutputFile::Flush() {
  const char* at = buffer_.data();
  std::size_t left = buffer_.size();
  // Loops over partial writes and retries on EINTR. After any other failure, or when nothing is
  // written, failed_ stops this flush and every later one.
  while (left > 0 && !failed_) {
    const ssize_t n = ::write(fd_, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

bool OutputFile::Close() {
  if (fd_ < 0) return true;
  Flush();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return closed && !failed_;
}

}  // namespace logcsv
