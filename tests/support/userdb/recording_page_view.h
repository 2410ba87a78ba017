#pragma once
// A Mapping Edit page for tests of the list builders: it keeps what the
// builders told it (item counts, redrawing, wait cursor, status line,
// relayouts, button updates, the "IO Filter" box) and which link lists the
// left-list rebuild asked for.
#include <map>
#include <string>
#include <vector>

#include "ioconfig/addressing/lists/mapping_page_view.h"

namespace testsupport {

class RecordingPageView : public ioconfig::MappingPageView {
public:
  void SetItemCount(ioconfig::MappingList list, int count, bool deleteItems) override {
    counts[list] = count;
    if (deleteItems) ++itemsDeleted[list];
  }
  void SetRedraw(ioconfig::MappingList list, bool on) override { redrawOff[list] = !on; }
  void SetBusy(bool busy) override {
    busyDepth += busy ? 1 : -1;
    if (busy) ++busyTimes;
  }
  void SetStatusText(const CString& text) override { status = text.str(); }
  void RelayoutLists() override { ++relayouts; }
  void UpdateMapButtons() override { ++buttonUpdates; }
  void SetIoFilterCheck(bool checked) override {
    ioFilterChecked = checked;
    ++ioFilterSyncs;
  }

  int Count(ioconfig::MappingList list) const {
    const auto it = counts.find(list);
    return it == counts.end() ? -1 : it->second;
  }
  // True when some list was left with its redrawing off.
  bool AnyRedrawOff() const {
    for (const auto& [list, off] : redrawOff) {
      if (off) return true;
    }
    return false;
  }

  std::map<ioconfig::MappingList, int> counts;
  std::map<ioconfig::MappingList, int> itemsDeleted;
  std::map<ioconfig::MappingList, bool> redrawOff;
  int busyDepth = 0;
  int busyTimes = 0;
  std::string status = "(never set)";
  int relayouts = 0;
  int buttonUpdates = 0;
  bool ioFilterChecked = false;
  int ioFilterSyncs = 0;
};

class RecordingLinkLists : public ioconfig::LinkListBuilders {
public:
  void BuildDirectOutputList() override { calls.push_back("direct outputs"); }
  void BuildDirectInputList() override { calls.push_back("direct inputs"); }
  void BuildPlaybackInputList() override { calls.push_back("playback inputs"); }
  void BuildPlaybackOutputList() override { calls.push_back("playback outputs"); }

  std::vector<std::string> calls;
};

}  // namespace testsupport
