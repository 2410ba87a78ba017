#include "tools/logcsv/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace logcsv {

bool ReadFileText(const std::string& path, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  bool ok = true;
  while (true) {
    if (done == out.size()) out.resize(out.size() + 65536);  // the file grew
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(done);
  return ok;
}

}  // namespace logcsv

namespace logcsv {

namespace {
constexpr std::size_t kOutputBuffer = 1 << 20;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(kOutputBuffer);
  return fd_ >= 0;
}

void OutputFile::Write(const std::string& text) { Write(text.data(), text.size()); }

void OutputFile::Write(const char* text, std::size_t size) {
  if (fd_ < 0) return;
  buffer_.append(text, size);
  if (buffer_.size() >= kOutputBuffer) Flush();
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size() && !failed_) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failed_ = true;
    else done += static_cast<std::size_t>(n);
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
