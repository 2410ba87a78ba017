/*
 * Lists the chips the bootloader can report: each entry holds a signature, page size, flash size,
 * largest boot section and which fuse byte sets the boot size. FindChip searches them linearly,
 * and BootStartAddress derives a boot start from an entry and the reported fuses.
 */
#include "tools/fwmanage/chip_table.h"

namespace fwmanage {
namespace {

constexpr Chip kChips[] = {
    {0x9307, 64, 8192, 2048, 3, "MCU 8K type 07"},     {0x930A, 64, 8192, 2048, 2, "MCU 8K type 0A"},
    {0x930F, 64, 8192, 2048, 2, "MCU 8K type 0F"},     {0x9406, 128, 16384, 2048, 2, "MCU 16K type 06"},
    {0x940B, 128, 16384, 2048, 2, "MCU 16K type 0B"},  {0x9514, 128, 32768, 4096, 3, "MCU 32K type 14"},
    {0x950F, 128, 32768, 4096, 3, "MCU 32K type 0F"},  {0x9410, 128, 16384, 2048, 3, "MCU 16K type 10"},
    {0x9407, 128, 16384, 2048, 3, "MCU 16K type 07"},  {0x9505, 128, 32768, 4096, 3, "MCU 32K type 05"},
    {0x950D, 128, 32768, 4096, 3, "MCU 32K type 0D"},  {0x9605, 256, 65536, 8192, 3, "MCU 64K type 05"},
    {0x960D, 256, 65536, 8192, 3, "MCU 64K type 0D"},
};

}  // namespace

// The first entry with the signature wins.
const Chip* FindChip(uint16_t signature) {
  for (const Chip& chip : kChips)
    if (chip.signature == signature) return &chip;
  return nullptr;
}

uint32_t BootStartAddress(const Chip& chip, const uint8_t fuses[4]) {
  // Fuse bits 1 and 2 halve the largest section 0 to 3 times. Example: flash 32768, section 4096,
  // bits 01 give 32768 - 2048 = 30720.
  return chip.flashSize - (chip.largestBootSection >> ((fuses[chip.fuseIndex] >> 1) & 3));
}

}  // namespace fwmanage
