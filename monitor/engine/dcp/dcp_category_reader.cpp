// The DCP engine's category reader: the exchange, the direct reads of the
// base ("net 1", "unit n") and the listing lines that carry the network
// structure (networks, units, cards). Every field is read through
// line_fields.h, so a short or garbled line is refused, never read past.
// ReadCategoryListing and ReadDirectReply take a ListingSource, so the fuzz
// target drives them without a port. The reader also counts the units whose
// record has serial data the controller cannot reach (problem categories
// 11, 12 and 13), and sets DcpUnitFacts::hibernationWanted from the unit
// record's hibernationOptions whenever a listing line meets the unit.
#include "devicelink/link/binary_frame.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/shared/network_cycle.h"
#include "devicelink/shared/problem_table.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/dcp/dcp_unit_words.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/clock.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;
using sysdef::NetNode;
using sysdef::UnitNode;

namespace {

// This bit is set on every unit by MarkUnits(true) when a units, arecs or cards listing starts.
// Each unit line clears it for its unit, and units still marked at the end lose their live flag.
constexpr uint32_t kUnitUnseen = 0x01;
// Progress is a unit line, a Total line, a configuration idle mark or an event. With none of these
// for this long, a listing ends as failed. The same limit bounds the whole of ReadDirectReply.
constexpr uint32_t kIdleMs = 5000;
constexpr int kLineSize = 1024;
constexpr uint32_t kLineMs = 3500;

// When a binary frame has arrived, it is handled in place of the line that was read with it.
bool FrameWaiting() { return devicelink::FrameReceiverOfLink().Ready(); }

// The platform flags a firmware word stands for when the unit gives none.
uint8_t DerivedPlatform(int major, int word) {
  // Example: major 13 gives 13 % 10 = 3, so the flags are kPlatformDcp alone. Word 2565 gives q =
  // 1, so the flags are Sensor | Other. Word 5120 gives q = 2, so there are no flags.
  if (major % 10 == 3) return kPlatformDcp;
  const int q = word / 2560;
  uint8_t flags = 0;
  if (q & 1) flags |= kPlatformSensor;
  if (!(q & 2)) flags |= kPlatformOther;
  return flags;
}

// The progress a unit's state stands for in the host's state table; -1
// when the table has none.
int DcpStateProgress(int state) {
  // State 0x42 is read as 0x61 before the shift. Example: 0x42 becomes 0x61, which gives row 24;
  // 0x10 gives row 4.
  const int row = (state == 0x42 ? 0x61 : state) >> 2;
  return UnitStateProgressV138(row);
}

// The charger card a unit's cards call for: one expected (815) that the
// unit does not report.
bool ChargerMissing(const sysdef::UnitNode& unit, const int codes[6]) {
  // Each reported 815 counts -1 and each tree card created as 815 counts +1. Example: the tree has
  // 815 in slots 1 and 3 and the line reports it only in slot 1, so the balance is 1 and the card
  // is missing.
  int balance = 0;
  for (int slot = 0; slot < 6; ++slot) {
    if (codes[slot] == 815) --balance;
    if (const sysdef::CardNode* card = unit.FindCard(slot); card && card->codeAsCreated == 815) ++balance;
  }
  return balance > 0;
}

}  // namespace

void DcpMonitorEngine::MarkUnits(bool set) {
  if (!tree_) return;
  // The walk is limited to 256 networks of up to 600 units each.
  for (int n = 0; n < tree_->NetworkCount() && n < 256; ++n) {
    NetNode& net = *tree_->NetworkAt(n);
    for (int u = 0; u < net.UnitCount() && u < 600; ++u) {
      UnitNode& unit = *net.UnitAt(u);
      if (set) {
        unit.flags |= kUnitUnseen;
      } else if (unit.flags & kUnitUnseen) {
        // Still unseen at the end of a listing: gone from the air.
        if (unit.flags & sysdef::kNodeLive) SetUnitLiveChanged(true);
        unit.flags &= ~(kUnitUnseen | sysdef::kNodeLive);
      }
    }
  }
}

// One listing read: the working state of Part of the reader that walks lines.
class DcpListing {
public:
  // One DcpListing lives for one Run. Its fields carry the header context from line to line.
  DcpListing(DcpMonitorEngine& e, int index) : e_(e), index_(index) {}

  int Run(ListingSource& source);

private:
  // Next reads on, End closes the listing as an ordinary end, and Abandon returns a failure.
  enum class Line { Next, End, Timeout, Abandon };
  Line UnitLine(const std::string& line, int n);
  Line GatewayNetwork(int id, int parent, const std::string& baseEsn, UnitNode* via);
  // Moves the unit that holds `id` out of the way; false when it cannot go.
  bool FreeId(NetNode& net, int id);
  UnitNode* Renumber(NetNode& net, UnitNode& unit, int id);
  bool Initialise(NetNode& net, UnitNode& unit, const std::string& esn, int n);
  void ReadUnitFacts(const std::string& line, const DcpUnitLineWords& words, NetNode& net, UnitNode& unit);
  void ReadUnitOptions(const DcpUnitLineWords& words, UnitNode& unit);
  void CountRecord(const UnitNode& unit, DcpUnitFacts& facts);
  void CountFirmware(const UnitNode& unit, const DcpUnitFacts& facts);
  void Cards(UnitNode& unit, const int codes[6], bool haveCodes);
  // The counts of units whose serial data the controller cannot reach go
  // to the problem table at the end of a listing.
  void StoreProblemCounts() const;

  DcpMonitorEngine& e_;
  int index_;
  // This gathers result bits: kReadStructure from Initialise and the bits of event lines.
  int result_ = 0;
  // net_ is null when the header's network is not in the tree. netId_ is -1 when the header's
  // number is unreadable.
  NetNode* net_ = nullptr;
  int netId_ = -1;
  // This is the number after the last "Network " on any line, used by gateway lines that carry no
  // "Unit ".
  int gatewayNet_ = -1;
  // Example: net 2, unit 5 gives 517.
  int lastKey_ = -9999;
  // When set at the end of a listing, Run reports kReadFailed and skips MarkUnits(false).
  bool skip_ = false;
  // The unit of this line was in the tree with its captured item.
  bool found_ = false;
  // Units with unmapped serial read data, with unmapped serial write data,
  // and with serial blocks their firmware cannot handle; -1 none counted.
  int unreadSerial_ = -1;
  int unwrittenSerial_ = -1;
  int oldSerialFirmware_ = -1;
  // Ages of readings count back from here.
  std::time_t start_ = platform::GetClock().Now();
};

DcpListing::Line DcpListing::GatewayNetwork(int id, int parent, const std::string& baseEsn, UnitNode* via) {
  sysdef::SystemTree& tree = *e_.tree_;
  // A network not yet in the tree is added with its parent and base ESN text, marked live, and
  // given items. A failed add abandons the listing. A known network is only marked live.
  NetNode* net = tree.FindNetwork(id);
  if (!net) {
    net = sysdef::AddNetwork(tree, id);
    if (!net) return Line::Abandon;
    net->parentId = static_cast<uint8_t>(parent);
    net->baseEsnText = baseEsn;
    net->flags |= sysdef::kNodeLive;
    e_.networksChanged = 0;
    e_.unitsChanged = 1;
    (void)via;
    e_.InsertNetworkItems(*net);
  } else {
    net->flags |= sysdef::kNodeLive;
  }
  return Line::Next;
}

bool DcpListing::FreeId(NetNode& net, int id) {
  // With no holder, the id is already free. Otherwise the holder moves to the first free id, or to
  // 255 when that call returns 0.
  UnitNode* holder = net.FindUnitById(id);
  if (!holder) return true;
  int freeId = net.FirstFreeUnitId();
  if (freeId == 0) freeId = 255;
  return Renumber(net, *holder, freeId) != nullptr;
}

// Puts the unit under `id` in its network, with its cards, facts and items.
UnitNode* DcpListing::Renumber(NetNode& net, UnitNode& unit, int id) {
  // Whether the unit is shown is checked before its items are deleted, so items are put back only
  // for a unit that had one in either view. If the reinsert fails, the unit's facts entry is
  // erased and null is returned.
  const bool shown = unit.items[0] != 0 || unit.items[1] != 0;
  e_.DeleteUnitItems(unit);
  std::unique_ptr<UnitNode> node = net.DetachUnit(&unit);
  if (!node) return nullptr;
  UnitNode* const placed = node.get();
  node->id = static_cast<uint8_t>(id);
  if (!net.InsertUnit(node)) {
    e_.facts_.erase(placed);
    return nullptr;
  }
  if (shown) e_.InsertUnitItems(net, *placed);
  return placed;
}

bool DcpListing::Initialise(NetNode& net, UnitNode& unit, const std::string& esn, int n) {
  unit.esnText = esn.substr(0, 16);
  // The BCD form is what CountRecord and CountFirmware look the record up by.
  sysdef::EsnTextToBcd(unit.esnText, unit.esn);
  // Only the system's capture marks a unit captured: one the host lists
  // beyond it stays extra.
  if (net.id == 1 && n == 1) {
    devicelink::LogText("\r\n((BaseDeleteTree))\r\n");
    unit.name = "Base";
    e_.ClearTree(kCapturedView);
    e_.ClearTree(kLiveView);
    e_.Report(&DcpReport::TreesRebuilt);
    sysdef::SystemTree& tree = *e_.tree_;
    for (int k = 0; k < tree.NetworkCount(); ++k)
      if (tree.NetworkAt(k)->parentId == 1) tree.NetworkAt(k)->baseEsnText = unit.esnText;
    e_.RebuildTrees();
    result_ |= kReadStructure;
  } else {
    devicelink::LogText("\r\n((AddExtraUnit))\r\n");
    if (unit.name.empty()) unit.name = unit.esnText;
    e_.treeChanged = 1;
    e_.InsertUnitItems(net, unit);
  }
  // A unit first met outside the units listing makes the next poll read units.
  if (index_ != kDcpUnits) e_.unitsChanged = 1;
  return true;
}

// The record of a unit the loaded system defines: its card slots go into
// the low byte of the configuration word, and its flags into the problem
// counts of serial data the controller cannot reach.
void DcpListing::CountRecord(const UnitNode& unit, DcpUnitFacts& facts) {
  // With no model or no record nothing is counted. The counters start at 0 on the first record, so
  // problems 12 and 13 are stored only when a listing met a record.
  const sysdef::UnitRecord* record = e_.model_ ? e_.model_->FindUnitByEsn(unit.esn) : nullptr;
  if (!record) return;
  facts.configuration = (facts.configuration & ~0xFFu) | record->cardMask;
  facts.hibernationWanted = static_cast<uint8_t>(record->hibernationOptions & 3);
  if (unreadSerial_ < 0) unreadSerial_ = unwrittenSerial_ = 0;
  if (record->flags & sysdef::kRecordSerialReadUnmapped) ++unreadSerial_;
  if (record->flags & sysdef::kRecordSerialOtherUnmapped) ++unwrittenSerial_;
}

// Serial blocks the unit's firmware cannot handle: counted once the line's
// firmware word is known.
void DcpListing::CountFirmware(const UnitNode& unit, const DcpUnitFacts& facts) {
  const sysdef::UnitRecord* record = e_.model_ ? e_.model_->FindUnitByEsn(unit.esn) : nullptr;
  // Example: firmware 801 is counted when the block-control flag is set. Firmware 802 is counted
  // only without kPlatformDcp. Firmware 2560 gives 2560 % 2560 = 0, so it is skipped.
  if (!record || facts.firmware % 2560 == 0) return;
  if (oldSerialFirmware_ < 0) oldSerialFirmware_ = 0;
  if ((record->flags & sysdef::kRecordSerialBlockControl1) &&
      (facts.firmware % 2560 < 802 || !(facts.platform & kPlatformDcp)))
    ++oldSerialFirmware_;
}

void DcpListing::StoreProblemCounts() const {
  // A counter still at -1 leaves its problem entry as it was. unwrittenSerial_ is set together
  // with unreadSerial_, so one check covers both.
  if (unreadSerial_ >= 0) {
    devicelink::ProblemStore(12, static_cast<uint16_t>(unreadSerial_));
    devicelink::ProblemStore(13, static_cast<uint16_t>(unwrittenSerial_));
  }
  if (oldSerialFirmware_ >= 0) devicelink::ProblemStore(11, static_cast<uint16_t>(oldSerialFirmware_));
}

// The unit's own words of a "show units" line: firmware, build text and
// configuration code, image base, configuration and hibernation, parent.
void DcpListing::ReadUnitFacts(const std::string& line, const DcpUnitLineWords& words, NetNode& net, UnitNode& unit) {
  DcpUnitFacts& facts = e_.Facts(unit);
  // Example: "FW=3.22|05" gives firmware 0x0316, and the bar sits seven characters past "FW=", so
  // the platform is 0x05. A bar further than ten characters off, or unreadable hex, falls back to
  // DerivedPlatform.
  const std::size_t fw = Find(line, "FW=");
  if (fw != kNoPos) {
    const std::optional<long> major = NumberAt(line, fw + 3);
    const std::size_t dot = Find(line, ".", fw + 3);
    const std::optional<long> minor = dot == kNoPos ? std::nullopt : NumberAt(line, dot + 1);
    if (major && minor && *major >= 0 && *major < 256 && *minor >= 0 && *minor < 256) {
      facts.firmware = static_cast<uint16_t>(*major << 8 | *minor);
      const std::size_t bar = Find(line, "|", fw);
      std::optional<unsigned> given;
      if (bar != kNoPos && bar - fw <= 10) given = HexAt(line, bar + 1, 2);
      facts.platform = given ? static_cast<uint8_t>(*given) : DerivedPlatform(static_cast<int>(*major), facts.firmware);
    }
  }
  // Firmware is counted only for units found in the tree with their items.
  if (found_) CountFirmware(unit, facts);
  facts.firmwareText = words.buildText.value_or(std::string());
  // configCode is reset on every line. It is appended to the text only when below kNoConfigCode;
  // example: build "B12" with code 4 gives "B12.4".
  facts.configCode = kNoConfigCode;
  if (ReportsConfigCode(facts.firmware) && words.configCode) {
    facts.configCode = *words.configCode;
    if (facts.configCode < kNoConfigCode) facts.firmwareText += "." + std::to_string(facts.configCode);
  }
  facts.imageBase = words.imageBase.value_or(0);
  if (words.configuration) {
    // The byte-swapped word goes above the low byte, which CountRecord fills with the card mask. A
    // change of hibernation settings is logged as a recent contact.
    facts.configuration = (facts.configuration & 0xFFu) | static_cast<uint32_t>(SwapBytes(*words.configuration)) << 8;
    if (words.hibernation) {
      const uint16_t settings = SwapBytes(*words.hibernation);
      if (settings != facts.hibernation) {
        facts.hibernation = settings;
        e_.LogRecentContact(unit.esnText, kContactHibernate);
      }
    }
  }
  // With FW= present: 1 means a parent given by "via n", 2 orphan, 3 rogue, and 0 for a network 1
  // unit with none of these. A unit elsewhere without any of them stays 1.
  if (fw != kNoPos) {
    facts.routeKind = 1;
    if (const std::optional<long> via = NumberAfter(line, "via "); via && *via >= 0 && *via < 256) {
      if (facts.via != *via) e_.treeChanged = 1;
      facts.via = static_cast<uint8_t>(*via);
    } else if (Has(line, "orphan")) {
      facts.routeKind = 2;
    } else if (Has(line, "rogue")) {
      facts.routeKind = 3;
    } else if (net.id == 1) {
      facts.routeKind = 0;
    }
  }
  // A nonzero state marks the unit live, and a change either way is reported. Without a state
  // word, hostPcModeNeeded is set.
  if (words.state) {
    facts.state = *words.state;
    const bool live = *words.state != 0;
    if (live != ((unit.flags & sysdef::kNodeLive) != 0)) SetUnitLiveChanged(true);
    if (live) unit.flags |= sysdef::kNodeLive;
    else unit.flags &= ~sysdef::kNodeLive;
    // Only units with a captured status record take the state and the progress. A state with no
    // table row leaves the progress as it was.
    if (UnitStatus* status = e_.StatusOf(unit)) {
      status->unitState = static_cast<uint8_t>(*words.state & 0xFF);
      const int progress = DcpStateProgress(*words.state & 0xFF);
      if (progress >= 0) status->progress = static_cast<int8_t>(progress);
    }
  } else {
    devicelink::ConsoleWrite("\r\n>>> PCMODE <<<\r\n");
    e_.hostPcModeNeeded = 1;
  }
}

// The option and set-up words of a "show units" line, or of a gateway's
// line in "show nets".
void DcpListing::ReadUnitOptions(const DcpUnitLineWords& words, UnitNode& unit) {
  DcpUnitFacts& facts = e_.Facts(unit);
  if (words.option) {
    facts.options = *words.option;
    // In both branches the charger bit is kept from the old setup word, because Cards owns it.
    // From v3.00 on, the setup word's low two bits go to bits 9 and 10; example: low bits 3 give
    // 0x0600.
    if (devicelink::VersionBelow(e_.VersionText(), "v3.00")) {
      facts.setupWord = static_cast<uint16_t>((*words.option & ~kUnitChargerCard) | (facts.setupWord & kUnitChargerCard));
      facts.optionFlags = static_cast<uint16_t>((*words.option & 1) << 9);
    } else {
      if (words.secondOption) facts.secondOptions = *words.secondOption;
      if (words.setup) {
        facts.setupWord = static_cast<uint16_t>((*words.setup & ~kUnitChargerCard) | (facts.setupWord & kUnitChargerCard));
        facts.optionFlags = static_cast<uint16_t>((*words.setup & 3) << 9);
      }
    }
  }
  if (words.resetReason) facts.resetReason = *words.resetReason;
  // Drops are stored only where the unit has a captured status.
  if (words.drops)
    if (UnitStatus* status = e_.StatusOf(unit)) status->missed = *words.drops;
}

void DcpListing::Cards(UnitNode& unit, const int codes[6], bool haveCodes) {
  if (!haveCodes) return;
  DcpUnitFacts& facts = e_.Facts(unit);
  // The charger bit is worked out before the cards are replaced, because ChargerMissing compares
  // the tree's cards as they stood with the reported codes.
  facts.setupWord = ChargerMissing(unit, codes) ? facts.setupWord | kUnitChargerCard
                                                : static_cast<uint16_t>(facts.setupWord & ~kUnitChargerCard);
  for (int slot = 0; slot < 6; ++slot) {
    sysdef::CardNode* card = unit.FindCard(slot);
    // A card whose code differs is removed, a missing nonzero code is added, and every card left
    // is marked live. A reported 0 leaves the slot empty.
    if (card && static_cast<int>(card->code) != codes[slot]) {
      unit.RemoveCard(card);
      card = nullptr;
    }
    if (!card && codes[slot] != 0) card = sysdef::AddCard(unit, slot, static_cast<uint32_t>(codes[slot]), false);
    if (card) card->flags |= sysdef::kNodeLive;
  }
}

DcpListing::Line DcpListing::UnitLine(const std::string& line, int n) {
  const int key = netId_ * 256 + n;
  lastKey_ = key;
  // Run calls this only for lines holding "Unit ", so the substring starts there.
  if (Has(line.substr(Find(line, "Unit ")), "asserts")) return Line::Next;
  if (!net_) {
    // A network missing from the tree makes the next poll read networks.
    e_.networksChanged = 1;
    return Line::Next;
  }
  NetNode& net = *net_;
  int codes[6] = {};
  bool haveCodes = false;
  if (index_ == kDcpCards) {
    if (!Has(line, "Net ")) {
      skip_ = true;
      return Line::End;
    }
    // Example: "Cards 815|000|102|000|000|000" gives {815, 0, 102, 0, 0, 0}. A short or unreadable
    // field or a missing bar stops the loop, and fewer than six codes leave haveCodes false.
    const std::size_t at = Find(line, "Cards ");
    if (at != kNoPos) {
      std::size_t pos = at + 6;
      int read = 0;
      for (; read < 6; ++read) {
        const std::optional<std::string> field = TextAt(line, pos, 3);
        const std::optional<long> code = field ? NumberAt(*field, 0) : std::nullopt;
        if (!code || *code < 0 || *code > 999) break;
        codes[read] = static_cast<int>(*code);
        pos += 3;
        if (read < 5) {
          if (!At(line, "|", pos)) break;
          ++pos;
        }
      }
      if (read == 6) {
        haveCodes = true;
        e_.unitsChanged = 0;
        skip_ = false;
      }
      net.flags |= sysdef::kNodeLive;
    }
    // A cards line that did not reset skip_ ends the listing.
    if (skip_) return Line::End;
  }
  std::string esn;
  if (index_ == kDcpUnits) {
    if (!Has(line, "Net ")) {
      skip_ = true;
      return Line::End;
    }
    // The network 1 line with state 129 is the base. Its id and firmware word are kept, and the
    // start-up step moves from 1 to 2.
    if (net.id == 1 && NumberAfter(line, "state=") == 129L) {
      e_.baseUnitId = n;
      if (const std::size_t fw = Find(line, "FW="); fw != kNoPos) {
        const std::optional<long> major = NumberAt(line, fw + 3);
        const std::size_t dot = Find(line, ".", fw + 3);
        const std::optional<long> minor = dot == kNoPos ? std::nullopt : NumberAt(line, dot + 1);
        if (major && minor) SetBaseFirmwareWord(static_cast<int>((*major & 0xFF) << 8 | (*minor & 0xFF)));
      }
      AdvanceBaseStartupStep(1, 2);
    }
    // The ESN in parentheses is searched from column 24 on and is accepted only as 16 decimal
    // digits.
    const std::size_t open = Find(line, " (", 24);
    if (open != kNoPos) {
      if (std::optional<std::string> text = TextAt(line, open + 2, 16); text && IsEsnText(*text)) esn = *text;
    }
  }
  if (esn.empty()) {
    const std::size_t at = Find(line, "ESN=");
    if (at != kNoPos) {
      const std::optional<std::string> text = TextAt(line, at + 4, 16);
      // A malformed ESN after "ESN=" skips the line and marks the listing as failed.
      if (!text || !IsEsnText(*text)) {
        skip_ = true;
        return Line::Next;
      }
      esn = *text;
    }
  }
  // A line with an ESN that comes while skip_ is set ends the listing.
  if (!esn.empty() && skip_) return Line::End;
  UnitNode* unit = nullptr;
  found_ = false;
  if (esn.empty()) {
    unit = net.FindUnitById(n);
    if (!unit) {
      e_.unitsChanged = 1;
      return Line::Next;
    }
  } else {
    unit = net.FindUnitByEsnText(esn);
    // Only the structural listings, or rogue and orphan lines, add units. The id is freed first,
    // so two units never share it.
    const bool structural = index_ == kDcpNets || index_ == kDcpUnits || index_ == kDcpCards;
    if (!unit) {
      if (!structural && !Has(line, "rogue") && !Has(line, "orphan")) {
        e_.unitsChanged = 1;
        return Line::Next;
      }
      if (!FreeId(net, n)) return Line::Abandon;
      unit = sysdef::AddUnit(net, n);
      if (!unit) {
        e_.unitsChanged = 1;
        return Line::Next;
      }
      Initialise(net, *unit, esn, n);
    } else if (unit->items[kCapturedView] == 0) {
      // A unit that has no captured item is initialised again, which gives it items.
      if (structural) devicelink::LogText("\r\n((StValentinesFix))\r\n");
      Initialise(net, *unit, esn, n);
    } else if (unit->id != n) {
      // A unit that came back under another id is renumbered, not doubled:
      // the holder of that id moves to the lowest free id.
      if (!FreeId(net, n)) return Line::Abandon;
      unit = Renumber(net, *unit, n);
      if (!unit) return Line::Abandon;
      found_ = true;
    } else {
      found_ = true;
    }
    // Records are counted only for units found with their items.
    if (found_) CountRecord(*unit, e_.Facts(*unit));
  }
  // The common tail.
  if (index_ != kDcpNets) unit->flags &= ~kUnitUnseen;
  if (index_ == kDcpCards) Cards(*unit, codes, haveCodes);
  // In the nets and units listings skip_ stays set unless the line carries FW= or ESN=. On a
  // gateway line the network it names is added under this unit's network, and "Missing" clears its
  // live flag.
  if (index_ == kDcpNets || index_ == kDcpUnits) {
    skip_ = true;
    if (index_ == kDcpNets) {
      if (!Has(line, "Gateway")) return Line::Next;
      const std::optional<long> id = NumberAfter(line, "Network ");
      if (id && *id > 0 && *id < 256) {
        const Line r = GatewayNetwork(static_cast<int>(*id), net.id, unit->esnText, unit);
        if (r != Line::Next) return r;
        if (NetNode* g = e_.tree_->FindNetwork(static_cast<int>(*id)))
          g->flags = Has(line, "Missing") ? g->flags & ~sysdef::kNodeLive : g->flags | sysdef::kNodeLive;
      }
    }
    const DcpUnitLineWords words = ReadUnitLineWords(line);
    ReadUnitOptions(words, *unit);
    if (!Has(line, "FW=") && !Has(line, "ESN=")) return Line::Next;
    skip_ = false;
    if (index_ == kDcpUnits) ReadUnitFacts(line, words, net, *unit);
  } else if (index_ == kDcpCards) {
    // skip_ follows whether all six codes were read.
    skip_ = !haveCodes;
  } else {
    // Value categories hand the line to the engine, with the listing's start time for ages of
    // readings.
    e_.ReadValueLine(index_, line, *unit, start_);
    skip_ = false;
  }
  return Line::Next;
}

int DcpListing::Run(ListingSource& source) {
  // Setting busy makes the worker skip its wait after the cycle.
  e_.busy = 1;
  platform::Clock& clock = platform::GetClock();
  uint32_t idleFrom = clock.TickCount();
  if (index_ == kDcpUnits || index_ == kDcpArecs || index_ == kDcpCards) e_.MarkUnits(true);
  // timeout discards what the host still sends and sets failed. ordinaryEnd stores the problem
  // counts and adds kReadFailed when failed or skip_ is set.
  auto timeout = [&] {
    source.Discard();
    e_.failed = 1;
    return result_ | kReadFailed;
  };
  auto ordinaryEnd = [&] {
    StoreProblemCounts();
    if (e_.failed || skip_) result_ |= kReadFailed;
    return result_;
  };
  std::string line;
  for (;;) {
    // On stop the listing returns a failure without discarding input.
    if (e_.Stopped()) return result_ | kReadFailed;
    if (clock.TickCount() - idleFrom >= kIdleMs) {
      skip_ = true;
      return timeout();
    }
    if (source.ReadLine(line, kLineSize, kLineMs) != LinkResult::Ok) return timeout();
    if (FrameWaiting()) {
      e_.HandleBinaryFrame();
      continue;
    }
    // The empty read between a reply's CR and LF is skipped.
    if (line.empty()) continue;
    if (const std::size_t at = Find(line, "Total="); at != kNoPos) {
      idleFrom = clock.TickCount();
      if (source.WaitOk(2500) != LinkResult::Ok) return timeout();
      // Unseen units lose live only at the end of a units or cards listing that ended clean.
      if (!skip_ && (index_ == kDcpUnits || index_ == kDcpCards)) e_.MarkUnits(false);
      return ordinaryEnd();
    }
    if (index_ == kDcpStats) {
      // A host without the command ends the read with no failure bit.
      if (Has(line, "Bad command") || Has(line, "Incomplete command")) return result_;
      // The listing ends with the statistics line.
      if (e_.ReadStatisticsLine(line)) return source.WaitOk(2500) == LinkResult::Ok ? result_ : timeout();
      continue;
    }
    if (index_ == kDcpRoute) {
      if (Has(line, "Bad command") || Has(line, "Incomplete command")) return result_;
      if (!e_.ReadRouteLine(line)) continue;
      e_.EndRouteTable();
      return source.WaitOk(2500) == LinkResult::Ok ? ordinaryEnd() : timeout();
    }
    if (index_ == kDcpCfg) {
      if (Has(line, "Bad command") || Has(line, "Incomplete command")) return result_;
      bool idle = false;
      e_.ReadConfigLine(line, source, idle);
      if (idle) idleFrom = clock.TickCount();
      // The configuration listing ends when the base start-up step comes back to 0.
      if (BaseStartupStep() == 0) return ordinaryEnd();
      continue;
    }
    if (index_ == kDcpHailers) {
      if (StartsWith(line, "ok") || Has(line, "Bad command") || Has(line, "Incomplete command")) return result_;
      bool event = false;
      result_ |= e_.ReadEventLine(line, event);
      if (event) idleFrom = clock.TickCount();
      continue;
    }
    bool header = false;
    const std::size_t net = Find(line, "Net ");
    if (net != kNoPos) {
      const std::optional<long> id = NumberAt(line, net + 4);
      // A network number outside 0..255 drops the header context and marks skip_.
      if (!id || *id < 0 || *id > 255) {
        skip_ = true;
        net_ = nullptr;
        netId_ = -1;
      } else {
        netId_ = static_cast<int>(*id);
        net_ = e_.tree_->FindNetwork(netId_);
      }
      header = true;
    }
    if (const std::optional<long> id = NumberAfter(line, "Network ")) gatewayNet_ = static_cast<int>(*id);
    const std::size_t unitAt = Find(line, "Unit ");
    if (unitAt != kNoPos) {
      const std::optional<long> n = NumberAt(line, unitAt + 5);
      // A unit line with no "Net " header on it marks skip_. A unit number outside 0..255 is
      // ignored.
      if (!header) {
        skip_ = true;
        continue;
      }
      if (!n || *n < 0 || *n >= 256) continue;
      idleFrom = clock.TickCount();
      const Line r = UnitLine(line, static_cast<int>(*n));
      if (r == Line::End) return ordinaryEnd();
      if (r == Line::Abandon) return result_ | kReadFailed;
      continue;
    }
    if (Has(line, "Bad command") || Has(line, "Incomplete command")) {
      StoreProblemCounts();
      return result_;
    }
    if (index_ == kDcpNets) {
      // In the nets listing, a line that is not a gateway line, or that names a gateway network
      // outside 1..255, ends the listing. Otherwise that network is added with parent 0 and no
      // base ESN.
      if (!Has(line, "Gateway") || gatewayNet_ <= 0 || gatewayNet_ > 255) return ordinaryEnd();
      idleFrom = clock.TickCount();
      if (GatewayNetwork(gatewayNet_, 0, "", nullptr) == Line::Abandon) return result_ | kReadFailed;
      continue;
    }
    // A header line that named no unit marks skip_.
    if (header) skip_ = true;
  }
}

int DcpMonitorEngine::ReadCategoryListing(int index, ListingSource& source) {
  // Statistics, configuration and events are about the host, not the tree.
  const bool hostOnly = index == kDcpStats || index == kDcpCfg || index == kDcpHailers || index == kDcpRoute;
  // The host-only categories run without a tree; any other category needs one.
  if (!tree_ && !hostOnly) return kReadFailed;
  DcpListing listing(*this, index);
  return listing.Run(source);
}

int DcpMonitorEngine::ReadDirectReply(int index, ListingSource& source) {
  platform::Clock& clock = platform::GetClock();
  const uint32_t start = clock.TickCount();
  // This keeps the id from the last "Net 1 Unit n" line, so the power reply can go to that unit.
  int replier = -1;
  bool fromNet1 = false;
  std::string line;
  // The loop stops at the first line that answers the category, at a failed read, or after kIdleMs
  // in all. The function returns 0 whatever happened.
  while (clock.TickCount() - start < kIdleMs) {
    if (source.ReadLine(line, kLineSize, kLineMs) != LinkResult::Ok) break;
    if (FrameWaiting()) {
      HandleBinaryFrame();
      continue;
    }
    if (const std::size_t at = Find(line, "Net 1 Unit "); at != kNoPos) {
      if (const std::optional<long> id = NumberAt(line, at + 11); id && *id >= 0 && *id < 256) {
        replier = static_cast<int>(*id);
        fromNet1 = true;
      }
    }
    sysdef::NetNode* net2 = tree_ ? tree_->FindNetwork(2) : nullptr;
    auto relabel = [&] {
      if (!net2) return;
      if (MonitorTreeView* v = views_[kCapturedView]; v && net2->items[kCapturedView] != 0)
        v->SetText(net2->items[kCapturedView], NetworkLabel(2));
    };
    if (index == kDcpFree) {
      if (const std::optional<long> mem = NumberAfter(line, "has free mem = ")) {
        freeMemory = static_cast<int>(*mem);
        break;
      }
    } else if (index == kDcpCycle) {
      const std::size_t at = Find(line, "has cycle");
      if (at == kNoPos) continue;
      const std::optional<long> cycle = NumberAt(line, at + 10);
      if (!cycle || *cycle < 0 || *cycle > 255) continue;
      // The cycle is stored as network 2's, its label is redrawn, and the start-up step moves from
      // 2 to 3.
      devicelink::NetworkCycle() = devicelink::CycleFromReport(static_cast<int>(*cycle));
      netFacts_[2].cycle = devicelink::NetworkCycle().load();
      relabel();
      AdvanceBaseStartupStep(2, 3);
      break;
    } else if (index == kDcpFreq) {
      const std::size_t at = Find(line, "has Frequency");
      if (at == kNoPos) continue;
      const std::optional<long> freq = NumberAt(line, at + 15);
      if (!freq || *freq < 0) continue;
      SetNetworkFrequency(static_cast<unsigned long>(*freq));
      netFacts_[2].frequency = static_cast<unsigned long>(*freq);
      relabel();
      AdvanceBaseStartupStep(3, 4);
      break;
    } else if (index == kDcpPower) {
      const std::size_t at = Find(line, "has power");
      if (at == kNoPos) continue;
      const std::optional<long> power = NumberAt(line, at + 12);
      if (!power || *power < 0 || *power > 255) continue;
      // The decimal is 255 when it is absent or outside 0..254. Network 2's power is taken only
      // from a network 1 replier.
      const std::size_t dot = Find(line, ".", at + 12);
      const std::optional<long> decimal = dot == kNoPos ? std::nullopt : NumberAt(line, dot + 1);
      sysdef::NetNode* net1 = tree_ ? tree_->FindNetwork(1) : nullptr;
      if (UnitNode* unit = net1 && replier >= 0 ? net1->FindUnitById(replier) : nullptr) {
        Facts(*unit).power = static_cast<uint8_t>(*power);
        Facts(*unit).powerDecimal = decimal && *decimal >= 0 && *decimal < 255 ? static_cast<uint8_t>(*decimal) : 255;
      }
      if (fromNet1) netFacts_[2].power = static_cast<int>(*power);
      AdvanceBaseStartupStep(4, 5);
      break;
    }
  }
  return 0;
}

int DcpMonitorEngine::ReadCategory(int index) {
  // The live-changed mark is cleared per call, so it tells only of this read.
  SetUnitLiveChanged(false);
  if (Stopped() || failed) return kReadFailed;
  if (devicelink::CommsCheckConnected() != 0) {
    failed = 1;
    return kReadFailed;
  }
  KeepAlive();
  // Statistics are read only when hostStatistics is set and the control mode is 1, 2 or 4.
  // Diagnostics need v3.20.
  if (index == kDcpStats && !(hostStatistics && (controlMode == 1 || controlMode == 2 || controlMode == 4))) return 0;
  if (index == kDcpDiag && devicelink::VersionBelow(versionText_, "v3.20")) return 0;
  if (index == kDcpCfg) SetBaseStartupStep(6);
  LinkSession link;
  LinkListing source(link);
  linkAnswered = 0;
  auto timeout = [&] {
    source.Discard();
    failed = 1;
    return kReadFailed;
  };
  // "global" is sent unechoed before every category.
  if (link.Send("global", SendFlag::None) != LinkResult::Ok) return timeout();
  // The cycle is read directly only while the start-up step is 2; otherwise it is a listing.
  const bool direct = index == kDcpFree || index == kDcpFreq || index == kDcpPower ||
                      (index == kDcpCycle && BaseStartupStep() == 2);
  if (direct) {
    std::vector<std::string> commands = {"net 1", Format("unit %u", static_cast<unsigned>(baseUnitId))};
    if (index == kDcpFree) {
      commands.push_back("debug + 28");
      commands.push_back("free get");
    }
    commands.push_back("host unsol = 1");
    commands.push_back(DcpCategoryCommand(index));
    for (const std::string& c : commands)
      if (link.Send(c, SendFlag::Echo) != LinkResult::Ok) return timeout();
    ReadDirectReply(index, source);
    (void)link.Send(versionNumber_ >= 204058 ? "host unsol = 2" : "host unsol = 0", SendFlag::Echo);
    if (index == kDcpFree) (void)link.Send("debug - 28", SendFlag::Echo);
    return 0;
  }
  // An index outside the table returns 0 after "global" was already sent.
  if (index < 0 || index >= kDcpCategoryCount) return 0;
  const bool hostOnly = index == kDcpStats || index == kDcpCfg || index == kDcpHailers || index == kDcpRoute;
  // A failed send, or a tree category with no tree, discards input and sets failed.
  if (link.Send(DcpCategoryCommand(index), SendFlag::Echo) != LinkResult::Ok || (!tree_ && !hostOnly)) return timeout();
  return ReadCategoryListing(index, source);
}

}  // namespace monitor
