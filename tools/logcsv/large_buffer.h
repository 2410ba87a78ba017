#pragma once
// Memory for the converter's big working buffers. Fresh pages are costly
// to fault in one by one (a few microseconds each on some virtual
// machines, several milliseconds for a few megabytes), so a large buffer is
// mapped in 2 MB steps, asked to use huge pages and filled in at once.
#include <cstddef>

namespace logcsv {

class LargeBuffer {
public:
  LargeBuffer() = default;
  explicit LargeBuffer(std::size_t size) { Allocate(size); }
  ~LargeBuffer() { Free(); }
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  // Replaces the buffer by one of at least `size` bytes (contents not
  // kept); throws std::bad_alloc when there is no memory for it.
  void Allocate(std::size_t size);
  void Free();
  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;  // null when data_ came from new[]
  std::size_t mappingSize_ = 0;
};

}  // namespace logcsv
