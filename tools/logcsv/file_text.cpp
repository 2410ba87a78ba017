/*
 * Maps a regular file read-only into memory and exposes it as a string view. Open first drops any
 * earlier mapping, and Release or the destructor unmaps it.
 */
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
  // An empty regular file is not mapped: Open returns true and View stays empty.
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
