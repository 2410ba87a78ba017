#pragma once
// The mapping designer's rules without a window: the free and activated lists
// of the current page and point, attach, detach, "1:1", clearing, the button
// states, the edit dialog's choices and the points a Tavix DI already feeds.
// It works on a system tree it does not own.
#include <array>
#include <string>
#include <vector>

#include "hostcfg/logic/designer/elgal_map.h"
#include "hostcfg/logic/designer/map_mode.h"
#include "sysdef/tree/system_tree.h"

namespace hostcfg {

// An I/O as the lists show it.
struct IoRef {
  sysdef::NetNode* network = nullptr;
  sysdef::UnitNode* unit = nullptr;
  sysdef::CardNode* card = nullptr;
  sysdef::TreeIoEntry* io = nullptr;
  std::string text;  // "%d:%s:%d.%d"
};

// One playback slot: the DI whose point value `value` the slot replays.
struct PlaybackEntry {
  int network = 0;
  std::string esn;
  int card = 0;
  int io = 0;     // the I/O's index in its card
  int value = 0;  // 0: not used
};
using PlaybackTable = std::array<PlaybackEntry, kPlaybackPoints>;

struct ButtonStates {
  bool attach = false;    // "<"
  bool oneToOne = false;  // "1:1"
};

struct EditChoice {
  std::string text;
  int value = 0;  // the point value OK stores; 0 "Unused"
};

// The result of an attach: a warning to show, or where the free list's
// selection goes (-1: none).
struct AttachResult {
  std::string warning;
  int moved = 0;
  int selectFree = -1;
};

class MappingDesigner {
public:
  explicit MappingDesigner(MapMode mode);

  const MapMode& Mode() const { return mode_; }
  // Takes a system (null: none) and marks the points its DIs feed.
  void SetSystem(sysdef::SystemTree* tree);
  sysdef::SystemTree* System() const { return tree_; }
  ElgalCodeLists& Elgal() { return elgal_; }
  PlaybackTable& Playback() { return playback_; }

  int Page() const { return page_; }
  void SetPage(int page);
  // The current point as an index (point value - 1; the Elgal code; the
  // playback slot), -1 for none.
  int Point() const { return point_; }
  void SetPoint(int index);
  // The index of the combo's point with MUX channel `channel` (0..7).
  int ComboPoint(int comboIndex, int channel) const;
  // The next point after the current one; -1 after the last.
  int NextPoint() const;
  // The combo index the spin shows after `delta` steps from `comboIndex`:
  // the spin runs against the combo and wraps at both ends.
  int SpinStep(int comboIndex, int delta) const;

  // Rebuilt from the system.
  void Refresh();
  const std::vector<IoRef>& FreeList() const { return free_; }
  const std::vector<IoRef>& ActivatedList() const { return activated_; }
  int ActivatedCount() const { return activatedCount_; }
  ButtonStates Buttons(int freeSelected) const;

  // `selected`: free-list positions. The I/Os whose item text changed are
  // added to `changed`.
  AttachResult Attach(std::vector<int> selected, std::vector<sysdef::TreeIoEntry*>* changed = nullptr);
  // `selected`: activated-list positions; with none the first entry is
  // taken, and an empty list steps to the next point instead.
  void Detach(std::vector<int> selected, std::vector<sysdef::TreeIoEntry*>* changed = nullptr);
  // Attaches one free I/O (the selected one, else the first) and steps on.
  AttachResult OneToOne(std::vector<int> selected, std::vector<sysdef::TreeIoEntry*>* changed = nullptr);
  // Playback: empties the 48 slots. Otherwise frees every I/O.
  void ClearSettings();
  void ClearCard(sysdef::CardNode& card);
  void ClearIo(sysdef::TreeIoEntry& io);

  // The edit dialog's choices for an I/O, "Unused" first, and the position
  // of its current point among them.
  std::vector<EditChoice> EditChoices(const sysdef::TreeIoEntry& io, int* current = nullptr) const;
  // Stores a choice's value: the old point is freed, the new one marked.
  bool StoreEdit(sysdef::TreeIoEntry& io, int value);

  // A DI's point is taken (used) or given back; DOs and unmapped I/Os are
  // ignored.
  void MarkPointUsed(const sysdef::TreeIoEntry& io, bool used);
  bool PointFedByInput(int pointValue) const;
  // Whether a point value names a point of this designer.
  bool ValidValue(int value) const;

private:
  bool Listed(const sysdef::UnitNode& unit) const;
  bool InPlayback(int value) const;
  void Assign(sysdef::TreeIoEntry& io, int value);

  MapMode mode_;
  sysdef::SystemTree* tree_ = nullptr;
  ElgalCodeLists elgal_;
  PlaybackTable playback_{};
  std::vector<uint8_t> fedByInput_;  // per point value - 1
  int page_ = kPageOutputs;
  int point_ = 0;
  std::vector<IoRef> free_;
  std::vector<IoRef> activated_;
  int activatedCount_ = 0;
};

// Calls f(net, unit, card, io) for every I/O of the tree, in order.
template <typename F>
void ForEachIo(sysdef::SystemTree& tree, F&& f) {
  for (int n = 0; n < tree.NetworkCount(); ++n) {
    sysdef::NetNode& net = *tree.NetworkAt(n);
    for (int u = 0; u < net.UnitCount(); ++u) {
      sysdef::UnitNode& unit = *net.UnitAt(u);
      for (int c = 0; c < unit.CardCount(); ++c) {
        sysdef::CardNode& card = *unit.CardAt(c);
        for (int i = 0; i < card.IoCount(); ++i) f(net, unit, card, card.Io(i));
      }
    }
  }
}

}  // namespace hostcfg
