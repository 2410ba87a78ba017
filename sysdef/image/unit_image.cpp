// The unit image builder: the record's cards and I/Os from its declaration
// stream, then the value image (parameter offsets, the bit area, the preset
// mask), the log words and the serialised image. A stream from a file of
// any content ends in an image or in one message.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "devicelink/debug/debug_log.h"
#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_image.h"

namespace sysdef {

namespace {

// Bit-valued parameters here take their group from the descriptor's top three bits, so this
// builder only ever puts bits in groups 0..7. The layout still walks all 256 groups.
constexpr int kBitGroups = 256;

// Reads the declaration stream's bytes after its two-byte length prefix, which is copied in host
// byte order. It stops at whichever comes first, that length or the stream's end. A 5-byte stream
// whose prefix says 10 yields 3 bytes, and a stream under 2 bytes yields none. The cursor holds
// pointers into the vector, so the stream must not change while it reads.
class StreamCursor {
public:
  explicit StreamCursor(const std::vector<uint8_t>& stream) {
    uint16_t length = 0;
    if (stream.size() >= 2) std::memcpy(&length, stream.data(), sizeof length);
    data_ = stream.data() + (stream.size() >= 2 ? 2 : stream.size());
    end_ = data_ + std::min<std::size_t>(length, stream.size() >= 2 ? stream.size() - 2 : 0);
  }
  // Returns false and leaves `byte` as it was once the limit is reached. Every caller turns that
  // into the too-short message.
  bool Next(uint8_t& byte) {
    if (data_ == end_) return false;
    byte = *data_++;
    return true;
  }

private:
  const uint8_t* data_;
  const uint8_t* end_;
};

// Whether a slot's kind byte is followed by a card byte and its I/Os: slot
// 0 always; slot 1 for a real card; later slots for kind 0, or for a real
// card while slot 1 holds one.
bool SlotContinues(int slot, int kind, int slot1Kind) {
  if (slot == 0) return true;
  if (slot == 1) return kind >= 2;
  // Kind 1 ends a later slot at its kind byte whatever slot 1 holds. For example, slot 3 of kind 4
  // continues only when slot 1's kind is 2 or more.
  if (kind == 1) return false;
  return kind == 0 || slot1Kind >= 2;
}

// One parameter while the value image is laid out.
struct ParameterWork {
  uint8_t descriptor = 0;
  // Bytes the parameter takes in the value image. It is 0 for a bit-valued one, and doubled when
  // the descriptor has both 0x40 and 0x20 set.
  uint8_t size = 0;
  int offset = 0;    // byte offset before the bit area is placed in front
  int group = -1;    // bit-valued parameters: the bit group
  // For bit-valued parameters, the bit's index in the bit area: its group's first byte times 8,
  // plus its order within the group.
  int bitNumber = 0;
};

// The bit groups in the order the bit area holds them.
int GroupAt(int position) { return position < kBitGroups - 8 ? position + 8 : position - (kBitGroups - 8); }

}  // namespace

// Walks the 256 positions so groups 8..255 come first and 0..7 last, giving each group ceil(bits /
// 8) whole bytes from the running offset. An empty group still gets a start but no bytes. With 10
// bits in group 3 and 3 in group 5, group 3 takes bytes 0..1 and group 5 byte 2, so presetBytes is
// 0, 0, 1, usedBytes is 3 and size is 4.
BitArea LayOutBitArea(const std::array<int, 256>& bitsPerGroup) {
  BitArea area;
  int next = 0;
  for (int position = 0; position < kBitGroups; ++position) {
    const int g = GroupAt(position);
    const int bytes = (bitsPerGroup[static_cast<std::size_t>(g)] + 7) / 8;
    area.groupStart[static_cast<std::size_t>(g)] = next;
    // Groups 4..7 and every group whose number has bit 2 set hold values
    // the host presets.
    for (int b = 0; b < bytes; ++b) area.presetBytes.push_back((g & 4) != 0);
    next += bytes;
  }
  area.usedBytes = next;
  area.size = (next + 1) & ~1;
  return area;
}

// Keeps the message for the caller and logs it, then returns -1 so build steps can end with a
// single return of this call.
int SystemCompiler::FailBuild(const std::string& message) {
  compile.buildMessage = message;
  devicelink::LogText(message + "\r\n");
  return -1;
}

// After two skipped bytes, reads one kind byte per slot. A continuing slot then gives a card byte,
// its I/O types, and one size byte per I/O that has a variable-size parameter. Each slot's cards
// entry is written as it is read, so a failure leaves earlier slots changed. record.ioEntries and
// ioCount change only on success.
int SystemCompiler::FillIoEntries(UnitRecord& record) {
  // Both are reset so the flags and any message come from this run only.
  record.desiredAddressFlags = 0;
  compile.buildMessage.clear();
  // The template record still marks I/O types in use, but it leaves the highest parameter counts
  // alone.
  const bool isTemplate = &record == &templateRecord;
  StreamCursor cursor(record.declarationStream);
  uint8_t skipped = 0;
  if (!cursor.Next(skipped) || !cursor.Next(skipped)) return FailBuild("Declaration stream too short");
  std::vector<IoEntry> entries;
  std::size_t parameters = 0;
  std::size_t desiredCursor = 0;
  int classOneIos = 0;
  int slot1Kind = 0;
  for (int slot = 0; slot < kCardSlots; ++slot) {
    CardSlot& card = record.cards[static_cast<std::size_t>(slot)];
    // Set before the slot may stop, so a slot without I/Os has ioCount 0 and firstIo at the
    // current count.
    card.firstIo = static_cast<uint8_t>(entries.size());
    card.ioCount = 0;
    card.variant = 0;
    uint8_t kind = 0;
    if (!cursor.Next(kind)) return FailBuild("Declaration stream too short");
    card.cardKind = kind;
    if (kind >= kCardKindCount) return FailBuild("Illegal card type " + std::to_string(kind));
    // Kinds 0 and 1 are not a card for slot 0. The kind range is checked first.
    if (slot == 0 && kind <= 1) return FailBuild("Must specify Card 0");
    // Recorded before SlotContinues so the rule for later slots sees it.
    if (slot == 1) slot1Kind = kind;
    if (!SlotContinues(slot, kind, slot1Kind)) continue;

    uint8_t cardByte = 0;
    if (!cursor.Next(cardByte)) return FailBuild("Declaration stream too short");
    std::vector<uint8_t> types;
    // With the top bit set, the byte is the complement of a variant of this kind: 0xFF is variant
    // 0 and 0xFD variant 2. Otherwise it counts the type bytes that follow, 0..127.
    if (cardByte & 0x80) {
      const auto variant = static_cast<uint8_t>(~cardByte);
      if (variant >= VariantCountOfKind(kind)) return FailBuild("Illegal card variant " + std::to_string(variant));
      const auto list = CardVariant(FirstVariantOfKind(kind) + variant).ioTypes;
      types.assign(list.begin(), list.end());
      card.variant = variant;
    } else {
      types.resize(cardByte);
      for (uint8_t& t : types)
        if (!cursor.Next(t)) return FailBuild("Declaration stream too short");
    }
    card.ioCount = static_cast<uint8_t>(types.size());
    const std::size_t firstOfSlot = entries.size();
    for (std::size_t position = 0; position < types.size(); ++position) {
      const uint8_t t = types[position];
      // At most kMaxUnitIos entries, checked before each push, so firstIo and ioCount fit their
      // bytes.
      if (entries.size() >= kMaxUnitIos) return FailBuild("Too many IOs");
      if (t >= kIoTypeCount) return FailBuild("Installation failed " + std::to_string(t));
      const IoTypeDef& type = IoType(t);
      // Parameter indexes are bytes in the image: every I/O's first one
      // must fit.
      if (parameters + type.parameters.size() > kMaxUnitParameters || parameters > 255)
        return FailBuild("Too many params");
      IoEntry entry;
      entry.parameterCount = static_cast<uint8_t>(type.parameters.size());
      // Fits a byte because of the check above. With 250 parameters before it, an I/O of 7 passes
      // (first index 250, total 257), and any later I/O fails.
      entry.firstParameter = static_cast<uint8_t>(parameters);
      entry.ioClass = type.ioClass;
      entry.ioType = t;
      entries.push_back(entry);
      parameters += type.parameters.size();
      compile.ioTypeInUse[t] = true;
      if (!isTemplate) {
        uint8_t& highest = compile.HighestParameterCount(type.ioClass);
        highest = std::max<uint8_t>(highest, entry.parameterCount);
      }
      // desiredParameters must list codes ascending in this slot * 32 + position order, since its
      // cursor only moves on a match. A matched I/O sets the bit numbered by the kClassDo I/Os
      // before it. For example, slot 1 position 2 (code 34) after two such I/Os sets bit 2. No bit
      // past 15 is set.
      const uint32_t code = static_cast<uint32_t>(slot) * 32 + static_cast<uint32_t>(position);
      if (desiredCursor < desiredParameters.size() && desiredParameters[desiredCursor] == code) {
        ++desiredCursor;
        if (classOneIos < 16) record.desiredAddressFlags = static_cast<uint16_t>(record.desiredAddressFlags | 1u << classOneIos);
      }
      // Counted after the check, so an I/O's own class never counts toward its own bit.
      if (type.ioClass == kClassDo) ++classOneIos;
    }
    // One size byte for each I/O's variable-size parameter, in I/O order.
    for (std::size_t i = firstOfSlot; i < entries.size(); ++i) {
      // These bytes come after all of the slot's type bytes, or right after a variant's card byte.
      // An I/O type with two or more variable-size parameters is rejected.
      const int variable = VariableSizeParameterCount(entries[i].ioType);
      if (variable > 1) return FailBuild("Double Jeopardy");
      if (variable == 1 && !cursor.Next(entries[i].variableSize)) return FailBuild("Declaration stream too short");
    }
  }
  record.ioEntries = std::move(entries);
  record.ioCount = static_cast<uint8_t>(record.ioEntries.size());
  return 0;
}

// Keeps, per class and parameter position, the first name seen. A later name that differs ignoring
// case replaces it with a single space. Positions outside the table are ignored.
void SystemCompiler::NoteParameterName(int ioClass, std::size_t position, const char* name) {
  if (ioClass >= kNamedIoClasses || position >= kParameterNamePositions) return;
  std::string& held = parameterNames[static_cast<std::size_t>(ioClass)][position];
  if (held.empty())
    held = name;
  else if (strcasecmp(held.c_str(), name) != 0)
    held = " ";
}

// Builds the image in order: FillIoEntries, the byte layout of each I/O's parameters, and the bit
// area placed in front with every byte offset shifted by its size. Then come bit positions for map
// entries and links, log words, the record's tables and preset mask, and SerializeUnitImage.
// Returns 0, or -1 with compile.buildMessage set. A failure after FillIoEntries leaves the new
// cards and I/O entries in the record.
int SystemCompiler::BuildUnitImage(UnitRecord& record) {
  compile.imageBuffer.fill(0);
  int rc = FillIoEntries(record);
  if (rc < 0) return rc;
  const bool isTemplate = &record == &templateRecord;

  // Parameters in unit order; each I/O's values from an even offset, its
  // variable-size parameter after the others.
  std::vector<ParameterWork> params;
  // params holds one entry per parameter in unit order, so an I/O's parameters start at its
  // firstParameter. ioOffsets holds each I/O's start before the bit area moves it.
  std::vector<int> ioOffsets;
  std::vector<uint8_t> presetByte;  // per value byte before the bit area
  std::array<int, kBitGroups> bitsPerGroup{};
  // Indexes into params of the bit-valued parameters, in unit order. That order decides each one's
  // bit within its group.
  std::vector<std::size_t> bitParams;
  // Grows presetByte to cover from..from+count-1 and sets those bytes when the parameter is
  // preset. A zero count sets nothing.
  auto mark = [&](int from, int count, bool preset) {
    if (static_cast<int>(presetByte.size()) < from + count) presetByte.resize(static_cast<std::size_t>(from + count), 0);
    if (preset)
      for (int i = 0; i < count; ++i) presetByte[static_cast<std::size_t>(from + i)] = 1;
  };
  int o = 0;
  for (IoEntry& io : record.ioEntries) {
    ioOffsets.push_back(o);
    const IoTypeDef& type = IoType(io.ioType);
    // SIZE_MAX means no variable-size parameter. FillIoEntries allows at most one per I/O.
    std::size_t variable = SIZE_MAX;
    for (std::size_t p = 0; p < type.parameters.size(); ++p) {
      const ParameterDef& def = type.parameters[p];
      if (!isTemplate) NoteParameterName(type.ioClass, p, def.name);
      ParameterWork w;
      w.descriptor = def.descriptor;
      w.offset = o;
      // A negative size marks a bit-valued parameter, 0 one whose size the declaration gave, and
      // anything else a fixed size.
      const int typeSize = DataTypeSize(def.descriptor & kDataTypeMask);
      uint8_t s = 0;
      if (typeSize < 0) {
        // The built-in catalogue gives no group byte: the group is the
        // descriptor's top three bits.
        w.group = def.descriptor >> 5;
        ++bitsPerGroup[static_cast<std::size_t>(w.group)];
        bitParams.push_back(params.size());
      } else if (typeSize == 0) {
        s = io.variableSize;
        variable = params.size();
      } else {
        s = static_cast<uint8_t>(typeSize);
      }
      if ((def.descriptor & 0x60) == 0x60) s = static_cast<uint8_t>(s * 2);
      w.size = s;
      // The variable-size parameter is skipped here and placed after the I/O's other parameters.
      // Sizes 2, variable 5 and 1, starting from offset 0, get offsets 0, 3 and 2, and the I/O
      // ends at 8, already even.
      if (params.size() != variable) {
        mark(o, s, def.descriptor & kFlagPreset);
        o += s;
      }
      params.push_back(w);
    }
    if (variable != SIZE_MAX) {
      ParameterWork& w = params[variable];
      w.offset = o;
      mark(o, w.size, w.descriptor & kFlagPreset);
      o += w.size;
      // Written back so the I/O entry carries the size after any doubling.
      io.variableSize = w.size;
    }
    // Each I/O starts at an even offset, which EncodeImageOffset needs above 255.
    o = (o + 1) & ~1;
  }

  // The bit area goes in front of the values.
  int areaSize = 0;
  std::vector<uint8_t> bitTable;
  std::vector<uint8_t> areaPreset;
  if (!bitParams.empty()) {
    const BitArea area = LayOutBitArea(bitsPerGroup);
    // bitTable holds one byte per bit parameter, and the area holds at most kMaxBitAreaBytes
    // bytes, so every bit number fits a byte.
    if (area.usedBytes > kMaxBitAreaBytes || bitParams.size() > 255)
      return FailBuild("Too many bits " + std::to_string(bitParams.size()));
    areaSize = area.size;
    areaPreset = area.presetBytes;
    // The rounding byte, if any, is not preset.
    areaPreset.resize(static_cast<std::size_t>(areaSize), 0);
    std::array<int, kBitGroups> taken{};
    for (std::size_t index : bitParams) {
      ParameterWork& w = params[index];
      const auto g = static_cast<std::size_t>(w.group);
      // For example, the third bit parameter of a group starting at byte 2 gets bit 2 * 8 + 2 =
      // 18.
      w.bitNumber = area.groupStart[g] * 8 + taken[g]++;
      bitTable.push_back(static_cast<uint8_t>(w.bitNumber));
    }
  }
  const int imageSize = o + areaSize;
  // Byte offsets move behind the bit area, while bit parameters keep their bit numbers.
  for (int& offset : ioOffsets) offset += areaSize;
  for (ParameterWork& w : params)
    if (w.group < 0) w.offset += areaSize;
  // Only start offsets are checked. Anything above 510 has no one-byte encoding.
  for (int offset : ioOffsets)
    if (offset > kMaxValueOffset) return FailBuild("Value offset " + std::to_string(offset) + " too large");
  for (const ParameterWork& w : params)
    if (w.group < 0 && w.offset > kMaxValueOffset)
      return FailBuild("Value offset " + std::to_string(w.offset) + " too large");

  // The file's mappings and links of bit-valued parameters learn which bit
  // of its byte each one is.
  for (int slot = 0; slot < kCardSlots; ++slot) {
    const CardSlot& card = record.cards[static_cast<std::size_t>(slot)];
    for (int position = 0; position < card.ioCount; ++position) {
      const IoEntry& io = record.ioEntries[card.firstIo + static_cast<std::size_t>(position)];
      for (int p = 0; p < io.parameterCount; ++p) {
        const ParameterWork& w = params[io.firstParameter + static_cast<std::size_t>(p)];
        if (w.group < 0) continue;
        // Matches entries on slot, I/O position and parameter index. It keeps the top bit of both
        // bytes and writes the low three bits: parameterBit from the bit number, addressBit from
        // (address - 1) modulo 10000. Address 10013 gives 12 & 7 = 4, and address 0 gives 0.
        auto note = [&](MapEntry& e) {
          if (e.cardByte != slot || e.ioNumber != position || e.parameter != p) return;
          e.parameterBit = static_cast<uint8_t>((e.parameterBit & 0x80) | (w.bitNumber & 7));
          const int addressBit = e.address >= 1 ? ((e.address - 1) % 10000) & 7 : 0;
          e.addressBit = static_cast<uint8_t>((e.addressBit & 0x80) | addressBit);
        };
        for (MapEntry& e : mapEntries) note(e);
        // Only links from linkCursor onward are updated.
        for (std::size_t l = linkCursor; l < links.size(); ++l) note(links[l].entry);
      }
    }
  }

  for (const LogMapEntry& log : logMapEntries) {
    // Card and I/O indexes come from the file and are checked before they index the record.
    if (log.card >= kCardSlots) return FailBuild("Bad logshs");
    const CardSlot& card = record.cards[log.card];
    if (log.ioNumber >= card.ioCount) return FailBuild("Bad logshs");
    record.ioEntries[card.firstIo + log.ioNumber].logWord = log.logWord;
  }

  // Into the record.
  for (std::size_t j = 0; j < record.ioEntries.size(); ++j)
    record.ioEntries[j].valueOffset = EncodeImageOffset(ioOffsets[j]);
  // Counts the bit-valued parameters in all I/Os before the card's first one. This is done for
  // every slot, including slots without I/Os.
  for (CardSlot& card : record.cards) {
    std::size_t before = 0;
    for (std::size_t j = 0; j < card.firstIo && j < record.ioEntries.size(); ++j)
      for (int p = 0; p < record.ioEntries[j].parameterCount; ++p)
        if (params[record.ioEntries[j].firstParameter + static_cast<std::size_t>(p)].group >= 0) ++before;
    card.firstBitParameter = static_cast<uint8_t>(before);
  }
  record.parameterEntries.clear();
  for (const ParameterWork& w : params) {
    ParameterEntry entry;
    entry.descriptor = w.descriptor;
    entry.size = w.size;
    // For bit-valued parameters the byte is the bit number, not an encoded offset.
    entry.valueOffset = w.group >= 0 ? static_cast<uint8_t>(w.bitNumber) : EncodeImageOffset(w.offset);
    record.parameterEntries.push_back(entry);
  }
  record.parameterCount = static_cast<uint16_t>(params.size());
  record.bitAreaSize = static_cast<uint8_t>(areaSize);
  record.bitTable = std::move(bitTable);
  record.bitTableLength = static_cast<uint8_t>(record.bitTable.size());
  record.valueImageSize = static_cast<uint16_t>(imageSize);
  // One mask bit per value byte, so 13 bytes need 2 mask bytes. The vectors keep at least one byte
  // even for an empty image.
  record.valueMaskLength = static_cast<uint8_t>((imageSize + 7) / 8);
  record.valueMask.assign(std::max<std::size_t>(record.valueMaskLength, 1), 0);
  for (int b = 0; b < imageSize; ++b) {
    // Bytes in the bit area take their flag from areaPreset and the rest from presetByte. A
    // position beyond presetByte's end counts as not preset.
    const bool preset = b < areaSize ? areaPreset[static_cast<std::size_t>(b)] != 0
                                     : (static_cast<std::size_t>(b - areaSize) < presetByte.size() &&
                                        presetByte[static_cast<std::size_t>(b - areaSize)] != 0);
    if (preset) record.valueMask[static_cast<std::size_t>(b / 8)] |= static_cast<uint8_t>(1u << (b % 8));
  }
  // Zero-filled, sized twice the mask length plus the image size, and never empty.
  record.valueImage.assign(std::max<std::size_t>(2 * (record.valueMaskLength + static_cast<std::size_t>(imageSize)), 1), 0);

  // Serial I/Os start with their size parameter preset to the size the
  // declaration gave.
  for (const IoEntry& io : record.ioEntries) {
    if (io.ioClass != kClassSerialArray && io.ioClass != kClassSerialIoBlock) continue;
    const IoTypeDef& type = IoType(io.ioType);
    for (std::size_t p = 0; p < type.parameters.size(); ++p) {
      // Takes the first parameter whose name begins with size in any case. It writes one byte at
      // that parameter's decoded offset when the offset lies inside the image, then stops.
      if (strncasecmp(type.parameters[p].name, "size", 4) != 0) continue;
      const int at = DecodeImageOffset(record.parameterEntries[io.firstParameter + p].valueOffset);
      if (at < imageSize) record.valueImage[static_cast<std::size_t>(at)] = record.parameterEntries[io.firstParameter].size;
      break;
    }
  }

  // rc is the image's full length, header included.
  rc = SerializeUnitImage(record, kImageKindUnit, kImageTagLoad);
  // With the kind fixed, SerializeUnitImage fails here only when the image outgrows the buffer.
  if (rc < 0) return FailBuild("Image too large");
  record.imageLength = static_cast<uint16_t>(rc);
  return 0;
}

}  // namespace sysdef
