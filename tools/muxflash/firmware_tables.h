#pragma once
// What a muxflash build carries: its firmware modules (plain byte images
// written from their start address upwards) and the kernels, small programs
// loaded into the target processor's RAM. Both are data for the target and
// never interpreted here.
#include <cstddef>
#include <cstdint>

namespace muxflash {

struct ByteString {
  const uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

struct FirmwareModule {
  ByteString data;
  uint32_t address = 0;
};

enum KernelIndex : int {
  kWriteKernel = 0,
  kMainKernel = 1,
  kReadKernel = 2,
  kSerialFlashKernel = 3,
  kOldSerialFlashKernel = 4,
  kMicroKernel = 5,
  kKernelCount = 6,
};

constexpr int kProcessorTypes = 2;  // 0 = "2144", 1 = "2148A"

struct BuildTables {
  const char* buildName = "";
  const FirmwareModule* modules = nullptr;
  int moduleCount = 0;
  ByteString kernels[kProcessorTypes][kKernelCount];
};

// Defined by each build's generated tables.
const BuildTables& BuildFirmware();

}  // namespace muxflash
