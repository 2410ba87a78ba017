// The DCP monitor's I/O rows: address, presence, card state, the live
// values the engine keeps and the parameters of the unit's image.
#include <cstdio>
#include <cstdlib>

#include "devicelink/debug/debug_log.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/dcp/dcp_view_walk.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/dcp/dcp_unit_words.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/crc16.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_image.h"

namespace monitor {

using sysdef::CardNode;
using sysdef::NetNode;
using sysdef::TreeIoEntry;
using sysdef::UnitNode;

namespace {

// Blocks of this length or longer are not checksummed, so their change count in ShowIoRowOf stays
// where it was.
constexpr int kBlockLimit = 512;
// Indexed by the cardState that ShowIoRowOf works out: 0 is blank, 1 is a card the capture lacks,
// 2 a missing card or entry, and 3 a card whose live code differs from its captured one.
constexpr const char* kCardStates[] = {" ", "Extra", "Missing", "BadCard"};
// Indexed by the digital-output state s in ShowIoRowOf. Every branch there yields a value from 0
// to 15, which keeps s inside these sixteen entries; indexes 0 and 3 are blank.
constexpr const char* kDoStates[] = {" ",          "Change to 0", "Change to 1", " ",          "Faulty S/C", "Faulty O/C",
                                     "Faulty Cap", "Missing Cap", "Unsure",      "Override R", "Override H", "Override 0",
                                     "Override 1", "Disabled",    "Batt Low",    "Batt Fail"};
// The index ShowIoRowOf forces whenever the unit state, the card state or the slot's configuration
// bit rules the output out.
constexpr int kDoDisabled = 13;

// The stored width of a parameter type code; 0 for a block (its length is
// the parameter's size), -1 for a code past the known ones.
int StoredWidth(int type) {
  // A -1 stops the parameter loop in ShowIoRowOf, so neither this parameter nor any later one of
  // the entry is shown.
  switch (type) {
    case 0: case 14: case 15: return 0;
    case 1: return 1;  // one bit
    case 2: case 3: case 4: case 5: case 8: case 10: case 11: case 13: return 2;
    case 6: case 7: case 9: case 12: case 16: case 17: case 18: return 4;
    default: return -1;
  }
}

// Types 13 and above show as a blank, even when StoredWidth gives them a width, so their value is
// read and counted but never written as text.
std::string ParameterText(int type, uint32_t value) {
  if (type > 12) return " ";
  switch (type) {
    case 0: return std::to_string(value);
    case 1: return value ? "1" : "0";
    // Type 3 reads the low byte as signed, so 0xFF gives "-1"; type 5 does the same with the low
    // 16 bits.
    case 3: return std::to_string(static_cast<int>(static_cast<int8_t>(value & 0xFF)));
    case 5: return std::to_string(static_cast<int>(static_cast<int16_t>(value & 0xFFFF)));
    case 7: return std::to_string(static_cast<int32_t>(value));
    // The unsigned value in %g form, so 1500000 shows as "1.5e+06".
    case 10: case 11: case 12: return Format("%g", static_cast<double>(value));
    default: return std::to_string(value);
  }
}

}  // namespace

// Gathers into one value what a unit's rows need. It holds the live and captured flags, the
// address prefix, the engine's facts and status, and the bad-card bits. When the engine has no
// facts for the unit, the fact fields stay as DcpUnitWords starts them.
DcpUnitWords UnitWordsOf(const DcpModelRefs& refs, const UnitNode& unit) {
  DcpUnitWords w;
  w.present = (unit.flags & sysdef::kNodeLive) != 0;
  // A unit with ESN text "ABC" on network 3 gets the prefix "3:ABC:"; a unit without an owner gets
  // an empty prefix.
  if (const NetNode* net = unit.Owner())
    w.addressPrefix.append(std::to_string(net->id)).append(1, ':').append(unit.esnText).append(1, ':');
  w.captured = (unit.flags & sysdef::kNodeCaptured) != 0;
  if (refs.engine) {
    if (const DcpUnitFacts* f = refs.engine->FindFacts(unit)) {
      w.state = f->state;
      w.firmware = f->firmware;
      w.battery = f->battery;
      w.via = f->via;
      w.routeKind = f->routeKind;
      w.dataCollection = (f->platform & kPlatformDcp) != 0;
      w.configuration = f->configuration;
      w.options = f->options;
      w.optionFlags = f->optionFlags;
      w.chargerCard = (f->setupWord & kUnitChargerCard) != 0;
      w.firmwareText = f->firmwareText;
    }
    // The status may be null; UnitRow and the digital-output state both check for that.
    w.status = refs.engine->StatusOf(unit);
  }
  for (int c = 0; c < unit.CardCount(); ++c) {
    const CardNode& card = *unit.CardAt(c);
    // A changed card in slot 2 sets bit 2 (value 4). Cards numbered 8 or above are not recorded,
    // because the field holds eight bits.
    if (card.number < 8 && card.code != card.codeAsCreated) w.badCards = static_cast<uint8_t>(w.badCards | 1u << card.number);
  }
  return w;
}

// A null record is never fully defined. UnitStatusText reports a record without a kind in card
// slot 1 as "PartDef".
bool RecordFullyDefined(const sysdef::UnitRecord* record) { return record && record->cards[1].cardKind != 0; }

// Looks up records by ESN through a map that is built lazily. The map is rebuilt whenever the
// model pointer, the address of its record storage or the record count changes, so a model whose
// unit vector moved or resized is re-indexed before any lookup.
sysdef::UnitRecord* DcpMonitorViews::RecordOf(sysdef::SystemCompiler* model, const UnitNode& unit) {
  if (!model) return nullptr;
  if (model != indexedModel_ || model->units.data() != indexedRecords_ || model->units.size() != indexedCount_) {
    recordIndex_.clear();
    // The first record whose card-0 ESN matches wins over one whose own
    // ESN does, as the model's own lookup has it.
    for (sysdef::UnitRecord& r : model->units)
      if (r.secondEsn[0] != 0) recordIndex_.emplace(r.secondEsn, &r);
    // emplace never overwrites, so among records sharing a key the entry inserted first stays.
    for (sysdef::UnitRecord& r : model->units) recordIndex_.emplace(r.esn, &r);
    indexedModel_ = model;
    indexedRecords_ = model->units.data();
    indexedCount_ = model->units.size();
  }
  // Gives null for a unit whose ESN no record holds; the I/O rows then show no image parameters.
  const auto at = recordIndex_.find(unit.esn);
  return at == recordIndex_.end() ? nullptr : at->second;
}

// Shows a single row outside the unit walk, as the direct links need, by working out the unit's
// words and record afresh. With no engine nothing is shown, because ShowIoRowOf reads the engine's
// I/O status unchecked.
void DcpMonitorViews::ShowIoRow(const DcpModelRefs& refs, NetNode& net, UnitNode& unit, CardNode& card,
                                TreeIoEntry& entry, int row, int kind) {
  if (!refs.engine) return;
  ShowIoRowOf(refs, net, unit, UnitWordsOf(refs, unit), RecordOf(refs.model, unit), card, entry, row, kind);
}

// Fills one I/O row; a row below 0 means the entry is off the shown tab, and then only the counts
// and the entry's stored state are updated. The order is: address and presence, the live values,
// the image parameters in the columns the live values left, then blanks when nothing was written.
// Every column passes through SetCell, which adds columnOffset_.
void DcpMonitorViews::ShowIoRowOf(const DcpModelRefs& refs, NetNode& /*net*/, UnitNode& unit, const DcpUnitWords& words,
                                  sysdef::UnitRecord* record, CardNode& card, TreeIoEntry& entry, int row, int kind) {
  const bool directIo = kind == kDcpKindDirectIo;
  const int ioKind = DcpKindOfIo(entry.kind);
  const bool unitLive = (unit.flags & sysdef::kNodeLive) != 0;
  const bool cardLive = (card.flags & sysdef::kNodeLive) != 0;
  const bool entryLive = (entry.flags & sysdef::kNodeLive) != 0;
  const bool present = unitLive && cardLive && entryLive;
  // The first test that matches wins. A card absent from the capture is 1. A changed code is 3. A
  // captured card with no live code, or a live unit whose card or entry is not live, is 2.
  int cardState = 0;
  if (card.codeAsCreated == 0) cardState = 1;
  else if (card.code != card.codeAsCreated) cardState = 3;
  else if (card.code == 0 || (unitLive && (!cardLive || !entryLive))) cardState = 2;
  const bool names = options.showNames;
  if (row >= 0) {
    if (names) SetCell(row, 1, unit.name);
    // Made by hand: every row of every refresh makes one.
    std::string address = names ? std::string() : words.addressPrefix;
    // Prefix "3:ABC:", card 2 and entry 0 give "3:ABC:2.1". With names shown the prefix is
    // dropped, giving "2.1", because the unit's name fills column 1.
    address.append(std::to_string(card.number)).append(1, '.').append(std::to_string(entry.number + 1));
    SetCell(row, 2, address);
    SetCell(row, 3, present ? "Yes" : "No");
    if (!directIo) SetCell(row, 4, kCardStates[cardState]);
    // Overwrites the presence cell written just above for every analogue input of a unit that
    // reports an analogue error.
    if (!directIo && ioKind == kDcpKindAnIns && (words.optionFlags & kUnitAnalogueError)) SetCell(row, 3, "Error");
  }
  const bool dcp = sysdef::UnitRecordIsDcp(record);
  // The record's I/O of this entry, when the card was captured.
  const sysdef::IoEntry* io = nullptr;
  // The image I/O is the slot's firstIo plus the entry number. It is kept only when the slot kind
  // is from 2 to 19, the entry lies within the slot's ioCount and the index falls inside
  // ioEntries.
  if (record && card.codeAsCreated != 0 && card.number < sysdef::kCardSlots) {
    const sysdef::CardSlot& slot = record->cards[card.number];
    const std::size_t at = static_cast<std::size_t>(slot.firstIo) + static_cast<std::size_t>(entry.number);
    if (slot.cardKind >= 2 && slot.cardKind <= 19 && entry.number >= 0 && entry.number < slot.ioCount &&
        at < record->ioEntries.size())
      io = &record->ioEntries[at];
  }
  uint32_t written = 0;  // columns (before the offset) the live values filled
  // Marks the column before writing, so that the parameter loop skips any column the live values
  // took; it returns SetCell's result.
  auto cell = [&](int column, const std::string& text) {
    written |= 1u << column;
    return SetCell(row, column, text);
  };
  // Set whenever a value cell was written; a visible row that ends with it clear gets its value
  // columns blanked.
  bool filled = false;
  const IoStatus& live = refs.engine->IoStatusOf(entry);

  // The live values, on the kind's own tab.
  if (row >= 0 && !directIo && ioKind == kDcpKindDigIns) {
    filled = true;
    if (entry.flags & kIoValueUnknownFlag) {
      for (int c : {5, 6, 7}) cell(c, " ");
    } else {
      cell(5, (live.count & 1) && !(live.flags & kDiStateUnknown) ? "On" : " ");
      const std::string now = live.flags & kDiCountUnknown ? " " : std::to_string(live.count >> 1);
      // The old text is read first so that a falling count can be logged. When the cell already
      // holds the value, column 6 is still marked as written, so the image's parameter cannot
      // replace it.
      if (!list_.CellIs(row, 6 + columnOffset_, now)) {
        const std::string old = list_.CellText(row, 6 + columnOffset_);
        cell(6, now);
        if (!old.empty() && old != " " && now != " " && std::atol(now.c_str()) < std::atol(old.c_str()))
          devicelink::LogText(Format("%s DI%u.%u was %s now %s!\r\n", unit.esnText.c_str(), card.number,
                                  static_cast<unsigned>(entry.number + 1), old.c_str(), now.c_str()));
      } else {
        written |= 1u << 6;
      }
    }
  }
  // Worked out on every tab and for off-tab entries as well, because the result is stored in
  // entry.monitor[1].
  if (ioKind == kDcpKindDigOuts) {
    uint16_t word = live.outputWord;
    int d = 0, a = 0;
    // With a fully defined DCP record, the image's "flags" parameter replaces the live word,
    // except for the bits under mask 0xC10, which come from the live word. The "desired" and
    // "actual" parameters give d = 2 and a = 1.
    if (dcp && RecordFullyDefined(record) && io) {
      const uint32_t flags = refs.model->GetParamByName(record, io, "flags");
      if (flags != 0xFFFFFFFFu) word = static_cast<uint16_t>((flags & ~0xC10u) | (word & 0xC10u));
      // A parameter the record lacks reads as all bits set: not a value.
      auto on = [&](const char* name) {
        const uint32_t v = refs.model->GetParamByName(record, io, name);
        return v != 0 && v != 0xFFFFFFFFu;
      };
      d = on("desired") ? 2 : 0;
      a = on("actual") ? 1 : 0;
      // When bit 0x40 is clear, bits 0x20 and 0x04 are cleared, and 0x04 is set again only from
      // "actual".
      if (!(word & 0x40)) {
        word = static_cast<uint16_t>(word & ~0x24u);
        if (a == 1) word |= 0x04;
      }
    } else if (!dcp) {
      d = word & 0x2 ? 2 : 0;
    }
    // Firmware 3094 gives 534, which passes the test for above 533 below.
    const int fw = words.firmware % 2560;
    const UnitStatus* st = words.status;
    // The first matching rule sets s: battery states 1 and 2 give 15 and 14; then the capacitor
    // fault; then the charger card; then bit 0x40 (4 to 6); then bits 0x300 (9 to 11); then bit
    // 0x800 (11 or 12); otherwise bit 0x80 gives 8, or the low two bits are used.
    int s;
    if (st && st->batteryState == 1) s = 15;
    else if (st && st->batteryState == 2) s = 14;
    else if ((words.optionFlags & kUnitCapacitorFault) && fw > 533) s = 6;
    else if (words.chargerCard && card.code == 758) s = 7;
    else if (word & 0x40) s = word & 0x08 ? (fw < 534 ? 6 : 5) : 4;
    else if (word & 0x300) s = 8 + ((word & 0x300) >> 8);
    else if (word & 0x800) s = word & 0x400 ? 12 : 11;
    else s = word & 0x80 ? 8 : word & 3;
    // A blank result becomes a + d: desired alone gives 2 ("Change to 1"), actual alone gives 1
    // ("Change to 0"), and both give 3, which is blank.
    if (dcp && (s == 0 || s == 3)) s = a + d;
    const int low = words.state & 0xFF, high = words.state >> 8;
    // Cards numbered 32 or above get no bit, so the configuration tests below never disable them.
    const uint32_t slotBit = card.number < 32 ? 1u << card.number : 0u;
    // An absent entry is blank. A nonzero card state, or a state low byte of 0, gives Disabled.
    // Low byte 3 disables when the high part is 7 or the slot's bit is set from bit 16 up. Low
    // byte 255 on engine v3.01 or later disables when the slot's bit differs between the inverted
    // low byte and bits 16 to 23.
    if (!present) s = 0;
    else if (cardState != 0) s = kDoDisabled;
    else if (low == 0) s = kDoDisabled;
    else if (low == 3 && (high == 7 || ((words.configuration >> 16) & slotBit))) s = kDoDisabled;
    else if (low == 255 && devicelink::VersionAtLeast(refs.engine->VersionText(), "v3.01") &&
             (((~words.configuration & 0xFF) ^ (words.configuration >> 16 & 0xFF)) & slotBit))
      s = kDoDisabled;
    entry.monitor[1] = s;
    // A link row has one state text, the output side's.
    if (row >= 0 && informationColumn_ > 0 && (!directIo || columnOffset_ == 5)) {
      filled = true;
      cell(informationColumn_, kDoStates[s]);
    }
  }

  // The parameters of the unit's image.
  const bool paramsShown = io && !((entry.flags & kIoValueUnknownFlag) && !dcp);
  // The parameter whose nonzero value counts the entry as on: 0 for digital ins and outs, 3 for
  // scripts, and -1 (none) for every other kind.
  const int onParameter = ioKind == kDcpKindDigIns || ioKind == kDcpKindDigOuts ? 0 : ioKind == kDcpKindScripts ? 3 : -1;
  if (paramsShown) {
    for (int j = 0; j < io->parameterCount; ++j) {
      // A direct-IO row shows only the first two parameters, in columns 4 and 5 relative to the
      // offset.
      if (directIo && j > 1) break;
      const std::size_t at = static_cast<std::size_t>(io->firstParameter) + static_cast<std::size_t>(j);
      // A parameter past the image's list ends the loop, as an unknown type does below.
      if (at >= record->parameterEntries.size()) break;
      const sysdef::ParameterEntry& p = record->parameterEntries[at];
      const int type = p.descriptor & sysdef::kDataTypeMask;
      const int width = StoredWidth(type);
      if (width < 0) break;
      uint32_t value = 0;
      int stored = width;
      const uint8_t* bytes = nullptr;
      if (width == 0) {
        // A block shows how often it changed. Its range is checked against
        // the image as well as against the largest block.
        const std::size_t offset = static_cast<std::size_t>(sysdef::DecodeImageOffset(p.valueOffset));
        const std::size_t length = p.size;
        stored = static_cast<int>(length);
        // The entry's monitorValue holds the last CRC and reserved holds the change count. The
        // first CRC seen, while monitorValue is -1 and reserved is 0, is only stored. CRCs A, A, B
        // over three refreshes give counts 0, 0, 1.
        if (length != 0 && length < kBlockLimit && offset + length <= record->valueImage.size()) {
          bytes = record->valueImage.data() + offset;
          const uint16_t crc = platform::Crc16Modbus(bytes, length);
          if (static_cast<int32_t>(crc) != entry.monitorValue) {
            if (entry.monitorValue != -1 || entry.reserved != 0) ++entry.reserved;
            entry.monitorValue = crc;
          }
        }
        value = static_cast<uint32_t>(entry.reserved);
      } else {
        // A bit parameter reads one bit of the first byte. Other parameters are assembled with the
        // last byte most significant, so bytes 0x34 0x12 give 0x1234. A null pointer leaves the
        // value at 0 and stored at the type's width.
        int size = 0, bit = -1;
        bytes = sysdef::SystemCompiler::ParameterValue(*record, p, &size, &bit);
        if (bytes) {
          if (bit >= 0) {
            value = *bytes >> bit & 1u;
          } else {
            for (int b = size - 1; b >= 0; --b) value = value << 8 | bytes[b];
          }
          stored = size;
        }
      }
      // On a direct-IO row only digital outputs count as on, and they count under the Direct IO
      // kind.
      if (j == onParameter && value != 0) {
        if (!directIo) ++counts_[static_cast<std::size_t>(kind)][kCountOn];
        else if (ioKind == kDcpKindDigOuts) ++counts_[kDcpKindDirectIo][kCountOn];
      }
      // An off-tab entry stops once its on parameter has been read; a kind with no on parameter
      // stops after parameter 0.
      if (row < 0) {
        if (j >= onParameter) break;
        continue;
      }
      const int column = directIo ? j + 4 : j + 5;
      if (!directIo && (written >> column & 1u)) continue;
      std::string text;
      // Any card state other than 0 blanks every parameter of the row.
      if (cardState != 0) text = " ";
      else if (ioKind == kDcpKindDigIns && j == 2 && value < 0xFFFFFF) text = DcpDiPeriodText(value, options.showRates);
      else if (ioKind == kDcpKindAnIns && !options.detailMode && j == 5) {
        static const char* const kRanges[] = {"Voltage", "4-20mA", "0-5mA", " "};
        // Bits 4 and 5 pick the range: 0x10 gives "4-20mA", and 0x30 gives a blank.
        text = kRanges[value >> 4 & 3];
      } else if (ioKind == kDcpKindAnIns && !options.detailMode && j == 6 && value < 9) {
        static const int kFilters[] = {0, 3, 5, 10, 12, 15, 17, 22, 24};
        // A table lookup, so a value of 3 shows "10"; values of 9 and above fall through to the
        // plain text.
        text = Format("%u", static_cast<unsigned>(kFilters[value]));
      } else if (ioKind == kDcpKindScripts && options.showRates && (j == 6 || j == 7)) {
        // Shows 1843200 divided by the value, to one decimal: 18432 gives "100.0". A zero shows as
        // a blank rather than being divided.
        text = value == 0 ? " " : Format("%.1f", 1843200.0 / value);
      } else {
        text = ParameterText(type, value);
      }
      filled = true;
      const int changed = cell(column, text);
      // Logs up to four raw bytes whenever a digital input's period cell changes; bytes past
      // stored stay 0.
      if (changed && ioKind == kDcpKindDigIns && j == 2 && !directIo) {
        unsigned b[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4 && bytes && k < stored; ++k) b[k] = bytes[k];
        devicelink::LogText(Format("%s DI%u.%u|%u=%02X%02X %02X%02X=%s\r\n", unit.esnText.c_str(), card.number,
                                static_cast<unsigned>(entry.number + 1), static_cast<unsigned>(stored), b[0], b[1],
                                b[2], b[3], text.c_str()));
      }
    }
  } else if (row < 0) {
    return;
  }
  // Blanks the value columns of a visible row nothing wrote, so that text from an earlier refresh
  // does not stay. Direct-IO rows are left as they are.
  if (row < 0 || filled || directIo) return;
  if (ioKind == kDcpKindDigIns) {
    cell(5, " ");
    cell(6, " ");
  } else if (ioKind == kDcpKindDigOuts) {
    cell(5, " ");
    if (informationColumn_ > 0) cell(informationColumn_, " ");
  } else if (ioKind == kDcpKindAnIns) {
    cell(5, " ");
  }
}

}  // namespace monitor
