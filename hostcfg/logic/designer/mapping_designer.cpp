// The mapping designer's rules without a window (mapping_designer.h).
#include "hostcfg/logic/designer/mapping_designer.h"

#include "hostcfg/logic/text_format.h"

#include <algorithm>
#include <cstdio>

namespace hostcfg {

namespace {

// The platform card a unit stands on when it is the mapping kind of unit.
constexpr uint32_t kNoMappingPlatform = 776;

// The outputs page lists DOs (kind 1) and the inputs page lists DIs (kind 0).
int KindOfPage(int page) { return page == kPageOutputs ? 1 : 0; }

}  // namespace

MappingDesigner::MappingDesigner(MapMode mode) : mode_(std::move(mode)) {
  // The table has at least kMaxPoints (2560) entries even when the mode has fewer points, so any
  // point value up to that can be marked.
  fedByInput_.assign(static_cast<std::size_t>(std::max(mode_.PointCount(), kMaxPoints)), 0);
}

// Every mark is dropped first and then rebuilt from the new tree's DIs, so marks from an earlier
// system do not carry over. Null leaves every point unmarked and both lists empty.
void MappingDesigner::SetSystem(sysdef::SystemTree* tree) {
  tree_ = tree;
  std::fill(fedByInput_.begin(), fedByInput_.end(), 0);
  for (int& c : elgal_.din) c &= ~kElgalUsedBit;
  if (tree_)
    ForEachIo(*tree_, [&](sysdef::NetNode&, sysdef::UnitNode&, sysdef::CardNode&, sysdef::TreeIoEntry& io) {
      MarkPointUsed(io, true);
    });
  Refresh();
}

void MappingDesigner::SetPage(int page) {
  page_ = page == kPageInputs ? kPageInputs : kPageOutputs;
  Refresh();
}

void MappingDesigner::SetPoint(int index) {
  point_ = index;
  Refresh();
}

int MappingDesigner::ComboPoint(int comboIndex, int channel) const {
  if (comboIndex < 0) return -1;
  // With MUX the channel selects a 256-point block: combo 16 on channel 2 gives index 528, which
  // is point value 529. An index of -1 passes through unchanged.
  return mode_.Mux() ? comboIndex + kMuxPoints * channel : comboIndex;
}

int MappingDesigner::NextPoint() const {
  if (point_ < 0) return -1;
  // The step never crosses into the next MUX channel. Index 511 is point 255 of channel 1, and 256
  // is not below n = 256, so the result is -1.
  const int inChannel = mode_.Mux() ? point_ % kMuxPoints : point_;
  return inChannel + 1 < mode_.n ? point_ + 1 : -1;
}

int MappingDesigner::SpinStep(int comboIndex, int delta) const {
  const int n = mode_.n;
  if (n <= 0) return -1;
  // The combo runs opposite to the spin, so +1 lowers the index. With n = 48: from 5, position 44
  // gives 4. From 0, position 49 wraps to 1 and gives 47. From 47 with -1, position 0 wraps to 48
  // and gives 0.
  int position = n - comboIndex + delta;
  position = ((position - 1) % n + n) % n + 1;
  return n - position;
}

bool MappingDesigner::Listed(const sysdef::UnitNode& unit) const {
  // A unit with fewer than two cards, or whose card at index 1 has code 776, appears in neither
  // list.
  return unit.CardCount() >= 2 && unit.CardAt(1)->code != kNoMappingPlatform;
}

bool MappingDesigner::InPlayback(int value) const {
  return std::any_of(playback_.begin(), playback_.end(), [value](const PlaybackEntry& s) { return s.value == value; });
}

void MappingDesigner::Refresh() {
  free_.clear();
  activated_.clear();
  if (!tree_) {
    activatedCount_ = 0;
    return;
  }
  // Playback lists only DIs, whatever the page.
  const int kind = mode_.playback ? 0 : KindOfPage(page_);
  // The slot's value is read only for a slot index in range; outside that range nothing can be
  // activated.
  const int slotValue = mode_.playback && point_ >= 0 && point_ < kPlaybackPoints
                            ? playback_[static_cast<std::size_t>(point_)].value
                            : 0;
  int found = 0;
  ForEachIo(*tree_, [&](sysdef::NetNode& net, sysdef::UnitNode& unit, sysdef::CardNode& card, sysdef::TreeIoEntry& io) {
    if (io.kind != kind || !Listed(unit)) return;
    const int value = PointValue(io);
    // The list text is built only for I/Os that actually go into a list.
    auto ref = [&] { return IoRef{&net, &unit, &card, &io, IoListText(net.id, unit.esnText, card.number, io.number + 1)}; };
    if (mode_.playback) {
      // In playback the free list holds mapped DIs whose value no slot replays. The first I/O
      // carrying the slot's value becomes the activated entry, and the slot takes that I/O's
      // network, ESN, card and index.
      if (value != 0 && !InPlayback(value)) free_.push_back(ref());
      if (slotValue != 0 && value == slotValue && activated_.empty()) {
        activated_.push_back(ref());
        PlaybackEntry& slot = playback_[static_cast<std::size_t>(point_)];
        slot.network = net.id;
        slot.esn = unit.esnText;
        slot.card = card.number;
        slot.io = io.number;
      }
      return;
    }
    // Outside playback, unmapped I/Os are free and those mapped to the current point are
    // activated. The inputs page keeps only the first match.
    if (value == 0) free_.push_back(ref());
    else if (point_ >= 0 && value == point_ + 1 && !(page_ == kPageInputs && found > 0)) {
      activated_.push_back(ref());
      ++found;
    }
  });
  // The order is plain string order, so "10:..." sorts before "2:...". The stable sort keeps tree
  // order among equal texts.
  auto byText = [](const IoRef& a, const IoRef& b) { return a.text < b.text; };
  std::stable_sort(free_.begin(), free_.end(), byText);
  std::stable_sort(activated_.begin(), activated_.end(), byText);
  // In playback the count keeps its previous value.
  if (!mode_.playback) activatedCount_ = found;
}

ButtonStates MappingDesigner::Buttons(int freeSelected) const {
  ButtonStates b;
  // On the inputs page and in playback, a point or slot takes only one I/O, so attach is off once
  // something is activated.
  b.attach = !free_.empty() && !((page_ == kPageInputs || mode_.playback) && !activated_.empty());
  // "1:1" needs a current point, at most one free selection, an empty activated list and at least
  // one free I/O. It is never offered for Elgal.
  b.oneToOne = !mode_.Elgal() && point_ >= 0 && freeSelected <= 1 && activated_.empty() && !free_.empty();
  return b;
}

void MappingDesigner::Assign(sysdef::TreeIoEntry& io, int value) {
  // The old point is unmarked before the value is overwritten, because MarkPointUsed reads the
  // value from the I/O. The other order would leave the old point marked.
  MarkPointUsed(io, false);
  SetPointValue(io, value);
  MarkPointUsed(io, true);
}

AttachResult MappingDesigner::Attach(std::vector<int> selected, std::vector<sysdef::TreeIoEntry*>* changed) {
  AttachResult result;
  // Duplicates and positions outside the free list are dropped before the button check, which then
  // gets the cleaned count.
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  std::erase_if(selected, [&](int i) { return i < 0 || i >= static_cast<int>(free_.size()); });
  if (selected.empty() || point_ < 0 || !Buttons(static_cast<int>(selected.size())).attach) return result;
  // Selecting more than one DI on the inputs page only produces the warning; nothing moves.
  if (selected.size() > 1 && page_ == kPageInputs && !mode_.playback) {
    result.warning = FormatText("You cannot use more than one Tavix input per %s input.\nPlease try again.",
                                mode_.shortName.c_str());
    return result;
  }
  // The lists stay unchanged until Refresh, so the positions remain valid. In playback each pass
  // overwrites the slot, so the value of the lowest selected position ends up in it.
  for (auto at = selected.rbegin(); at != selected.rend(); ++at) {
    sysdef::TreeIoEntry& io = *free_[static_cast<std::size_t>(*at)].io;
    if (mode_.playback) {
      // A slot index past 47 stores nothing, yet moved still counts it.
      if (point_ < kPlaybackPoints) playback_[static_cast<std::size_t>(point_)].value = PointValue(io);
    } else {
      Assign(io, point_ + 1);
      if (changed) changed->push_back(&io);
    }
    ++result.moved;
  }
  Refresh();
  // The selection goes to the lowest moved position, clamped to the shortened list. Moving
  // positions 3 and 4 out of 6 leaves 4 entries and selects 3.
  if (!free_.empty()) result.selectFree = std::min(selected.front(), static_cast<int>(free_.size()) - 1);
  return result;
}

void MappingDesigner::Detach(std::vector<int> selected, std::vector<sysdef::TreeIoEntry*>* changed) {
  // With nothing activated, detach only steps on to the next point.
  if (activated_.empty()) {
    SetPoint(NextPoint());
    return;
  }
  std::erase_if(selected, [&](int i) { return i < 0 || i >= static_cast<int>(activated_.size()); });
  if (selected.empty()) selected.push_back(0);
  for (int i : selected) {
    sysdef::TreeIoEntry& io = *activated_[static_cast<std::size_t>(i)].io;
    if (mode_.playback) {
      // In playback the slot is emptied, whichever entry is selected.
      if (point_ >= 0 && point_ < kPlaybackPoints) playback_[static_cast<std::size_t>(point_)].value = 0;
    } else {
      // The point is unmarked before the value is zeroed, because MarkPointUsed reads the value.
      MarkPointUsed(io, false);
      SetPointValue(io, 0);
      if (changed) changed->push_back(&io);
    }
  }
  Refresh();
}

AttachResult MappingDesigner::OneToOne(std::vector<int> selected, std::vector<sysdef::TreeIoEntry*>* changed) {
  // More than one selection gives an empty result. The point steps on only when an I/O actually
  // moved.
  if (selected.size() > 1) return {};
  if (selected.empty()) selected.push_back(0);
  AttachResult result = Attach(selected, changed);
  if (result.moved > 0) SetPoint(NextPoint());
  return result;
}

void MappingDesigner::ClearSettings() {
  if (mode_.playback) {
    playback_ = PlaybackTable{};
  } else if (tree_) {
    ForEachIo(*tree_, [](sysdef::NetNode&, sysdef::UnitNode&, sysdef::CardNode&, sysdef::TreeIoEntry& io) {
      SetPointValue(io, 0);
    });
    std::fill(fedByInput_.begin(), fedByInput_.end(), 0);
    for (int& c : elgal_.din) c &= ~kElgalUsedBit;
  }
  Refresh();
}

void MappingDesigner::ClearCard(sysdef::CardNode& card) {
  for (int i = 0; i < card.IoCount(); ++i) {
    MarkPointUsed(card.Io(i), false);
    SetPointValue(card.Io(i), 0);
  }
  Refresh();
}

void MappingDesigner::ClearIo(sysdef::TreeIoEntry& io) {
  MarkPointUsed(io, false);
  SetPointValue(io, 0);
  Refresh();
}

void MappingDesigner::MarkPointUsed(const sysdef::TreeIoEntry& io, bool used) {
  const int value = PointValue(io);
  // Only mapped DIs feed a point; DOs and value 0 change nothing.
  if (io.kind != 0 || value == 0) return;
  if (mode_.ElgalCodes()) {
    // The Elgal point value is the code plus 1. Every din code equal to it has its used bit set or
    // cleared, and the comparison ignores that bit.
    for (int& code : elgal_.din)
      if ((code & ~kElgalUsedBit) == value - 1) code = used ? (code | kElgalUsedBit) : (code & ~kElgalUsedBit);
    return;
  }
  // Values past the end of the table are ignored.
  if (value < 1 || value > static_cast<int>(fedByInput_.size())) return;
  fedByInput_[static_cast<std::size_t>(value - 1)] = used ? 1 : 0;
}

bool MappingDesigner::PointFedByInput(int pointValue) const {
  if (mode_.ElgalCodes())
    return std::any_of(elgal_.din.begin(), elgal_.din.end(), [&](int c) {
      return (c & kElgalUsedBit) && (c & ~kElgalUsedBit) == pointValue - 1;
    });
  return pointValue >= 1 && pointValue <= static_cast<int>(fedByInput_.size()) &&
         fedByInput_[static_cast<std::size_t>(pointValue - 1)] != 0;
}

bool MappingDesigner::ValidValue(int value) const {
  // For Elgal, value - 1 must pass elgal_.Holds. Otherwise the range is 1..PointCount, which is
  // 1..2048 for IVC-MUX.
  if (mode_.ElgalCodes()) return value >= 1 && elgal_.Holds(value - 1);
  return value >= 1 && value <= mode_.PointCount();
}

std::vector<EditChoice> MappingDesigner::EditChoices(const sysdef::TreeIoEntry& io, int* current) const {
  std::vector<EditChoice> choices{{"Unused", 0}};
  const int own = PointValue(io);
  const bool input = io.kind == 0;
  if (mode_.ElgalCodes()) {
    // DIs choose from the din codes, skipping codes another DI already uses. DOs choose from every
    // relay code.
    for (int code : input ? elgal_.din : elgal_.relay) {
      const int bare = code & ~kElgalUsedBit;
      if (input && (code & kElgalUsedBit) && bare + 1 != own) continue;
      choices.push_back({ElgalPointText(bare), bare + 1});
    }
  } else {
    choices.reserve(static_cast<std::size_t>(mode_.n) + 1);
    // The choices run over 1..n, not the full PointCount. For a DI, a point fed by another DI is
    // left out, but the DI's own point stays.
    for (int p = 1; p <= mode_.n; ++p) {
      if (input && p != own && p <= static_cast<int>(fedByInput_.size()) && fedByInput_[static_cast<std::size_t>(p - 1)])
        continue;
      choices.push_back({std::to_string(p), p});
    }
  }
  if (current) {
    *current = 0;
    // current stays 0 ("Unused") when the I/O's own value is not among the choices.
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (choices[i].value == own) *current = static_cast<int>(i);
  }
  return choices;
}

bool MappingDesigner::StoreEdit(sysdef::TreeIoEntry& io, int value) {
  // An unchanged value, or a kind other than DI or DO, stores nothing. Value 0 is always accepted
  // and unmaps the I/O.
  if (value == PointValue(io) || !Mappable(io)) return false;
  if (value != 0 && !ValidValue(value)) return false;
  Assign(io, value);
  Refresh();
  return true;
}

}  // namespace hostcfg
