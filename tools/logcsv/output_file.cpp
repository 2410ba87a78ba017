#include "tools/logcsv/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace logcsv {

namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_CLOEXEC;
constexpr mode_t kCreateMode = 0644;

// Emptying a large file in place frees its blocks and drops its cached pages
// on the spot (and waits for pages still being written out). A plain file of
// ours, with no other name, is instead unlinked while a descriptor keeps its
// contents alive, and a new file takes its name and mode; the writer closes
// the old descriptor later. Anything else (a link, another owner, another
// group) is emptied in place, so that what it points at or who owns it stays.
int ReplaceOwnFile(const std::string& path, BackgroundWriter& writer) {
  struct stat before{};
  if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_nlink != 1 ||
      before.st_uid != ::geteuid() || before.st_gid != ::getegid())
    return -1;
  const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (old < 0) return -1;
  struct stat held{};
  if (::fstat(old, &held) != 0 || held.st_ino != before.st_ino || held.st_dev != before.st_dev ||
      ::unlink(path.c_str()) != 0) {
    ::close(old);
    return -1;
  }
  writer.Release(old);
  const int fd = ::open(path.c_str(), kCreateFlags | O_EXCL, kCreateMode);
  if (fd >= 0) {
    struct stat made{};
    if (::fstat(fd, &made) == 0 && (made.st_mode & 07777) != (before.st_mode & 07777))
      ::fchmod(fd, before.st_mode & 07777);
  }
  return fd;
}

}  // namespace

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const std::string& path, BackgroundWriter* writer, unsigned lane) {
  Close();
  writer_ = writer;
  target_.lane = lane;
  target_.failed = false;
  target_.fd = writer ? ReplaceOwnFile(path, *writer) : -1;
  if (target_.fd < 0) target_.fd = ::open(path.c_str(), kCreateFlags | O_TRUNC, kCreateMode);
  return target_.fd >= 0;
}

void OutputFile::Write(const char* text, std::size_t size) {
  if (target_.fd < 0) return;
  while (size > 0) {
    if (!chunk_) {
      if (writer_) {
        chunk_ = writer_->TakeChunk();
      } else {
        own_.resize(BackgroundWriter::kChunk);
        chunk_ = own_.data();
      }
    }
    const std::size_t n = std::min(size, BackgroundWriter::kChunk - used_);
    std::memcpy(chunk_ + used_, text, n);
    used_ += n;
    text += n;
    size -= n;
    if (used_ == BackgroundWriter::kChunk) Flush();
  }
}

void OutputFile::WriteOwned(std::string text) {
  if (target_.fd < 0) return;
  if (!writer_) {
    Write(text);
    return;
  }
  Flush();
  writer_->Submit(target_, copy_ ? &copy_->target_ : nullptr, std::move(text));
}

void OutputFile::CopyTo(OutputFile& copy) {
  Flush();
  copy.Flush();
  copy_ = &copy;
}

void OutputFile::Flush() {
  if (!chunk_) return;
  if (writer_) {
    if (used_ > 0) writer_->Submit(target_, copy_ ? &copy_->target_ : nullptr, chunk_, used_);
    else writer_->ReturnChunk(chunk_);
  } else {
    for (OutputFile* file : {this, copy_})
      if (file && !file->target_.failed && !WriteWhole(file->target_.fd, chunk_, used_)) file->target_.failed = true;
  }
  chunk_ = nullptr;
  used_ = 0;
}

bool OutputFile::Close() {
  if (target_.fd < 0) return true;
  Flush();
  const bool written = writer_ ? writer_->Finish(target_) : !target_.failed;
  const bool closed = ::close(target_.fd) == 0;
  target_.fd = -1;
  copy_ = nullptr;
  return closed && written;
}

}  // namespace logcsv
