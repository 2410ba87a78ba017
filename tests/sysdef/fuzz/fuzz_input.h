#pragma once
// Shared by the sysdef fuzz targets: the input as a file, and a check that
// names the broken expectation before it stops the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define Check(condition)                                                   \
  do {                                                                     \
    if (!(condition)) {                                                    \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                        \
    }                                                                      \
  } while (false)

// The input as an open file; fmemopen refuses an empty buffer, so an empty
// input is a one-byte buffer already read to its end.
inline std::FILE* OpenInput(const uint8_t* data, std::size_t size) {
  static const uint8_t kEmpty[1] = {0};
  std::FILE* file = fmemopen(const_cast<uint8_t*>(size ? data : kEmpty), size ? size : 1, "rb");
  Check(file != nullptr);
  if (size == 0) std::fgetc(file);
  return file;
}
