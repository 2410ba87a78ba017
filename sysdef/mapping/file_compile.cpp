// A compiled file's values into its unit's value image, and its links and
// mappings into the mapping lists.
#include <algorithm>

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_image.h"

namespace sysdef {

// A card byte with the host-connection bit set names a parameter of the loaded template record,
// looked up with that bit masked off (card byte & 0x7F). Without a template there is no parameter,
// and the caller then skips the mapping.
ParameterEntry* SystemCompiler::MappedParameter(const MapEntry& entry, UnitRecord& record) {
  if (entry.cardByte & kCardByteHostConnection) {
    if (!templateLoaded) return nullptr;
    return ParameterOf(templateRecord, entry.cardByte & 0x7F, entry.ioNumber, entry.parameter);
  }
  return ParameterOf(record, entry.cardByte, entry.ioNumber, entry.parameter);
}

void SystemCompiler::WriteFileValues(UnitRecord& record) {
  for (const ValueEntry& v : valueEntries) {
    // The ADDR bit is masked off so the target is looked up by its plain card number.
    ParameterEntry* target = ParameterOf(record, v.cardByte & ~kCardByteAddrReference, v.ioNumber, v.parameter);
    if (!target) continue;
    uint32_t value = v.value;
    if (v.cardByte & kCardByteAddrReference) {
      // ADDR(card, I/O, parameter): the referenced parameter's image offset.
      const ParameterEntry* referenced =
          ParameterOf(record, static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF),
                      static_cast<int>(value & 0xFF));
      if (!referenced) continue;
      value = referenced->valueOffset;
    }
    int size = 0, bit = -1;
    uint8_t* at = ParameterValue(record, *target, &size, &bit);
    if (!at) continue;
    // A file's values only ever set bits: a bit that is 0 stays as it was.
    if (bit >= 0) {
      if (value != 0) *at = static_cast<uint8_t>(*at | 1u << bit);
      continue;
    }
    // Bytes are written least significant first: 0x1234 with size 2 writes 0x34 and then 0x12.
    for (int i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

void SystemCompiler::CompileFileMappings(UnitRecord& record, bool isHost) {
  auto compileOne = [&](LinkNode* link, MapEntry& entry) {
    ParameterEntry* parameter = MappedParameter(entry, record);
    if (!parameter) return;
    const uint8_t descriptor = parameter->descriptor;
    const int typeSize = DataTypeSize(descriptor & kDataTypeMask);
    int imageOffset = 0;
    int count = 0;
    int bitPosition = 0;
    // A negative type size marks a bit parameter whose valueOffset is a bit index. Bit 19 gives
    // image byte 2, and bit 3 is kept in the link. With parameterBit 10 and addressBit 5, a read
    // parameter packs 2 + 5*8 = 42, and a written one, swapped, packs 5 + 2*8 = 21.
    if (typeSize < 0) {
      const int bit = parameter->valueOffset;
      imageOffset = bit / 8;
      count = -1;
      int low = entry.parameterBit % 8;
      int high = entry.addressBit % 8;
      if (descriptor & kFlagWritten) std::swap(low, high);
      bitPosition = low + high * 8;
      if (link) link->entry.parameterBit = static_cast<uint8_t>(bit % 8);
    } else {
      imageOffset = DecodeImageOffset(parameter->valueOffset);
      count = typeSize == 0 ? parameter->size : typeSize;
      // Type size 0 takes the parameter's own size. A unit mapping is capped at 1 item for
      // addresses up to 40000 and at 2 items above that.
      if (!isHost) count = std::min(count, entry.address <= 40000 ? 1 : 2);
    }
    parameter->address = entry.address;
    CompileMapping(link, link ? link->entry : entry, isHost ? nullptr : &record, imageOffset, count, descriptor,
                   bitPosition);
    if (link) link->unitListIndex = record.unitListIndex;
  };
  // linkCursor persists between calls, so each call compiles only the links added since the
  // previous one. FreeLinkList resets it to 0.
  for (; linkCursor < links.size(); ++linkCursor) compileOne(&links[linkCursor], links[linkCursor].entry);
  for (MapEntry& entry : mapEntries) compileOne(nullptr, entry);
}

}  // namespace sysdef
