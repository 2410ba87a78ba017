#pragma once
// How a host lays the system's native addresses into its memory block: the
// address words it takes, its special addresses of the host functions, and
// what one build of the address-range tables works out on the way.
#include <array>
#include <cstdint>
#include <vector>

namespace sysdef {

// The host functions, by their position in the value names (95..105,
// config_language.h), and the index of their lists (position - 95).
constexpr int kHostFunctionCount = 11;
constexpr int kFnNoBits = 95;
constexpr int kFnAnyBit = 96;
constexpr int kFnAllBits = 97;
constexpr int kFnSameBit = 98;
constexpr int kFnMultiBit = 99;
constexpr int kFnDiAvail = 100;
constexpr int kFnDoAvail = 101;
constexpr int kFnDiDiffU8 = 103;
constexpr int kFnDiElgalRtu = 104;

// A - 1 of the inputs mapped to the log-data function.
constexpr uint16_t kLogDataOffset = 65533;
// A - 1 of the host's special addresses 1..11.
constexpr uint16_t kFirstHostSpecialAddress = 65280;

// 1..11 for the host's special addresses 65280..65290, else 0.
int HostFunctionIndex(uint16_t address);
// The address word a host takes for an offset of range c: values above
// 0xFEFF as they are; otherwise (offset, plus 8192 above range 5) + c x 8192,
// or + c x 2048 + 40960 when that has bit 0x2000; in 16 bits.
uint16_t HostAddressWord(uint16_t offset, int range);

// AddressToMbi failures.
constexpr int kMbiNoRange = -1;
constexpr int kMbiBeyondBlock = -2;
constexpr int kMbiSpecialAddress = -3;

// The memory block positions of one host function.
struct HostFunctionBlock {
  int entries = 0;  // function map entries of this function
  int used = 0;     // ... that inputs use
  int shared = 0;   // entries used by several inputs that this function's table holds
  int start = 0;    // in bits of the function area
  int size = 0;
  std::vector<uint8_t> list;  // the entries of the function's list, unit after unit
};

// What one build of the address-range tables works out.
struct RangeBuild {
  std::array<HostFunctionBlock, kHostFunctionCount> functions;
  int functionCounter = 0;  // bits of the function area in range 6
  int memoryBlockSize = 0;  // bytes
  // Per unit-list entry, its entries in each function's list.
  std::vector<std::array<int, kHostFunctionCount>> unitListEntries;
};

}  // namespace sysdef
