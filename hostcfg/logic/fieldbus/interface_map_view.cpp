// The controller viewpoint of the interface mapping dialog without a window
// (interface_map_view.h).
#include "hostcfg/logic/fieldbus/interface_map_view.h"

#include <algorithm>
#include <cstdio>

namespace hostcfg {
namespace {

// "Unit %3d, %d", indented in the activated list, in parentheses there for
// an absent RTU.
std::string UnitText(int rtu, int channel, bool activated, bool absent) {
  char buffer[32];
  // RTU 5, channel 2 reads "( Unit   5, 2 )" when absent, "  Unit   5, 2" in the activated list
  // and "Unit   5, 2" in the free list.
  if (absent) std::snprintf(buffer, sizeof buffer, "( Unit %3d, %d )", rtu, channel);
  else std::snprintf(buffer, sizeof buffer, "%sUnit %3d, %d", activated ? "  " : "", rtu, channel);
  return buffer;
}

}  // namespace

// Marks a change, so the next TakeChange returns true once.
void LeastRtuPresence::SetPresent(std::set<int> rtus) {
  present_ = std::move(rtus);
  changed_ = true;
}

// Reads and clears the mark, so a second call without a new SetPresent returns false.
bool LeastRtuPresence::TakeChange() {
  const bool c = changed_;
  changed_ = false;
  return c;
}

InterfaceMapView::InterfaceMapView(const MappingDirections& directions, int direction, bool muxMode)
    : d_(directions), dir_(direction), mux_(muxMode) {}

void InterfaceMapView::SelectPoint(int point) {
  // With a count of 0 the upper bound is raised to 1, so the point never leaves 1.
  point_ = std::clamp(point, 1, std::max(1, d_[static_cast<std::size_t>(dir_)].count));
}

void InterfaceMapView::SelectMux(int channel) { muxChannel_ = std::clamp(channel, 1, kMuxChannels); }

// This is not const: in a direction of one channel per point the first channel holding the key is
// kept and every later one is set to 0 while scanning. RTU 3, channel 2 has code 3 x 2 + 2 - 1 =
// 7. Channels of hidden RTUs stay in the list, marked absent.
std::vector<ChannelEntry> InterfaceMapView::Activated() {
  std::vector<ChannelEntry> list;
  const bool several = d_[static_cast<std::size_t>(dir_)].severalPerPoint;
  const int key = Key();
  for (int k = 0; k < kMappingRtus; ++k)
    for (int j = 1; j <= 2; ++j) {
      if (Table().At(k, j) != key) continue;
      if (!several && !list.empty()) {
        Table().At(k, j) = 0;
        continue;
      }
      const bool absent = !Shown(k);
      list.push_back({UnitText(k, j, true, absent), k * 2 + j - 1, absent});
    }
  return list;
}

// Only channels of shown RTUs that hold 0 are listed, so a hidden RTU's free channels cannot be
// picked.
std::vector<ChannelEntry> InterfaceMapView::Free() const {
  std::vector<ChannelEntry> list;
  for (int k = 0; k < kMappingRtus; ++k)
    for (int j = 1; j <= 2; ++j)
      if (Shown(k) && Table().At(k, j) == 0) list.push_back({UnitText(k, j, false, false), k * 2 + j - 1, false});
  return list;
}

// Direction 0 may gather more channels on a point; direction 1 refuses once the key has any
// channel. Calling Activated may unmap duplicates.
bool InterfaceMapView::CanMap() { return !Free().empty() && (dir_ == 0 || Activated().empty()); }

bool InterfaceMapView::CanOneToOne(int freeSelected) {
  return point_ >= 1 && freeSelected <= 1 && Activated().empty() && !Free().empty();
}

// The selection is walked from its end. In a direction of one channel per point only the last
// valid code is mapped. Code 7 goes to RTU 3, channel 2, and codes outside 0 to 2 x kMappingRtus -
// 1 are skipped.
int InterfaceMapView::Map(const std::vector<int>& selected) {
  if (selected.empty() || !CanMap()) return -1;
  const bool several = d_[static_cast<std::size_t>(dir_)].severalPerPoint;
  int last = -1;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < 0 || *it >= 2 * kMappingRtus) continue;
    Table().At(*it / 2, *it % 2 + 1) = static_cast<uint16_t>(Key());
    last = *it;
    if (!several) break;
  }
  return last;
}

// The selected entry's index in the free list is kept, and after mapping the entry at that index
// is returned, or the last entry if the list grew shorter. With free codes 0, 1 and 2 and code 1
// selected, code 2 is returned.
int InterfaceMapView::OneToOne(int selected) {
  if (!CanOneToOne(1)) return -1;
  const std::vector<ChannelEntry> before = Free();
  const auto at = std::find_if(before.begin(), before.end(), [&](const ChannelEntry& e) { return e.code == selected; });
  if (at == before.end() || Map({selected}) < 0) return -1;
  const std::size_t index = static_cast<std::size_t>(at - before.begin());
  SelectPoint(point_ + 1);
  const std::vector<ChannelEntry> after = Free();
  if (after.empty()) return -1;
  return after[std::min(index, after.size() - 1)].code;
}

// Codes not in the activated list, or belonging to absent RTUs, are skipped. The default is the
// first activated entry, which may itself be absent and then freed nothing.
int InterfaceMapView::Unmap(std::vector<int> selected) {
  const std::vector<ChannelEntry> active = Activated();
  if (active.empty()) {
    SelectPoint(point_ + 1);
    return -1;
  }
  if (selected.empty()) selected.push_back(active.front().code);
  int last = -1;
  for (int code : selected) {
    const auto e = std::find_if(active.begin(), active.end(), [&](const ChannelEntry& a) { return a.code == code; });
    if (e == active.end() || e->absent) continue;
    Table().At(code / 2, code % 2 + 1) = 0;
    last = code;
  }
  return last;
}

}  // namespace hostcfg
