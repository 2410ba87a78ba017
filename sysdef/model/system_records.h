#pragma once
// The records of the system model: one per compiled host, template, base or
// unit file, the networks, and the statement tables the parser fills for the
// unit image builder, the mapping compiler and the capture builder. Records
// own their buffers; the fixed table sizes of the model are limits
// (system_compiler.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sysdef {

using EsnBytes = std::array<uint8_t, 8>;  // packed BCD, two digits a byte

constexpr int kCardSlots = 6;

struct CardSlot {
  uint8_t cardKind = 0;  // index of the card kind table; 0 empty
  // Set by the unit image builder.
  uint8_t ioCount = 0;
  uint8_t firstIo = 0;
  uint8_t variant = 0;  // the variant's number within its card kind; 0 for a custom card
  uint8_t firstBitParameter = 0;
  EsnBytes esn{};
};

// One I/O of a unit, numbered over all card slots (12 bytes in the image).
struct IoEntry {
  uint8_t parameterCount = 0;
  uint8_t firstParameter = 0;
  uint8_t ioClass = 0;
  uint8_t ioType = 0;
  uint8_t valueOffset = 0;  // encoded image offset
  uint8_t variableSize = 0;
  uint32_t logWord = 0;
};

// One parameter of a unit (6 bytes in the image's parameter part).
struct ParameterEntry {
  uint8_t descriptor = 0;  // the catalogue's descriptor byte
  uint8_t size = 0;        // bytes; 0 for a bit-valued parameter
  uint8_t valueOffset = 0;  // encoded image offset; the bit number of a bit-valued parameter
  uint16_t address = 0;     // the native address the parameter was last mapped to
};

struct UnitRecord {
  uint16_t unitKey = 0;         // 20001..59999
  uint16_t valueImageSize = 0;  // set by the unit image builder
  uint8_t networkId = 0;        // 0 none
  // The file stem: the file name without ".tavix", which is the unit's
  // description and the name the main program shows.
  std::string name;
  EsnBytes esn{};
  EsnBytes secondEsn{};  // card 0's CRDESN ESN; first byte 0 when there is none
  std::string esnText;   // at most 16 characters
  uint8_t routeSlot = 0;
  std::array<CardSlot, kCardSlots> cards{};
  // Owned buffers, filled by the unit image builder except the stream.
  std::vector<IoEntry> ioEntries;
  std::vector<ParameterEntry> parameterEntries;
  std::vector<uint8_t> bitTable;
  // The parser's stream: 16-bit length L in machine byte order, then L bytes.
  std::vector<uint8_t> declarationStream;
  std::vector<uint8_t> valueImage;
  std::vector<uint8_t> valueMask;
  std::vector<uint8_t> spareSlots;
  uint8_t bitTableLength = 0;
  uint8_t ioCount = 0;
  uint16_t parameterCount = 0;
  uint8_t bitAreaSize = 0;
  uint8_t valueMaskLength = 0;
  uint8_t cardMask = 0;  // bit n: card n holds a card kind other than 0
  uint16_t imageLength = 0;
  uint16_t functionMappedCount = 0;
  uint16_t unitListIndex = 0;  // 1-based; 0 none
  uint16_t desiredAddressFlags = 0;
  uint16_t flags = 0;  // kRecordFlag...
  // The unit's "UnitOption" bits the radio system should set in it: bit 0
  // HIBERNATE, bit 1 NO_LONG_HAIL.
  uint8_t hibernationOptions = 0;
};

// Record flags the parser sets.
constexpr uint16_t kRecordSerialBlockControl1 = 0x1;  // a serial I/O block with control 1
constexpr uint16_t kRecordSerialReadUnmapped = 0x2;   // first parameter flagged 0x20, not mapped
constexpr uint16_t kRecordSerialOtherUnmapped = 0x4;  // first parameter not flagged 0x20, not mapped

// The host record: a unit record followed by the host controller's settings.
// The setting names are the main program's; each comment gives the
// controller parameter a configuration file sets it by.
struct HostRecord : UnitRecord {
  std::array<uint16_t, 6> aliases{};        // "alias"n, n 0..5
  std::array<uint8_t, 8> elgalCardTypes{};  // "elgalcard"n
  uint8_t controlMode = 255;                // CtrlType
  uint8_t hostId = 0;                       // W2SId
  uint8_t network = 0;                      // W2SNet
  uint8_t secondModbusId = 0;               // SecondId
  uint8_t rsMode = 0;                       // RS_mode
  uint8_t speedParity = 0;                  // port_cfg
  uint8_t mappingOrder = 0;                 // ctrl_flags
  uint8_t txDelay = 0;                      // tx_delay, never set from files
  uint8_t refresh = 0;                      // radio_checkup
  uint8_t delayedDo = 0;                    // delay_do
  uint16_t cfgWord = 0;                     // host_cfg
  uint32_t errorTimeout = 0;                // error_timeout
  uint16_t coilOffset = 0;                  // coil_offset
  uint16_t inputOffset = 0;                 // inp_offset
  uint16_t secondCoilOffset = 0;            // coil_offset2
  uint16_t secondInputOffset = 0;           // inp_offset2
  uint8_t periodShifts = 0;                 // period_shifts
};

struct NetworkRecord {
  EsnBytes baseEsn{};
  uint32_t frequency = 0;  // Hz; 0 while no file declared the network
  int32_t unitCount = 0;
};

// IOPMAP, IOPLNK and PARMAP.
constexpr uint8_t kCardByteHostConnection = 0x80;
struct MapEntry {
  uint16_t address = 0;  // native address; the link number for IOPLNK
  uint8_t cardByte = 0;  // card number, + 0x80 for a host-connection mapping
  uint8_t ioNumber = 0;
  uint8_t parameter = 0;
  uint8_t playbackSlot = 0;  // 0 none
  // Set by the unit image builder for a bit-valued parameter (bit 7 kept):
  // the low three bits of its bit number and of (address - 1) mod 10000.
  uint8_t parameterBit = 0;
  uint8_t addressBit = 0;
  bool operator==(const MapEntry&) const = default;
};

// PARVAL, IOPVAL and resolved ADDR references.
constexpr uint8_t kCardByteAddrReference = 0x40;
struct ValueEntry {
  uint32_t value = 0;    // an integer, or a float's bit pattern
  uint8_t cardByte = 0;  // card number, + 0x40 for an ADDR reference
  uint8_t ioNumber = 0;
  uint8_t parameter = 0;
  bool operator==(const ValueEntry&) const = default;
};

struct FunctionMapEntry {
  uint8_t hostFunction = 0;  // position in the value names
  uint8_t descriptor = 0;
  uint16_t address = 0;
  uint16_t extendedAddress = 0;  // set by the capture builder
  uint16_t useCount = 0;
  uint16_t runningIndex = 0;
};

struct LogMapEntry {
  uint32_t card = 0;
  uint32_t ioNumber = 0;
  uint32_t logWord = 0;
};

}  // namespace sysdef
