#include "tools/logcsv/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace logcsv {

namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_CLOEXEC;
constexpr mode_t kCreateMode = 0644;
// Taps are given a file's text in pieces of about this size as it is written.
constexpr std::size_t kTapPiece = 64 * 1024;

// Emptying a large file in place frees its blocks and drops its cached pages
// on the spot (and waits for pages still being written out). A plain file of
// ours, with no other name, is instead unlinked while a descriptor keeps its
// contents alive, and a new file takes its name and mode; a writer closes
// the old descriptor later, on its thread (without one it is closed here:
// small files cost little to let go). Anything else (a link, another owner, another
// group) is emptied in place, so that what it points at or who owns it stays.
int ReplaceOwnFile(const std::string& path, BackgroundWriter* writer) {
  static const uid_t user = ::geteuid();
  static const gid_t group = ::getegid();
  struct stat before{};
  if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_nlink != 1 ||
      before.st_uid != user || before.st_gid != group)
    return -1;
  if (writer) {
    // The writer lets the old contents go: it gets a descriptor of the very
    // file that was looked at.
    const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (old < 0) return -1;
    struct stat held{};
    if (::fstat(old, &held) != 0 || held.st_ino != before.st_ino || held.st_dev != before.st_dev ||
        ::unlink(path.c_str()) != 0) {
      ::close(old);
      return -1;
    }
    writer->Release(old);
  } else if (::unlink(path.c_str()) != 0) {
    return -1;
  }
  const int fd = ::open(path.c_str(), kCreateFlags | O_EXCL, kCreateMode);
  if (fd >= 0) ::fchmod(fd, before.st_mode & 07777);
  return fd;
}

}  // namespace

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const std::string& path, BackgroundWriter* writer, unsigned lane) {
  Close();
  writer_ = writer;
  target_.lane = lane;
  target_.failed = false;
  target_.fd = ReplaceOwnFile(path, writer);
  if (target_.fd < 0) target_.fd = ::open(path.c_str(), kCreateFlags | O_TRUNC, kCreateMode);
  return target_.fd >= 0;
}

void OutputFile::Write(const char* text, std::size_t size) {
  if (target_.fd < 0) return;
  if (!writer_) {
    own_.append(text, size);
    if (own_.size() >= BackgroundWriter::kChunk) Flush();
    else if (own_.size() - tapped_ >= kTapPiece) TapBuffered(own_.data(), own_.size());
    return;
  }
  while (size > 0) {
    if (!chunk_) chunk_ = writer_->TakeChunk();
    const std::size_t n = std::min(size, BackgroundWriter::kChunk - used_);
    std::memcpy(chunk_ + used_, text, n);
    used_ += n;
    text += n;
    size -= n;
    if (used_ == BackgroundWriter::kChunk) Flush();
  }
  if (used_ - tapped_ >= kTapPiece) TapBuffered(chunk_, used_);
}

char* OutputFile::Room(std::size_t more) {
  if (target_.fd < 0 || !writer_) {
    if (formed_.size() < more) formed_.resize(more);
    return formed_.data();
  }
  if (chunk_ && used_ + more > BackgroundWriter::kChunk) Flush();
  if (!chunk_) chunk_ = writer_->TakeChunk();
  return chunk_ + used_;
}

void OutputFile::Extend(const char* end) {
  if (target_.fd < 0) return;
  if (!writer_) {
    Write(formed_.data(), static_cast<std::size_t>(end - formed_.data()));
    return;
  }
  used_ = static_cast<std::size_t>(end - chunk_);
  if (used_ == BackgroundWriter::kChunk) Flush();
  else if (used_ - tapped_ >= kTapPiece) TapBuffered(chunk_, used_);
}

void OutputFile::TapBuffered(const char* buffer, std::size_t size) {
  if (Tapped()) Tap(buffer + tapped_, size - tapped_);
  tapped_ = size;
}

void OutputFile::WriteOwned(std::string text) {
  if (target_.fd < 0) return;
  if (!writer_) {
    // Written from where it is, after what waits.
    Flush();
    Tap(text.data(), text.size());
    WriteDirectly(text.data(), text.size());
    return;
  }
  Flush();
  Tap(text.data(), text.size());
  writer_->Submit(target_, copy_ ? &copy_->target_ : nullptr, std::move(text));
}

void OutputFile::CopyTo(OutputFile& copy) {
  Flush();
  copy.Flush();
  copy_ = &copy;
}

void OutputFile::Tap(const char* text, std::size_t size) const {
  if (size == 0) return;
  if (tap_) tap_->Take(text, size);
  if (copy_ && copy_->tap_) copy_->tap_->Take(text, size);
}

void OutputFile::WriteDirectly(const char* text, std::size_t size) {
  for (OutputFile* file : {this, copy_}) {
    if (!file || file->target_.failed) continue;
    if (!WriteWhole(file->target_.fd, text, size)) file->target_.failed = true;
  }
}

void OutputFile::Flush() {
  if (!writer_) {
    if (own_.empty()) return;
    TapBuffered(own_.data(), own_.size());
    WriteDirectly(own_.data(), own_.size());
    own_.clear();
    tapped_ = 0;
    return;
  }
  if (!chunk_) return;
  if (used_ > 0) {
    TapBuffered(chunk_, used_);
    writer_->Submit(target_, copy_ ? &copy_->target_ : nullptr, chunk_, used_);
  } else {
    writer_->ReturnChunk(chunk_);
  }
  chunk_ = nullptr;
  used_ = 0;
  tapped_ = 0;
}

bool OutputFile::Close() {
  if (target_.fd < 0) return true;
  Flush();
  bool written = writer_ ? writer_->Finish(target_) : !target_.failed;
  const bool closed = ::close(target_.fd) == 0;
  target_.fd = -1;
  copy_ = nullptr;
  return closed && written;
}

}  // namespace logcsv
