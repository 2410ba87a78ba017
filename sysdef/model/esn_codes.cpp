// ESN packing, placeholder card ESNs and unit keys.
#include <bit>

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

void SystemCompiler::MakePlaceholderCardEsn(int cardKind, EsnBytes& out) {
  const std::size_t kind = cardKind >= 0 && cardKind < kPlaceholderCounters ? static_cast<std::size_t>(cardKind) : 0;
  const uint16_t model = DeviceCardType(static_cast<int>(kind));
  out[0] = static_cast<uint8_t>(model >> 4);
  out[1] = static_cast<uint8_t>((model & 0xF) << 4);
  out[2] = 0xEE;
  // Ten decimal digits of the counter, packed two a byte.
  uint64_t counter = placeholderCounters[kind];
  for (int i = 7; i >= 3; --i) {
    const auto low = static_cast<uint8_t>(counter % 10);
    counter /= 10;
    const auto high = static_cast<uint8_t>(counter % 10);
    counter /= 10;
    out[static_cast<std::size_t>(i)] = static_cast<uint8_t>(high << 4 | low);
  }
  ++placeholderCounters[kind];
  lastPlaceholderKind = static_cast<int>(kind);
}

void SystemCompiler::ReleasePlaceholderCardEsn() {
  uint32_t& counter = placeholderCounters[static_cast<std::size_t>(lastPlaceholderKind)];
  if (counter > 0) --counter;
}

void SystemCompiler::AssignUnitKey(UnitRecord& record) const {
  uint16_t key = 20000;
  for (std::size_t i = 12; i < 16; ++i) {
    const int digit = (i < record.esnText.size() ? static_cast<unsigned char>(record.esnText[i]) : 0) - '0';
    key = static_cast<uint16_t>(key * 10 + digit);
  }
  auto taken = [this](uint16_t k) {
    for (const UnitRecord& u : units)
      if (u.unitKey == k) return true;
    return false;
  };
  // Steps of 10000 in 16 bits visit 4096 keys, about 2500 of them in range:
  // more than the table can hold.
  for (int step = 0; step < 4096; ++step) {
    if (key > 20000 && key < 60000 && !taken(key)) break;
    key = static_cast<uint16_t>(key + 10000);
  }
  record.unitKey = key;
}

int PopCount(uint32_t value) { return std::popcount(value); }

}  // namespace sysdef
