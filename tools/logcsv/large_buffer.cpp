#include "tools/logcsv/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace logcsv {

namespace {
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
}

void LargeBuffer::Allocate(std::size_t size) {
  Free();
  if (size == 0) return;
  const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  // One huge page more than needed, so that the buffer can start on a
  // huge page boundary.
  mappingSize_ = rounded + kHugePage;
  void* mapping = ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    mappingSize_ = 0;
    data_ = new char[size];
    size_ = size;
    return;
  }
  mapping_ = mapping;
  const auto start = (reinterpret_cast<std::uintptr_t>(mapping) + kHugePage - 1) & ~(kHugePage - 1);
  data_ = reinterpret_cast<char*>(start);
  size_ = rounded;
  // Both are requests: without huge pages or the populate advice the
  // buffer still works, its pages then come in as they are touched.
  ::madvise(data_, size_, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  ::madvise(data_, size_, MADV_POPULATE_WRITE);
#endif
}

void LargeBuffer::Free() {
  if (mapping_) ::munmap(mapping_, mappingSize_);
  else delete[] data_;
  mapping_ = nullptr;
  mappingSize_ = 0;
  data_ = nullptr;
  size_ = 0;
}

}  // namespace logcsv
