// Single parameter values in a unit's value image, for the monitors and the
// setup dialogs: found by card slot, I/O position and parameter index, or
// by the parameter's name. Nothing here reads or writes outside the image.
#include <algorithm>

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_image.h"

namespace sysdef {

// `io` counts from the card's first I/O entry. Out-of-range slot, I/O or parameter values give
// null. The index is only used after the I/O has been checked.
ParameterEntry* SystemCompiler::ParameterOf(UnitRecord& record, int slot, int io, int parameter) {
  if (slot < 0 || slot >= kCardSlots) return nullptr;
  const CardSlot& card = record.cards[static_cast<std::size_t>(slot)];
  const std::size_t index = card.firstIo + static_cast<std::size_t>(io);
  if (io < 0 || io >= card.ioCount || index >= record.ioEntries.size()) return nullptr;
  return ParameterOfIo(record, record.ioEntries[index], parameter);
}

// `parameter` counts from the I/O's first parameter entry, and is checked against both the I/O's
// count and the record's array.
ParameterEntry* SystemCompiler::ParameterOfIo(UnitRecord& record, const IoEntry& io, int parameter) {
  const std::size_t at = io.firstParameter + static_cast<std::size_t>(parameter);
  if (parameter < 0 || parameter >= io.parameterCount || at >= record.parameterEntries.size()) return nullptr;
  return &record.parameterEntries[at];
}

// A negative type size marks a single-bit value whose offset counts bits: offset 13 gives byte 1,
// bit 5. Other values use the type's size, or the entry's size when that is 0, capped at four
// bytes. Both the record's value image size and the vector size bound the access.
uint8_t* SystemCompiler::ParameterValue(UnitRecord& record, const ParameterEntry& parameter, int* size, int* bit) {
  const int typeSize = DataTypeSize(parameter.descriptor & kDataTypeMask);
  std::size_t at = 0;
  int bytes = 1;
  int bitNumber = -1;
  if (typeSize < 0) {
    at = parameter.valueOffset / 8u;
    bitNumber = parameter.valueOffset % 8;
  } else {
    // Wider values get the four bytes there are.
    bytes = std::min(typeSize == 0 ? static_cast<int>(parameter.size) : typeSize, 4);
    at = static_cast<std::size_t>(DecodeImageOffset(parameter.valueOffset));
  }
  if (bytes <= 0 || at + static_cast<std::size_t>(bytes) > record.valueImageSize ||
      at + static_cast<std::size_t>(bytes) > record.valueImage.size())
    return nullptr;
  if (size) *size = bytes;
  if (bit) *bit = bitNumber;
  return record.valueImage.data() + at;
}

namespace {

// A bit value changes only its own bit. Other values are stored lowest byte first: 0x1234 with
// size 2 becomes 34 12.
void WriteValue(uint8_t* at, int size, int bit, uint32_t value) {
  if (bit >= 0) {
    if (value != 0) *at = static_cast<uint8_t>(*at | 1u << bit);
    else *at = static_cast<uint8_t>(*at & ~(1u << bit));
    return;
  }
  for (int i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Mirrors WriteValue: a bit value reads as 0 or 1, and other values are read lowest byte first.
uint32_t ReadValue(const uint8_t* at, int size, int bit) {
  if (bit >= 0) return (*at >> bit) & 1u;
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace

// locatedParameter is cleared first, so a failed lookup does not leave the previous entry behind.
// It is set once the entry is found, even if its value then lies outside the image.
uint8_t* SystemCompiler::LocateParam(UnitRecord* record, int slot, int io, int parameter) {
  locatedParameter = nullptr;
  if (!record) return nullptr;
  ParameterEntry* entry = ParameterOf(*record, slot, io, parameter);
  if (!entry) return nullptr;
  locatedParameter = entry;
  return ParameterValue(*record, *entry, nullptr, nullptr);
}

// LocateParam returned the same pointer that ParameterValue gives here, so `at` is not null.
uint8_t* SystemCompiler::SetParamValue(UnitRecord* record, int slot, int io, int parameter, uint32_t value) {
  if (!LocateParam(record, slot, io, parameter)) return nullptr;
  int size = 0, bit = -1;
  uint8_t* at = ParameterValue(*record, *locatedParameter, &size, &bit);
  WriteValue(at, size, bit, value);
  return at;
}

namespace {

// The record's parameter of the I/O named `name`; null for a name the I/O's
// type does not have or a data type the catalogue does not know.
ParameterEntry* NamedParameter(UnitRecord* record, const IoEntry* io, std::string_view name) {
  // The I/O type is range-checked before it is used to search the catalogue.
  if (!record || !io || name.empty() || io->ioType >= kIoTypeCount) return nullptr;
  const int index = FindIoParameter(io->ioType, name);
  if (index < 0) return nullptr;
  ParameterEntry* entry = SystemCompiler::ParameterOfIo(*record, *io, index);
  if (!entry || (entry->descriptor & kDataTypeMask) >= kDataTypeCount) return nullptr;
  return entry;
}

}  // namespace

bool SystemCompiler::SetParamByName(UnitRecord* record, const IoEntry* io, std::string_view name, uint32_t value) {
  ParameterEntry* entry = NamedParameter(record, io, name);
  if (!entry) return false;
  int size = 0, bit = -1;
  uint8_t* at = ParameterValue(*record, *entry, &size, &bit);
  if (!at) return false;
  WriteValue(at, size, bit, value);
  return true;
}

uint32_t SystemCompiler::GetParamByName(UnitRecord* record, const IoEntry* io, std::string_view name) {
  ParameterEntry* entry = NamedParameter(record, io, name);
  // All bits set is the answer both for an unknown name and for a value outside the image.
  if (!entry) return 0xFFFFFFFFu;
  int size = 0, bit = -1;
  const uint8_t* at = ParameterValue(*record, *entry, &size, &bit);
  return at ? ReadValue(at, size, bit) : 0xFFFFFFFFu;
}

}  // namespace sysdef
