#include "tools/logcsv/file_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace logcsv {

FileText::~FileText() { Release(); }

void FileText::Release() {
  if (mapping_) ::munmap(mapping_, size_);
  mapping_ = nullptr;
  data_ = nullptr;
  size_ = 0;
}

bool FileText::Open(const std::string& path) {
  Release();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && st.st_size > 0) {
    void* mapping = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapping == MAP_FAILED) {
      ok = false;
    } else {
      mapping_ = mapping;
      data_ = static_cast<const char*>(mapping);
      size_ = static_cast<std::size_t>(st.st_size);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace logcsv

namespace logcsv {

namespace {
// Below the allocator's mmap threshold, so buffers come back from the heap
// instead of as fresh pages that must be faulted in on every run.
constexpr std::size_t kOutputBuffer = 60 * 1024;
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
  if (buffer_.size() + size > kOutputBuffer) Flush();
  buffer_.append(text, size);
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
