// One mapping into the compiled mapping lists: value nodes for the DI values
// the host collects, input nodes for what units report, output nodes for
// what the host writes, link descriptors, and the bounds of each native
// address range.
#include <algorithm>
#include <cstring>

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/catalogue/config_language.h"
#include "sysdef/model/host_version.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_image.h"

namespace sysdef {

namespace {

constexpr uint8_t kCardKind848 = 19;

// Data types held in one byte (stored in two).
bool WiderThanOneByte(int code) {
  const int size = DataTypeSize(code);
  // A bit type, which has a negative size, is never treated as wider.
  if (size < 0) return false;
  return !(code == 2 || code == 3 || code == 10);
}

}  // namespace

// A null record counts as non-DCP, which is what host mappings, compiled with no record, rely on.
bool UnitRecordIsDcp(const UnitRecord* record) { return record && record->cards[1].cardKind == kCardKindDcp; }

const IoEntry* SystemCompiler::MappedIo(const MapEntry& entry, const UnitRecord* record) const {
  const UnitRecord* holder = record;
  // Host-connection entries resolve through the template record, or to nothing when no template is
  // loaded.
  if (entry.cardByte & kCardByteHostConnection) holder = templateLoaded ? &templateRecord : nullptr;
  const int card = entry.cardByte & 0x7F;
  if (!holder || card >= kCardSlots) return nullptr;
  const CardSlot& slot = holder->cards[static_cast<std::size_t>(card)];
  const std::size_t index = slot.firstIo + static_cast<std::size_t>(entry.ioNumber);
  // Returns null when the I/O number is past the slot's I/O count or the computed index is past
  // ioEntries.
  if (entry.ioNumber >= slot.ioCount || index >= holder->ioEntries.size()) return nullptr;
  return &holder->ioEntries[index];
}

// Units are matched by ESN with a linear search, and the list holds at most kMaxUnitListEntries.
// The return value is 0-based, but record.unitListIndex is stored 1-based: the first unit returns
// 0 and stores 1. The stored index is set only when the entry is added.
int SystemCompiler::FindOrAddUnitListEntry(UnitRecord& record) {
  for (std::size_t i = 0; i < mapping.unitList.size(); ++i)
    if (mapping.unitList[i].esn == record.esn) return static_cast<int>(i);
  if (mapping.unitList.size() >= kMaxUnitListEntries) return -1;
  UnitListEntry entry;
  entry.esn = record.esn;
  mapping.unitList.push_back(std::move(entry));
  record.unitListIndex = static_cast<uint16_t>(mapping.unitList.size());
  return static_cast<int>(mapping.unitList.size()) - 1;
}

// A unit's DO error is reported at the flags of its output in the template:
// the output's position among the template's outputs.
int SystemCompiler::DoErrorOffset(const MapEntry& entry, const UnitRecord& record, int imageOffset) const {
  if (!templateLoaded) return imageOffset;
  const int card = entry.cardByte & 0x7F;
  // q is the output's position among the template's outputs. For an 848-kind unit it is the I/O
  // number. Otherwise it is 0 on cards 0 and 1, and 2*card + I/O − 5 elsewhere, so card 3, I/O 1
  // gives q = 2. Any lookup that fails returns the offset unchanged.
  const int q = record.cards[1].cardKind == kCardKind848 ? entry.ioNumber : (card <= 1 ? 0 : 2 * card + entry.ioNumber - 5);
  const int variant = FindCardVariant("CARD_742nonDCP");
  const auto types = CardVariant(variant).ioTypes;
  if (q < 0 || static_cast<std::size_t>(11 + q) >= types.size()) return imageOffset;
  const int parameter = FindIoParameter(types[static_cast<std::size_t>(11 + q)], "flags");
  const std::size_t io = templateRecord.cards[0].firstIo + 10 + static_cast<std::size_t>(q);
  if (parameter < 0 || io >= templateRecord.ioEntries.size()) return imageOffset;
  const std::size_t at = templateRecord.ioEntries[io].firstParameter + static_cast<std::size_t>(parameter);
  if (at >= templateRecord.parameterEntries.size()) return imageOffset;
  // The result is one byte past the start of the template's flags parameter.
  return DecodeImageOffset(templateRecord.parameterEntries[at].valueOffset) + 1;
}

void SystemCompiler::GrowRangeBounds(int range, int offset, int count) {
  RangeRecord& r = mapping.ranges[static_cast<std::size_t>(range)];
  // Lowering the lowest offset widens a non-zero span by the difference, so the end stays where it
  // was. An unused range (lowest 0xFFFF) simply takes the offset.
  if (offset < r.lowest) {
    if (r.span != 0) r.span = static_cast<uint16_t>(r.span + (r.lowest - offset));
    r.lowest = static_cast<uint16_t>(offset);
  }
  // A word range counts words, so 3 bytes become 2.
  if (IsWordRange(range)) count = (count + 1) / 2;
  if (r.span < offset - r.lowest + 3) r.span = static_cast<uint16_t>(offset - r.lowest + count);
}

void SystemCompiler::CompileMapping(LinkNode* link, const MapEntry& entry, UnitRecord* record, int imageOffset,
                                    int itemCount, uint8_t descriptor, int bitPosition) {
  const uint16_t address = entry.address;
  // 0 is how a file says "not mapped".
  if (address == kNoAddress || address == 0 || itemCount == 0) return;
  // A link's number is no address: a link the host declares has no bounds.
  if (link && !record) return;
  // Written data is split at 31 items and read data at 30. The loop below runs once per limit: 70
  // read items run with 70, 40 and 10 remaining. A single bit (−1) runs once.
  const int limit = (descriptor & kFlagWritten) ? 31 : 30;
  // Address 10005 gives range 1 and offset 4.
  const int range = (address - 1) / 10000;
  const int offset = (address - 1) % 10000;
  int total = itemCount < 0 ? -1 : itemCount;
  // Bit ranges count bits, so 2 bytes mapped there span 16 offsets.
  if (record && total > 0 && IsBitRange(range)) total *= 8;

  const IoEntry* io = record ? MappedIo(entry, record) : nullptr;
  const ParameterDef* parameter =
      io && entry.parameter < io->parameterCount ? &IoType(io->ioType).parameters[entry.parameter] : nullptr;
  const bool dcp = UnitRecordIsDcp(record);
  const int card = entry.cardByte & 0x7F;
  // Card 3, I/O 5 gives 3*32 + 5 = 101. Both parts wrap at 8 cards and 32 I/Os.
  const auto cardIoCode = static_cast<uint16_t>((card % 8) * 32 + entry.ioNumber % 32);

  for (int remaining = total;; remaining -= limit) {
    const int count = remaining;
    // Counting bounds, a single item is one.
    const int items = count < 0 ? 1 : count;
    if (record) {
      int function = -1;
      // The first function map entry with this address wins.
      for (std::size_t f = 0; f < functionMap.size(); ++f)
        if (functionMap[f].address == address) {
          function = static_cast<int>(f);
          break;
        }
      if (function >= 0) {
        FunctionMapEntry& fn = functionMap[static_cast<std::size_t>(function)];
        ++fn.useCount;
        ++record->functionMappedCount;
        if (fn.hostFunction == kFnDiAvail || fn.hostFunction == kFnDoAvail || fn.hostFunction == kFnDoError)
          ++mapping.hostFunctionMappingCount;
        // A non-DCP unit's DO error is redirected to its output's flags in the template.
        if (fn.hostFunction == kFnDoError && !dcp) imageOffset = DoErrorOffset(entry, *record, imageOffset);
      }
      const int t = FindOrAddUnitListEntry(*record);
      // When the unit list is full, the mapping is dropped and no bounds are grown.
      if (t < 0) return;
      UnitListEntry& unit = mapping.unitList[static_cast<std::size_t>(t)];

      if (descriptor & kFlagWritten) {
        OutputNode node;
        node.entry = entry;
        node.offset = static_cast<uint16_t>(offset);
        int word = 0;
        if (dcp) {
          word = imageOffset;
          const bool serial = io && (io->ioClass == kClassSerialArray || io->ioClass == kClassSerialIoBlock);
          const bool firstIsVariable = io && (IoType(io->ioType).parameters[0].descriptor & kDataTypeMask) == 0;
          if (count > 1 && io && !serial && !firstIsVariable) word += 0x4000;
        } else {
          word = cardIoCode;
          // In range 0, the bit within the byte goes in bits 9 and up: offset 13 adds 5*512.
          if (range == 0 && !link) word += (offset % 8) * 512;
        }
        node.word = static_cast<uint16_t>(word);
        // A single bit (count −1) stores −2 as 0xFE, which sets bit 7. Otherwise count − 1 is
        // stored, capped at limit.
        node.itemCount = static_cast<uint8_t>(count < 0 ? count - 1 : std::min(count - 1, limit));
        node.bitPosition = static_cast<uint8_t>(bitPosition);
        node.unitListIndex = static_cast<uint16_t>(t);
        node.serial = compile.nextOutputSerial++;
        if (link) {
          // A link target is kept on its link node rather than in an output list, and it grows no
          // bounds.
          link->target = node;
          return;
        }
        OutputList& list = mapping.outputs[static_cast<std::size_t>(range)];
        // The node is placed after the first node with an equal offset, else after the last
        // smaller one, else at the head.
        list.InsertAfter(FindOutputNodeAtOffset(range, node.offset), node.offset, node);
        ++mapping.outputNodeCount;
      } else if (descriptor & kFlagRead) {
        const char* name = parameter ? parameter->name : "";
        const bool isValue = std::strcmp(name, "value") == 0;
        const bool isPeriod = std::strcmp(name, "period") == 0;
        // A playback slot is open when its number is in 1..kPlaybackSlotCount and it is still 0.
        const bool slotOpen = entry.playbackSlot != 0 && entry.playbackSlot <= kPlaybackSlotCount &&
                              playbackSlots[entry.playbackSlot] == 0;
        // Only a DI's value, or its period while a playback slot is open, becomes a value node,
        // and only when there is no host function and no link. Everything else becomes an input
        // node.
        if (io && io->ioClass == kClassDi && function < 0 && !link && (isValue || (isPeriod && slotOpen))) {
          ValueNode node;
          node.address = isValue ? static_cast<uint16_t>(address - 1) : 0;
          node.unitListIndex = static_cast<uint16_t>(t);
          node.cardIoCode = cardIoCode;
          if (dcp) {
            const int countParameter = FindIoParameter(io->ioType, "count");
            const std::size_t at = io->firstParameter + static_cast<std::size_t>(countParameter);
            if (countParameter >= 0 && at < record->parameterEntries.size())
              node.word = static_cast<uint16_t>(DecodeImageOffset(record->parameterEntries[at].valueOffset));
          } else {
            node.word = static_cast<uint16_t>(0x8000 + cardIoCode);
          }
          if (unit.firstValueNode < 0) unit.firstValueNode = static_cast<int>(mapping.valueNodes.size());
          ++unit.valueNodeCount;
          mapping.valueNodes.push_back(node);
          // The slot records the node's 1-based position, so the first value node gives 1.
          if (slotOpen) playbackSlots[entry.playbackSlot] = static_cast<uint16_t>(mapping.valueNodes.size());
        } else {
          InputNode node;
          node.address = static_cast<uint16_t>(address - 1);
          node.entry = entry;
          node.functionIndex = static_cast<uint16_t>(function < 0 ? 0xFFFF : function);
          // A single bit stores bitPosition + 0x40, so position 21 gives 85. Otherwise count − 1
          // is stored, capped at limit.
          node.itemWord = static_cast<uint16_t>(count < 0 ? bitPosition + 0x40 : std::min(count - 1, limit));
          if (dcp && isPeriod) node.itemWord = 0x1F;
          int word = 0;
          if (dcp) {
            word = imageOffset;
            if (parameter && WiderThanOneByte(parameter->descriptor & kDataTypeMask) && count > 1) word += 0x4000;
            // A DCP link source on a bit carries 0x8000 plus its bit within the byte times 512.
            if (link && count < 0) word += 0x8000 + entry.parameterBit * 512;
          } else if (function >= 0) {
            word = imageOffset;
          } else {
            int k = 2 * card - 2 + entry.ioNumber % 2;
            // Card 2, I/O 3 gives k = 3, which drops to 2. Card 2, I/O 0 gives 2, and card 1, I/O
            // 1 gives 1.
            if (k != 0 && card > 1 && entry.ioNumber > 1) --k;
            word = k * 512 + 0x8100 + cardIoCode;
            // Hosts from 2.16 on take the parameter number and the word
            // ranges in bits 13 and 14.
            const bool current = HostVersionAtLeast(compile.hostVersion, "v2.16");
            if (entry.parameter > 1) word += current ? 0x2000 : 0x4000;
            if (IsWordRange(range) && current) word += 0x4000;
          }
          node.word = static_cast<uint16_t>(word);
          if (link) {
            link->source = node;
            return;
          }
          // Nodes are keyed by word & kInputKeyMask and inserted by the same
          // after-equal-or-smaller rule as outputs.
          unit.inputs.InsertAfter(FindInputNodeByWord(t, node.word), node.word & kInputKeyMask, node);
          ++unit.inputCount;
          ++mapping.inputNodeCount;
        }
      }
    }
    // Log-data mappings grow no bounds, because PlaceLogDataArea gives them addresses later.
    if (address != kLogDataAddress) GrowRangeBounds(range, offset, items);
    // The loop stops once what remains fits in one limit.
    if (remaining <= limit) break;
  }
}

}  // namespace sysdef
