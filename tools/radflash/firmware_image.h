#pragma once
// The radio firmware a radflash build carries: up to two segments, each a
// run of bytes for one place of the processor's 20-bit address space. The
// bytes are data for the radio's processor and are never interpreted here.
#include <cstddef>
#include <cstdint>

namespace radflash {

struct ImageSegment {
  uint32_t address = 0;
  const uint8_t* bytes = nullptr;
  std::size_t size = 0;  // 0: the segment is skipped
};

struct FirmwareImage {
  const char* buildName = "";
  ImageSegment segments[2];
};

}  // namespace radflash
