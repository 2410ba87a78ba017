// The unit image builder. Its first step, here, lays the record's cards and
// I/Os out from the declaration stream; the parameter entries, the value
// image and mask and the serialised image follow from that layout.
#include <cstring>

#include "devicelink/debug_log.h"
#include "sysdef/card_catalogue.h"
#include "sysdef/system_compiler.h"

namespace sysdef {

namespace {

constexpr std::size_t kMaxUnitIos = 64;
constexpr std::size_t kMaxUnitParameters = 257;

class StreamCursor {
public:
  explicit StreamCursor(const std::vector<uint8_t>& stream) {
    uint16_t length = 0;
    if (stream.size() >= 2) std::memcpy(&length, stream.data(), sizeof length);
    data_ = stream.data() + (stream.size() >= 2 ? 2 : stream.size());
    end_ = data_ + std::min<std::size_t>(length, stream.size() >= 2 ? stream.size() - 2 : 0);
  }
  bool Next(uint8_t& byte) {
    if (data_ == end_) return false;
    byte = *data_++;
    return true;
  }

private:
  const uint8_t* data_;
  const uint8_t* end_;
};

int Fail(const std::string& message) {
  devicelink::ConsoleWrite(message + "\n");
  return -1;
}

// Whether a slot's kind byte is followed by a card byte and its I/Os: slot
// 0 always; slot 1 for a real card; later slots for kind 0, or for a real
// card while slot 1 holds one.
bool SlotContinues(int slot, int kind, int slot1Kind) {
  if (slot == 0) return true;
  if (slot == 1) return kind >= 2;
  if (kind == 1) return false;
  return kind == 0 || slot1Kind >= 2;
}

int VariableParameterCount(int type) {
  int count = 0;
  for (const ParameterDef& p : IoType(type).parameters)
    if (DataTypeSize(p.descriptor & kDataTypeMask) == 0) ++count;
  return count;
}

}  // namespace

int SystemCompiler::FillIoEntries(UnitRecord& record) const {
  StreamCursor cursor(record.declarationStream);
  uint8_t skipped = 0;
  if (!cursor.Next(skipped) || !cursor.Next(skipped)) return Fail("Declaration stream too short");
  std::vector<IoEntry> entries;
  std::size_t parameters = 0;
  int slot1Kind = 0;
  for (int slot = 0; slot < kCardSlots; ++slot) {
    CardSlot& card = record.cards[static_cast<std::size_t>(slot)];
    card.firstIo = static_cast<uint8_t>(entries.size());
    card.firstBitParameter = 0;
    card.ioCount = 0;
    card.variant = 0;
    uint8_t kind = 0;
    if (!cursor.Next(kind)) return Fail("Declaration stream too short");
    card.cardKind = kind;
    if (kind >= kCardKindCount) return Fail("Illegal card type " + std::to_string(kind));
    if (slot == 0 && kind <= 1) return Fail("Must specify Card 0");
    if (slot == 1) slot1Kind = kind;
    if (!SlotContinues(slot, kind, slot1Kind)) continue;

    uint8_t cardByte = 0;
    if (!cursor.Next(cardByte)) return Fail("Declaration stream too short");
    std::vector<uint8_t> types;
    if (cardByte & 0x80) {
      const auto variant = static_cast<uint8_t>(~cardByte);
      if (variant >= VariantCountOfKind(kind)) return Fail("Illegal card variant " + std::to_string(variant));
      const auto list = CardVariant(FirstVariantOfKind(kind) + variant).ioTypes;
      types.assign(list.begin(), list.end());
      card.variant = variant;
    } else {
      types.resize(cardByte);
      for (uint8_t& t : types)
        if (!cursor.Next(t)) return Fail("Declaration stream too short");
    }
    card.ioCount = static_cast<uint8_t>(types.size());
    const std::size_t firstOfSlot = entries.size();
    for (uint8_t t : types) {
      if (entries.size() >= kMaxUnitIos) return Fail("Too many IOs");
      if (t >= kIoTypeCount) return Fail("Installation failed " + std::to_string(t));
      const IoTypeDef& type = IoType(t);
      if (parameters + type.parameters.size() > kMaxUnitParameters) return Fail("Too many params");
      IoEntry entry;
      entry.parameterCount = static_cast<uint8_t>(type.parameters.size());
      entry.firstParameter = static_cast<uint8_t>(parameters);
      entry.ioClass = type.ioClass;
      entry.ioType = t;
      entries.push_back(entry);
      parameters += type.parameters.size();
    }
    // One size byte for each I/O's variable-size parameter, in I/O order.
    for (std::size_t i = firstOfSlot; i < entries.size(); ++i) {
      const int variable = VariableParameterCount(entries[i].ioType);
      if (variable > 1) return Fail("Double Jeopardy");
      if (variable == 1 && !cursor.Next(entries[i].variableSize)) return Fail("Declaration stream too short");
    }
  }
  record.ioEntries = std::move(entries);
  record.ioCount = static_cast<uint8_t>(record.ioEntries.size());
  return 0;
}

}  // namespace sysdef
