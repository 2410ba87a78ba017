// A two-wire RTU's "ID" line and what the last identification left of it (rtu_id_line.h).
#include "devicelink/unit/rtu_id_line.h"

#include <algorithm>
#include <bit>

#include "devicelink/dialect.h"
#include "devicelink/link/link_state.h"
#include "devicelink/unit/unit_identity.h"

namespace devicelink {

namespace {

constexpr int kPlainRtuPlatform = 733;
constexpr int kRtuX8Platform = 862;
constexpr std::size_t kMaxVersionTail = 40;

// The character at `at`, or the terminator past the end: the line's fields
// are read as far as they go and never beyond.
char At(const std::string& text, std::size_t at) { return at < text.size() ? text[at] : '\0'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// A number in the unit's way: an optional sign, then digits of the radix,
// wrapping at 32 bits. `at` is left on the character that ended it.
std::uint32_t NumberAt(const std::string& text, std::size_t& at, int radix) {
  bool negative = false;
  if (At(text, at) == '+') ++at;
  if (At(text, at) == '-') {
    negative = true;
    ++at;
  }
  std::uint32_t value = 0;
  for (int digit = DigitValue(At(text, at)); digit >= 0 && digit < radix; digit = DigitValue(At(text, at))) {
    value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
    ++at;
  }
  return negative ? 0u - value : value;
}

// As NumberAt, then past the character that ended the number, as the
// unit's fields are separated by one character of any kind.
std::uint32_t NextNumber(const std::string& text, std::size_t& at, int radix) {
  const std::uint32_t value = NumberAt(text, at, radix);
  if (at < text.size()) ++at;
  return value;
}

int LeadingDigits(const std::string& text, std::size_t at, int digits) {
  int value = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = At(text, at + static_cast<std::size_t>(i));
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "v", the field's first digit unless it is 0, its second, ".", then the
// rest of the field: 0134 gives v1.34 and 1201 gives v12.01.
std::string VersionText(const std::string& text, std::size_t field) {
  std::string version = "v";
  const char first = At(text, field);
  if (first > '0') version += first;
  if (first != '\0') {
    const char second = At(text, field + 1);
    if (second != '\0') version += second;
    version += '.';
    if (second != '\0') version += text.substr(field + 2, kMaxVersionTail);
  } else {
    version += '.';
  }
  if (const std::size_t comma = version.find(','); comma != std::string::npos) version.resize(comma);
  return version;
}

}  // namespace

int ParseRtuIdLine(const std::string& text, RtuIdLine& line) {
  line = RtuIdLine{};
  const std::size_t id = text.find("ID");
  if (id == std::string::npos) return kRtuIdMissing;
  std::size_t at = id + 2;
  if (At(text, at) == ':') {
    line.platform = kPlainRtuPlatform;
    ++at;
  } else {
    line.platform = At(text, at) == 'a' ? kRtuX8Platform : kRtuX8Platform + 1;
    if (At(text, at) == '\0' || At(text, at + 1) != ':') return kRtuIdMalformed;
    at += 2;
  }
  RtuIdRecord& r = line.record;
  r.rtuId = static_cast<int>(NextNumber(text, at, 10));
  r.preempt = static_cast<int>(NextNumber(text, at, 10));

  const std::size_t field = at;
  line.versionText = VersionText(text, field);
  at = std::min(field + 2, text.size());
  r.versionCode = static_cast<int>(NumberAt(text, at, 10));
  if (r.versionCode < 100) r.versionCode = kPlainRtuPlatform;

  const std::size_t comma = text.find(',', at);
  if (comma == std::string::npos) return kRtuIdIncomplete;

  const int esnHead = LeadingDigits(text, comma + 1, 3);
  if (esnHead >= kPlainRtuPlatform) line.platform = esnHead;
  at = comma + 1;
  const std::uint32_t esn = NextNumber(text, at, 10);
  r.esnNumber = static_cast<int>(esn);
  line.esnText = std::to_string(esn);

  RtuX8Layout& layout = line.layout;
  line.rtuX8 = line.platform >= kRtuX8Platform;
  if (line.rtuX8) {
    const auto firstMask = static_cast<int>(NextNumber(text, at, 16));
    layout.fittedMask = static_cast<int>(NextNumber(text, at, 16));
    static_cast<void>(NextNumber(text, at, 16));
    layout.idsFitted = std::popcount(static_cast<unsigned>(layout.fittedMask));
    layout.inUseMask = firstMask & layout.fittedMask;
    layout.idsInUse = std::popcount(static_cast<unsigned>(layout.inUseMask));
  } else {
    layout.idsInUse = layout.idsFitted = layout.inUseMask = 1;
  }
  r.idsInUse = layout.idsInUse;
  r.idsFitted = layout.idsFitted;
  r.inUseMask = layout.inUseMask;
  r.fittedMask = layout.fittedMask;
  return esnHead != 0 && layout.idsFitted > 0 ? kRtuIdComplete : kRtuIdIncomplete;
}

ConnectedRtuState& ConnectedRtu() {
  static ConnectedRtuState state;
  return state;
}

int ApplyRtuIdLine(const std::string& text, ConnectedUnitInfo& unit, RtuIdRecord* record) {
  RtuIdLine line;
  const int result = ParseRtuIdLine(text, line);
  ConnectedRtuState& rtu = ConnectedRtu();
  rtu.layout = line.layout;
  rtu.record = line.record;
  if (result < 0) return result;
  rtu.rtuId = line.record.rtuId;
  unit.unitVersion = line.versionText;
  unit.unitEsn = line.esnText;
  unit.unitVariant = line.rtuX8 ? kVariantRtuX8 : 0;
  Link().unitRole = line.rtuX8 ? UnitRole::RtuX8 : UnitRole::None;
  if (record != nullptr) *record = line.record;
  return result;
}

}  // namespace devicelink
