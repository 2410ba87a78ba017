#pragma once
// The microcontrollers the text bootloader runs on, found by the signature
// its banner reports.
#include <cstdint>

namespace fwmanage {

struct Chip {
  uint16_t signature;    // after the 0x1E maker byte
  uint16_t pageSize;
  uint32_t flashSize;
  uint32_t largestBootSection;
  uint8_t fuseIndex;     // which of the four reported bytes holds the boot size bits
  const char* name;
};

// nullptr when the signature is unknown.
const Chip* FindChip(uint16_t signature);
// Flash size less the boot section that the fuse bits select.
uint32_t BootStartAddress(const Chip& chip, const uint8_t fuses[4]);

}  // namespace fwmanage
