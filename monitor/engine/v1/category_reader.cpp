// The v1 category reader: one "show ..." listing brought into the tree and
// into the status records of the captured view's items.
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/v1/node_fields.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;
using sysdef::CardNode;
using sysdef::kNodeLive;
using sysdef::NetNode;
using sysdef::UnitNode;

namespace {

constexpr int kMaxListingLines = 200000;

// Next reads the following line. Done ends normally. Failure discards the rest of the listing.
// Conflict warns and stops the engine. LinkFailure discards the rest and reports a comms failure.
enum class Outcome { Next, Done, Failure, Conflict, LinkFailure };

}  // namespace

// The state of one listing and its line rules.
class CategoryRead {
public:
  // Binds to the engine's tree by reference, so the tree must exist; ReadCategoryListing checks
  // this before constructing.
  CategoryRead(SystemMonitorEngine& engine, int category, std::time_t start)
      : e_(engine), tree_(*engine.tree_), category_(category), start_(start) {}

  int Run(ListingSource& source);

private:
  Outcome Line(const std::string& line);
  Outcome End(ListingSource& source, const std::string& line);
  Outcome UnitLine(const std::string& line, std::size_t unitPos, int unitNumber, bool netHeader, int listedId);
  Outcome NetsLine(const std::string& line, UnitNode& unit, int listedId);
  bool UnitsFields(const std::string& line, UnitNode& unit, UnitStatus* status);
  Outcome CardsOf(UnitNode& unit, const std::array<int, 8>& codes, bool newUnit);
  bool Reading(const std::string& line, UnitStatus* status);
  bool DigitalLine(const std::string& line, UnitNode& unit, bool input);
  bool AgeRule(std::string_view after, UnitStatus& status);
  void Reparent();
  // The unit's status lives in the record of its captured-view item (items[0]). It is null when
  // there is no record or the record has no unit status.
  UnitStatus* StatusOf(const UnitNode& unit) {
    const ItemRecord* r = e_.RecordOf(kCapturedView, unit.items[0]);
    return r ? r->unit.get() : nullptr;
  }

  SystemMonitorEngine& e_;
  sysdef::SystemTree& tree_;
  int category_;
  std::time_t start_;
  // This is the network of the latest unit line. UnitsFields and Reparent use it after that line.
  NetNode* current_ = nullptr;
  // This is the network id from the latest "Net " or "Network " header, or -1 until one is seen.
  int lineNet_ = -1;
  // Each unit line overwrites this with !accepted, so a later accepted line clears an earlier
  // rejection. When set at the end, the read returns 1 and End skips MarkUnits(0, 0).
  bool rejected_ = false;
  // This is set when a unit's via unit changes or a unit is added. Reparent works only while it is
  // set.
  bool viaChanged_ = false;
  // These are the eight codes from the latest "Cards " line. CardsOf uses only the first six.
  std::array<int, 8> codes_{};
};

// The start time is taken before anything is sent. AgeRule later subtracts each reported age from
// it. The category command is sent only after "global" has been answered with ok.
int SystemMonitorEngine::ReadCategory(int category) {
  if (Stopped() || failed) return 1;
  if (devicelink::CommsCheckConnected() != 0) {
    failed = 1;
    return 1;
  }
  KeepAlive();
  const std::time_t start = platform::GetClock().Now();
  LinkSession link;
  LinkListing source(link);
  bool sent = link.Send("global", SendFlag::Echo) == LinkResult::Ok && link.WaitOk(2500) == LinkResult::Ok;
  pollAnswered = 0;
  sent = sent && link.Send(CategoryCommand(category), SendFlag::Echo | SendFlag::Playback) == LinkResult::Ok;
  if (!sent) {
    // Whatever the link still holds is discarded. A comms failure is reported unless the engine
    // was stopped.
    source.Discard();
    if (!Stopped()) CommsFailure();
    return 1;
  }
  return ReadCategoryListing(category, source, start);
}

int SystemMonitorEngine::ReadCategoryListing(int category, ListingSource& source, std::time_t start) {
  if (!tree_) return 0;
  busy = 1;
  // Every unit is flagged as not seen before these listings. At the end, End can then tell which
  // units the listing left out.
  if (category == kCatUnits || category == kCatAsserts || category == kCatCards) MarkUnits(1, 0);
  CategoryRead read(*this, category, start);
  return read.Run(source);
}

// Lines are read with a 3500 timeout until a line that starts with "Total=". A "Total=" found
// later in a line is rejected and skipped. Reaching the line cap counts as a link failure.
int CategoryRead::Run(ListingSource& source) {
  std::string line;
  Outcome outcome = Outcome::Done;
  for (int count = 0;; ++count) {
    if (e_.Stopped()) return 1;
    if (count >= kMaxListingLines || source.ReadLine(line, 128, 3500) != LinkResult::Ok) {
      outcome = Outcome::LinkFailure;
      break;
    }
    if (line.empty()) continue;
    const std::size_t total = Find(line, "Total=");
    if (total == 0) {
      outcome = End(source, line);
      break;
    }
    if (total != kNoPos) {
      rejected_ = true;
      continue;
    }
    outcome = Line(line);
    if (outcome != Outcome::Next) break;
  }
  switch (outcome) {
    // A normal end still returns 1 when the engine has failed or the last significant line was
    // rejected.
    case Outcome::Done: return e_.failed || rejected_ ? 1 : 0;
    case Outcome::Failure:
      source.Discard();
      return 1;
    case Outcome::Conflict:
      // Conflicting data stops the whole engine through its stop flag. The listing is not
      // discarded here.
      if (!e_.Stopped()) {
        platform::ShowMessageBox(kConflictText, "Warning", platform::kMbOk | platform::kMbIconWarning);
        devicelink::LogText("[*Conflicting data]");
        e_.stop->store(1);
      }
      return 1;
    case Outcome::LinkFailure:
    default:
      source.Discard();
      if (!e_.Stopped()) e_.CommsFailure();
      return 1;
  }
}

// Reparent runs before the ok is awaited. MarkUnits(0, 0) then takes the live flag from units the
// listing left out, but only after a units or cards listing with no rejection. "Total=0" in an
// asserts listing clears the assert marks of unseen units; a missing number is not taken as zero.
Outcome CategoryRead::End(ListingSource& source, const std::string& line) {
  Reparent();
  if (category_ == kCatCards) e_.unitsChanged = 0;
  if (source.WaitOk(2500) != LinkResult::Ok) return Outcome::LinkFailure;
  if (!rejected_ && (category_ == kCatUnits || category_ == kCatCards)) e_.MarkUnits(0, 0);
  if (category_ == kCatAsserts && NumberAt(line, 6).value_or(-1) == 0) e_.MarkUnits(0, 1);
  return Outcome::Done;
}

// Moves the live-view item of each unit of the current network under the live item of its via
// unit. A pass is repeated while any item moved, and this is done only for networks with an id
// above 1.
void CategoryRead::Reparent() {
  // A cycle of via units could move items for ever; a network has at most
  // 600 units to move.
  for (int pass = 0; viaChanged_ && current_ && current_->id > 1 && pass < 600; ++pass) {
    viaChanged_ = false;
    MonitorTreeView* live = e_.views_[kLiveView];
    if (!live) return;
    for (int u = 0; u < current_->UnitCount(); ++u) {
      UnitNode& unit = *current_->UnitAt(u);
      const int via = e_.Facts(unit).viaUnit;
      UnitNode* parent = via != 0 ? current_->FindUnitById(via) : nullptr;
      // A unit is skipped when it has no via unit, its via unit is unknown, it names itself, or
      // the parent has no live item.
      if (!parent || parent == &unit || parent->items[1] == 0) continue;
      // A unit already under its parent is left alone, so a settled tree makes a pass with no
      // moves and ends the loop.
      if (unit.items[1] != 0 && live->Parent(unit.items[1]) == parent->items[1]) continue;
      e_.DeleteItems(kLiveView, unit.items[1], false);
      e_.InsertUnitItem(kLiveView, parent->items[1], unit);
      viaChanged_ = true;
    }
  }
}

Outcome CategoryRead::Line(const std::string& line) {
  bool netHeader = false;
  int listedId = -1;
  const std::size_t netPos = Find(line, "Net ");
  const std::size_t networkPos = Find(line, "Network ");
  // "Net N" is accepted at column 0, or at column 26 on a line that also starts with "Network ".
  // The number must be 0..255 and becomes lineNet_.
  if (netPos != kNoPos) {
    if (!(netPos == 0 || (networkPos != kNoPos && netPos == 26))) {
      rejected_ = true;
      return Outcome::Next;
    }
    const std::optional<long> n = NumberAt(line, netPos + 4);
    if (!n || *n < 0 || *n > 255) {
      rejected_ = true;
      return Outcome::Next;
    }
    lineNet_ = static_cast<int>(*n);
    netHeader = true;
  }
  const std::size_t unitPos = Find(line, "Unit ");
  // "Network M" must start the line. With a "Net" header, "Unit " must come 8 characters after
  // "Net ". Without one, the line must hold no unit, and M becomes the current network.
  if (networkPos != kNoPos) {
    const std::optional<long> id = NumberAt(line, networkPos + 8);
    if (networkPos != 0 || !id || *id < 0 || *id > 255) {
      rejected_ = true;
      return Outcome::Next;
    }
    listedId = static_cast<int>(*id);
    if (netHeader ? unitPos != netPos + 8 : unitPos != kNoPos) {
      rejected_ = true;
      return Outcome::Next;
    }
    if (!netHeader) lineNet_ = listedId;
  }
  if (unitPos == kNoPos) {
    // Unit lines stop being read here: a command error ends the listing as if it were complete.
    if (Has(line, "Bad command") || Has(line, "Incomplete command")) return Outcome::Done;
    if (category_ == kCatNets) {
      // In a nets listing, any line without a unit or "Gateway" ends the listing. A gateway line
      // marks its network live, or adds it and inserts its item in each view that has a root item.
      if (!Has(line, "Gateway")) return Outcome::Done;
      if (listedId < 0) {
        rejected_ = true;
        return Outcome::Next;
      }
      if (NetNode* net = tree_.FindNetwork(listedId)) {
        net->flags |= kNodeLive;
      } else {
        NetNode* made = sysdef::AddNetwork(tree_, listedId);
        if (!made) return Outcome::Conflict;
        made->flags |= kNodeLive;
        SetViaNetwork(*made, 0);
        for (int v = 0; v < 2; ++v)
          if (tree_.items[static_cast<std::size_t>(v)] != 0)
            e_.InsertNetworkItem(v, tree_.items[static_cast<std::size_t>(v)], listedId);
        // A new network has units nobody has read yet.
        e_.networksChanged = 0;
        e_.unitsChanged = 1;
      }
      rejected_ = false;
    } else if (netHeader) {
      rejected_ = true;
    }
    return Outcome::Next;
  }
  const std::optional<long> unitNumber = NumberAt(line, unitPos + 5);
  if (!unitNumber || *unitNumber < 0 || *unitNumber > 255) {
    rejected_ = true;
    return Outcome::Next;
  }
  // Lines about asserts are passed over and leave the rejection state as it was.
  if (Find(line, "asserts", unitPos) != kNoPos) return Outcome::Next;
  // A unit under a network the tree lacks sets networksChanged and the line is skipped.
  current_ = lineNet_ >= 0 ? tree_.FindNetwork(lineNet_) : nullptr;
  if (!current_) {
    e_.networksChanged = 1;
    return Outcome::Next;
  }
  return UnitLine(line, unitPos, static_cast<int>(*unitNumber), netHeader, listedId);
}

Outcome CategoryRead::UnitLine(const std::string& line, std::size_t unitPos, int unitNumber, bool netHeader,
                               int listedId) {
  const bool needsHeader = category_ == kCatCards || category_ == kCatUnits;
  // Cards and units lines must carry a "Net" header with "Unit " at column 8. Anything else is a
  // Failure that discards the listing.
  if (needsHeader && (!netHeader || unitPos != 8)) return Outcome::Failure;
  if (category_ == kCatCards) {
    const std::size_t at = Find(line, "Cards ");
    if (at == kNoPos) return Outcome::Failure;
    // There are eight 3-digit codes spaced 4 apart after "Cards ": "Cards 012 000 ..." gives codes
    // 12 and 0. Any non-digit fails the whole listing.
    for (std::size_t k = 0; k < 8; ++k) {
      const std::optional<std::string> code = TextAt(line, at + 6 + 4 * k, 3);
      if (!code || !std::all_of(code->begin(), code->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Outcome::Failure;
      codes_[k] = std::stoi(*code);
    }
    e_.unitsChanged = 0;
    current_->flags |= kNodeLive;
  }
  // The unit's ESN text, where the category puts it.
  std::optional<std::string> esn;
  // A units line with "FW=" holds its ESN after the first " (" found from 24 characters past "Unit
  // ". Otherwise the ESN follows "ESN=". Either way it is 16 characters that must pass IsEsnText.
  const std::size_t fw = Find(line, "FW=");
  std::size_t esnAt = kNoPos;
  if (category_ == kCatUnits && fw != kNoPos) {
    const std::size_t paren = Find(line, " (", unitPos + 24);
    if (paren != kNoPos) esnAt = paren + 2;
  }
  if (esnAt == kNoPos) {
    const std::size_t key = Find(line, "ESN=");
    if (key != kNoPos) esnAt = key + 4;
  }
  if (esnAt != kNoPos) {
    esn = TextAt(line, esnAt, 16);
    if (!esn || !IsEsnText(*esn)) return Outcome::Failure;
  }

  UnitNode* unit = nullptr;
  // Without an ESN the unit is found by its number in the current network. An unknown number sets
  // unitsChanged and the line is skipped.
  if (!esn) {
    unit = current_->FindUnitById(unitNumber);
    if (!unit) {
      e_.unitsChanged = 1;
      return Outcome::Next;
    }
  } else if ((unit = tree_.FindUnitByEsnText(*esn)) != nullptr) {
    UnitFacts& facts = e_.Facts(*unit);
    if (category_ == kCatUnits) {
      if (fw != kNoPos) {
        const long major = NumberAt(line, fw + 3).value_or(0);
        const std::size_t dot = Find(line, ".", fw);
        const long minor = dot != kNoPos ? NumberAt(line, dot + 1).value_or(0) : 0;
        // Major and minor are packed into one word: "FW=1.82" gives 0x0152.
        facts.firmware = static_cast<uint16_t>(((major & 0xFF) << 8) | (minor & 0xFF));
      }
      // A missing "via " counts as 0. Any change is recorded so that Reparent moves the unit.
      const long via = NumberAfter(line, "via ").value_or(0);
      if (via >= 0 && via <= 255 && via != facts.viaUnit) {
        facts.viaUnit = static_cast<uint8_t>(via);
        viaChanged_ = true;
      }
    }
    if (unit->id != unitNumber) {
      // The host numbers its units: the unit takes the number it is listed
      // with, and whichever unit of its network had that number takes its old one.
      // A unit listed under another network than its own cannot swap there:
      // when its own network has that number taken, the pictures disagree.
      NetNode* owner = unit->Owner();
      // For example, a unit with id 4 listed as 7 takes 7, and the unit that held 7 in its own
      // network gets 4.
      UnitNode* holder = owner->FindUnitById(unitNumber);
      if (holder && holder != unit && owner != current_) return Outcome::Conflict;
      if (holder && holder != unit) holder->id = unit->id;
      unit->id = static_cast<uint8_t>(unitNumber);
    }
    // A known unit with no cards gets its cards here. The cards step further down then runs for it
    // again with newUnit false.
    if (category_ == kCatCards && unit->CardCount() == 0) {
      const Outcome o = CardsOf(*unit, codes_, true);
      if (o != Outcome::Next) return o;
    }
  } else {
    // An unknown ESN adds a unit only in nets, units or cards listings, or on a "rogue" or
    // "orphan" line. Otherwise unitsChanged is set and the line skipped.
    if (category_ != kCatNets && category_ != kCatUnits && category_ != kCatCards && !Has(line, "rogue") &&
        !Has(line, "orphan")) {
      e_.unitsChanged = 1;
      return Outcome::Next;
    }
    // A unit already holding the listed number moves to the first free id, or to 255 when there is
    // none.
    if (UnitNode* holder = current_->FindUnitById(unitNumber)) {
      const int free = current_->FirstFreeUnitId();
      holder->id = static_cast<uint8_t>(free == 0 ? 255 : free);
    }
    unit = sysdef::AddUnit(*current_, unitNumber);
    if (!unit) return Outcome::Conflict;
    unit->esnText = *esn;
    e_.Facts(*unit).viaUnit = 0;
    viaChanged_ = true;
    if (current_->items[0] != 0) e_.InsertUnitItem(kCapturedView, current_->items[0], *unit);
    if (current_->items[1] != 0) e_.InsertUnitItem(kLiveView, current_->items[1], *unit);
    if (category_ == kCatCards) {
      const Outcome o = CardsOf(*unit, codes_, true);
      if (o != Outcome::Next) return o;
    }
    // Every added unit sets unitsChanged, except in a units listing.
    if (category_ != kCatUnits) e_.unitsChanged = 1;
  }

  // Clearing the not-seen flag keeps End's MarkUnits(0, 0) from taking this unit's live flag.
  if (category_ != kCatNets) {
    unit->flags |= kNodeLive;
    unit->flags &= ~kUnitNotSeen;
  }
  // A unit without a captured item stops here. Its status is not touched and the rejection state
  // is left as it was.
  if (unit->items[0] == 0) return Outcome::Next;
  UnitStatus* status = StatusOf(*unit);
  // The live flag follows the status progress, overriding the flag set just above: nonzero
  // progress means live.
  if (status) {
    if (status->progress != 0)
      unit->flags |= kNodeLive;
    else
      unit->flags &= ~kNodeLive;
  }

  bool accepted = false;
  switch (category_) {
    case kCatNets: {
      if (!Has(line, "Gateway")) return Outcome::Next;
      const Outcome o = NetsLine(line, *unit, listedId);
      if (o != Outcome::Next) return o;
      accepted = UnitsFields(line, *unit, nullptr);
      break;
    }
    case kCatUnits: accepted = UnitsFields(line, *unit, status); break;
    case kCatCards: {
      accepted = fw != kNoPos || Has(line, "ESN=");
      const Outcome o = CardsOf(*unit, codes_, false);
      if (o != Outcome::Next) return o;
      break;
    }
    case kCatRssi:
    case kCatTemp:
    case kCatVbatt: accepted = Reading(line, status); break;
    case kCatDi:
    case kCatDo: {
      const std::size_t key = Find(line, category_ == kCatDi ? "digital input " : "digital output ");
      // A digital line is read only when "Unit " is at column 8 and the category's long or short
      // key is present. Otherwise accepted stays false and the line counts as rejected.
      if (unitPos != 8) break;
      if (key == kNoPos && Find(line, category_ == kCatDi ? "DI " : "DO ") == kNoPos) break;
      accepted = DigitalLine(line, *unit, category_ == kCatDi);
      break;
    }
    default: break;
  }
  rejected_ = !accepted;
  return Outcome::Next;
}

// A gateway unit names network listedId. An existing network is live unless the line says
// "Missing". A new network is reached via the current network, takes the gateway's ESN as its
// base, and gets its item under the gateway unit's item in each view.
Outcome CategoryRead::NetsLine(const std::string& line, UnitNode& unit, int listedId) {
  if (listedId < 0) return Outcome::Next;
  if (NetNode* net = tree_.FindNetwork(listedId)) {
    if (Has(line, "Missing"))
      net->flags &= ~kNodeLive;
    else
      net->flags |= kNodeLive;
    return Outcome::Next;
  }
  NetNode* made = sysdef::AddNetwork(tree_, listedId);
  if (!made) return Outcome::Conflict;
  if (!Has(line, "Missing")) made->flags |= kNodeLive;
  SetViaNetwork(*made, lineNet_);
  made->baseEsnText = unit.esnText;
  for (int v = 0; v < 2; ++v)
    if (unit.items[static_cast<std::size_t>(v)] != 0)
      e_.InsertNetworkItem(v, unit.items[static_cast<std::size_t>(v)], listedId);
  e_.networksChanged = 0;
  e_.unitsChanged = 1;
  return Outcome::Next;
}

// Host flags are four hex digits after "f=", and bit 0x200 is mirrored into kUnitHostFlag. The
// "d=" count is capped at 0xFFFF. A line is accepted when it has "FW=" or "ESN=", and nets
// listings stop after the flags.
bool CategoryRead::UnitsFields(const std::string& line, UnitNode& unit, UnitStatus* status) {
  UnitFacts& facts = e_.Facts(unit);
  if (const std::size_t f = Find(line, "f="); f != kNoPos) {
    if (const std::optional<unsigned> word = HexAt(line, f + 2, 4)) {
      facts.hostFlags = static_cast<uint16_t>(*word);
      if (*word & 0x200)
        unit.flags |= kUnitHostFlag;
      else
        unit.flags &= ~kUnitHostFlag;
    }
  }
  if (status)
    if (const std::optional<long> d = NumberAfter(line, "d="); d && *d >= 0)
      status->missed = static_cast<uint16_t>(std::min<long>(*d, 0xFFFF));
  const std::size_t fw = Find(line, "FW=");
  const bool accepted = fw != kNoPos || Has(line, "ESN=");
  if (category_ == kCatNets) return accepted;
  // The listing kind starts at 1. A "via " number keeps 1, "orphan" gives 2, "rogue" gives 3, and
  // network 1 with none of these gives 0.
  if (fw != kNoPos) {
    facts.listing = 1;
    if (const std::optional<long> via = NumberAfter(line, "via "); via && *via >= 0 && *via <= 255) {
      facts.viaUnit = static_cast<uint8_t>(*via);
    } else if (Has(line, "orphan")) {
      facts.listing = 2;
    } else if (Has(line, "rogue")) {
      facts.listing = 3;
    } else if (current_->id == 1) {
      facts.listing = 0;
    }
    const std::optional<long> state = NumberAfter(line, "state=");
    // A line with no "state=" sets hostPcModePending.
    if (!state) e_.hostPcModePending = 1;
    if (state && *state >= 0 && *state <= 255) {
      facts.state = static_cast<uint8_t>(*state);
      if (status) {
        status->unitState = static_cast<uint8_t>(*state);
        const int progress = e_.UnitStateProgress(static_cast<int>(*state));
        // A negative progress from UnitStateProgress leaves both the progress and the live flag
        // unchanged.
        if (progress >= 0) {
          status->progress = static_cast<int8_t>(progress);
          if (progress != 0)
            unit.flags |= kNodeLive;
          else
            unit.flags &= ~kNodeLive;
        }
      }
    }
  }
  return accepted;
}

// Goes through slots 0..5. When adding (newUnit, or an empty slot), a nonzero code makes a live
// card. An existing card with code 0 stays but is no longer live. A different code replaces the
// card. The same code marks it live.
Outcome CategoryRead::CardsOf(UnitNode& unit, const std::array<int, 8>& codes, bool newUnit) {
  for (int slot = 0; slot < 6; ++slot) {
    const int code = codes[static_cast<std::size_t>(slot)];
    CardNode* card = unit.FindCard(slot);
    if (newUnit || !card) {
      if (code == 0 || card) continue;
      CardNode* made = sysdef::AddCard(unit, slot, static_cast<uint32_t>(code), true);
      if (!made) return Outcome::Conflict;
      made->flags |= kNodeLive;
      if (unit.items[0] != 0) e_.InsertCardItem(unit.items[0], *made);
      continue;
    }
    if (code == 0) {
      card->flags &= ~kNodeLive;
    } else if (static_cast<uint32_t>(code) != card->code) {
      e_.RemoveCard(unit, card);
      CardNode* made = sysdef::AddCard(unit, slot, static_cast<uint32_t>(code), true);
      if (!made) return Outcome::Conflict;
      made->flags |= kNodeLive;
      if (unit.items[0] != 0) e_.InsertCardItem(unit.items[0], *made);
    } else {
      card->flags |= kNodeLive;
    }
  }
  return Outcome::Next;
}

// The text after the reading must hold "(Age = N secs)". Without parentheses, or with "(Invalid)",
// both times are cleared.
bool CategoryRead::AgeRule(std::string_view after, UnitStatus& status) {
  const bool bracket = after.find('(') != kNoPos || after.find(')') != kNoPos;
  if (!bracket || Has(after, "(Invalid)")) {
    status.readingTime = 0;
    status.latestTime = 0;
    return true;
  }
  const std::size_t age = Find(after, "(Age = ");
  if (age == kNoPos || Find(after, "secs)", age) == kNoPos) return false;
  const long seconds = NumberAt(after, age + 7).value_or(0);
  status.latestTime = static_cast<int32_t>(start_ - seconds);
  // The reading time moves only when it is unset or at least 8 seconds off. For example, with
  // start 1000 and age 5 the latest time is 995: a reading time of 990 stays, while 985 becomes
  // 995.
  if (status.readingTime == 0 || std::abs(status.readingTime - status.latestTime) >= 8)
    status.readingTime = status.latestTime;
  return true;
}

namespace {

// The end of a number that starts at pos (sign, digits, a point and digits).
std::size_t NumberEnd(std::string_view text, std::size_t pos) {
  // No spaces are skipped, so callers skip them first. For example, "-3.5 (" from 0 ends at 4.
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.')) ++pos;
  return pos;
}

}  // namespace

bool CategoryRead::Reading(const std::string& line, UnitStatus* status) {
  static constexpr const char* kKeys[] = {"RSSI = ", "temperature = ", "oltage = "};
  const char* key = kKeys[category_ == kCatRssi ? 0 : category_ == kCatTemp ? 1 : 2];
  const std::size_t at = Find(line, key);
  // The line must start with "Unit " and hold the category's key. Without a status record it is
  // accepted and nothing is stored.
  if (!StartsWith(line, "Unit ") || at == kNoPos) return false;
  if (!status) return true;
  std::size_t pos = at + std::string_view(key).size();
  const std::string_view rest = std::string_view(line).substr(pos);
  // An unknown reading sets both RSSI values to 127 and the temperature to 0. The voltage is left
  // as it was.
  if (StartsWith(rest, "unknown")) {
    if (category_ == kCatRssi) status->rssi1 = status->rssi2 = 127;
    if (category_ == kCatTemp) status->temperature = 0;
    return true;
  }
  if (category_ == kCatRssi) {
    std::array<int, 2> values{127, 127};
    // Up to two values are read, separated by ':'. Each is clamped to -128..127, 0 becomes 127,
    // and any value above -63 other than 127 becomes -63. For example, "-70:-40" gives -70 and
    // -63, and a missing second value stays 127.
    for (int i = 0; i < 2; ++i) {
      const std::optional<long> v = NumberAt(line, pos);
      if (!v) {
        if (i == 0) return false;
        break;
      }
      long value = std::clamp<long>(*v, -128, 127);
      if (value == 0) value = 127;
      if (value > -63 && value != 127) value = -63;
      values[static_cast<std::size_t>(i)] = static_cast<int>(value);
      while (pos < line.size() && line[pos] == ' ') ++pos;
      pos = NumberEnd(line, pos);
      if (pos >= line.size() || line[pos] != ':') break;
      ++pos;
    }
    status->rssi1 = static_cast<int8_t>(values[0]);
    status->rssi2 = static_cast<int8_t>(values[1]);
  } else if (category_ == kCatTemp) {
    const std::optional<long> t = NumberAt(line, pos);
    if (!t) return false;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const bool negative = pos < line.size() && line[pos] == '-';
    const std::size_t end = NumberEnd(line, pos);
    const std::size_t dot = std::string_view(line).substr(pos, end - pos).find('.');
    bool fraction = false;
    if (dot != kNoPos)
      for (std::size_t i = pos + dot + 1; i < end; ++i) fraction = fraction || line[i] != '0';
    // The code counts half degrees from -50, with a nonzero fraction pushing it one step away from
    // zero. For example, "21.5" gives 71*2+1 = 143 and "-3.5" gives 47*2-1 = 93.
    long code = (std::clamp<long>(*t, -50, 77) + 50) * 2;
    if (fraction) code += negative ? -1 : 1;
    status->temperature = static_cast<uint8_t>(std::clamp<long>(code, 0, 255));
    pos = end;
  } else {
    const std::optional<long> whole = NumberAt(line, pos);
    if (!whole || *whole < 0) return false;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const std::size_t end = NumberEnd(line, pos);
    const std::string_view number = std::string_view(line).substr(pos, end - pos);
    long value = *whole;
    const std::size_t dot = number.find('.');
    // The stored voltage is the digits with the point removed, or the whole number times 10 when
    // there is no point. For example, "12" gives 120 and "12.5" gives 125.
    if (dot == kNoPos) {
      value *= 10;
    } else {
      for (std::size_t i = dot + 1; i < number.size() && value < 100000; ++i)
        if (number[i] >= '0' && number[i] <= '9') value = value * 10 + (number[i] - '0');
    }
    status->voltage = static_cast<uint16_t>(std::min<long>(value, 0xFFFF));
    const std::string_view after = std::string_view(line).substr(end);
    // When the text after the number matches more than one of these, the later check wins.
    status->batteryState = 0;
    if (Has(after, "ail)")) status->batteryState = 1;
    if (Has(after, "ow)")) status->batteryState = 2;
    if (Has(after, "arn)")) status->batteryState = 3;
    if (Has(after, "(O")) status->batteryState = 4;
    pos = end;
  }
  return AgeRule(std::string_view(line).substr(pos), *status);
}

bool CategoryRead::DigitalLine(const std::string& line, UnitNode& unit, bool input) {
  std::size_t key = Find(line, input ? "digital input " : "digital output ");
  std::size_t keyLength = input ? 14 : 15;
  if (key == kNoPos) {
    key = Find(line, input ? "DI " : "DO ");
    keyLength = 3;
  }
  // The card number starts right after the key and the I/O number two characters later. The I/O
  // number must be 1..256.
  const std::size_t cardAt = key + keyLength;
  const std::optional<long> cardNumber = NumberAt(line, cardAt);
  const std::optional<long> ioNumber = NumberAt(line, cardAt + 2);
  if (!cardNumber || !ioNumber || *cardNumber < 0 || *cardNumber > 255 || *ioNumber < 1 || *ioNumber > 256)
    return false;
  CardNode* card = unit.FindCard(static_cast<int>(*cardNumber));
  if (!card) return input;  // accepted and skipped (a DO line is only skipped)
  const int index = e_.AddIoEntry(*card, static_cast<int>(*ioNumber) - 1, input ? 0 : 1);
  if (index < 0) return false;
  sysdef::TreeIoEntry& entry = card->Io(index);
  entry.flags |= kNodeLive;
  const ItemRecord* record = e_.RecordOf(kCapturedView, entry.item);
  IoStatus* status = record ? record->io.get() : nullptr;
  if (!input) {
    const std::size_t f = Find(line, "F=", cardAt);
    if (f == kNoPos) return false;
    if (status)
      if (const std::optional<unsigned> word = HexAt(line, f + 2, 4)) status->outputWord = static_cast<uint16_t>(*word);
    return true;
  }
  const std::size_t eq = Find(line, "=", cardAt);
  if (eq == kNoPos) return false;
  if (!status) return true;
  status->flags = kDiStateUnknown | kDiCountUnknown | kDiRateUnknown;
  // Only the low bit of the number after '=' is kept. The state counts as known unless the
  // character two past '=' is '?'.
  const int state = static_cast<int>(NumberAt(line, eq + 1).value_or(0) & 1);
  if (eq + 2 < line.size() && line[eq + 2] != '?') status->flags &= static_cast<uint8_t>(~kDiStateUnknown);
  // The count is "transitions" times 2 or "cycles" times 4, plus the state. For example, 10
  // transitions with state 1 gives 21.
  int factor = 2;
  std::size_t counted = Find(line, "transitions = ", eq);
  std::size_t countAt = counted == kNoPos ? kNoPos : counted + 14;
  if (counted == kNoPos && (counted = Find(line, "cycles = ", eq)) != kNoPos) {
    factor = 4;
    countAt = counted + 9;
  }
  if (countAt != kNoPos && countAt < line.size() && line[countAt] != '?') {
    if (const std::optional<long> n = NumberAt(line, countAt); n && *n >= 0 && *n < 100000000) {
      status->count = static_cast<int32_t>(*n * factor + state);
      status->flags &= static_cast<uint8_t>(~kDiCountUnknown);
      entry.flags &= ~kIoReadingsUnknown;
    }
  }
  if (const std::size_t rate = Find(line, "rate", eq); rate != kNoPos) {
    const std::size_t rateEq = Find(line, "= ", rate);
    if (rateEq != kNoPos && rateEq + 2 < line.size() && line[rateEq + 2] != '?') {
      status->flags &= static_cast<uint8_t>(~kDiRateUnknown);
      const std::size_t numberAt = rateEq + 2;
      const std::size_t end = line.find(' ', numberAt);
      const std::string_view text = std::string_view(line).substr(numberAt, end == kNoPos ? kNoPos : end - numberAt);
      const std::size_t dot = text.find('.');
      // The rate becomes millionths and the period is 10^9 divided by it. For example, a rate of
      // 2.5 gives 2,500,000 and a period of 400. A zero rate or zero count gives 0, and a rate
      // without a point leaves the period unchanged.
      if (dot != kNoPos) {
        const long whole = NumberAt(text, 0).value_or(0);
        long fraction = 0;
        int digits = 0;
        for (std::size_t i = dot + 1; i < text.size() && digits < 6 && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
          fraction = fraction * 10 + (text[i] - '0');
        long scale = 1;
        for (int i = digits; i < 6; ++i) scale *= 10;
        const long long millionths = static_cast<long long>(std::clamp<long>(whole, 0, 1000000)) * 1000000 + fraction * scale;
        status->period = millionths != 0 && status->count != 0 ? static_cast<int32_t>(1000000000LL / millionths) : 0;
      }
    }
  }
  // When state, count and rate are all unknown, the I/O entry itself is flagged as having no
  // readings.
  if (status->flags == (kDiStateUnknown | kDiCountUnknown | kDiRateUnknown)) entry.flags |= kIoReadingsUnknown;
  return true;
}

// With mark 1, every unit is flagged as not seen. With mark 0, only units still flagged are
// handled. Mode 0 takes the live flag from live ones and zeroes their state and progress. Before
// v1.82 it also counts one more missed poll, holding at 0xFFFF. Mode 1 clears their assert mark.
void SystemMonitorEngine::MarkUnits(int mark, int mode) {
  if (!tree_) return;
  const bool countMissed = devicelink::VersionBelow(context_.unitVersion, "v1.82");
  ForEachUnit(*tree_, [&](NetNode&, UnitNode& unit) {
    if (mark == 1) {
      unit.flags |= kUnitNotSeen;
      return;
    }
    if (!(unit.flags & kUnitNotSeen)) return;
    const ItemRecord* record = RecordOf(kCapturedView, unit.items[0]);
    UnitStatus* status = record ? record->unit.get() : nullptr;
    if (mode == 0) {
      if (!(unit.flags & kNodeLive)) return;
      unit.flags &= ~kNodeLive;
      if (status) {
        status->unitState = 0;
        status->progress = 0;
        if (countMissed && status->missed != 0xFFFF) ++status->missed;
      }
    } else if (status) {
      status->assertMark = 0;
    }
  });
}

}  // namespace monitor
