#pragma once
// What the list builders of the Mapping Edit page do to the page's controls,
// as an interface the page implements: the three owner-data lists' item
// counts and redrawing, the wait cursor, the status line, the layout that
// follows the range kind, the buttons and the "IO Filter" box. The builders
// themselves only fill scratch tables; this is how the page learns of it.
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

namespace ioconfig {

enum class MappingList { kLeft, kMiddle, kRight };

class MappingPageView {
public:
  virtual ~MappingPageView() = default;
  // The list now shows `count` rows of its table. With deleteItems the old
  // rows and the selection go first; without, selection and scroll stay.
  virtual void SetItemCount(MappingList list, int count, bool deleteItems) = 0;
  virtual void SetRedraw(MappingList list, bool on) = 0;
  virtual void SetBusy(bool busy) = 0;
  virtual void SetStatusText(const CString& text) = 0;
  // The range changed between "Direct IO" and a bus range: the columns of the
  // three lists and the layout follow.
  virtual void RelayoutLists() = 0;
  virtual void UpdateMapButtons() = 0;
  virtual void SetIoFilterCheck(bool checked) = 0;
};

// The lists built elsewhere that the left-list rebuild dispatches to: the
// direct-link lists of the "Direct IO" range and the playback lists of the
// Playback tab. Each builds LIST2 and sets the left list's item count.
class LinkListBuilders {
public:
  virtual ~LinkListBuilders() = default;
  virtual void BuildDirectOutputList() = 0;   // "Direct IO", parameter-first
  virtual void BuildDirectInputList() = 0;    // "Direct IO", address-first
  virtual void BuildPlaybackInputList() = 0;  // Playback tab, "Reverse view" checked
  virtual void BuildPlaybackOutputList() = 0;
};

// What every list builder works with: the editor's connections, the page's
// state (the builders move its rebuild marks) and the page.
struct MappingListContext {
  Connections db;
  MappingPageState& state;
  MappingPageView& view;
};

// The table a builder filled and its row count; ok false when a statement
// of the build failed, the table then being empty.
struct BuiltList {
  CString table;
  int rows = 0;
  bool ok = true;
};

// Sets the wait cursor for the lifetime of the object.
class BusyScope {
public:
  explicit BusyScope(MappingPageView& view) : view_(view) { view_.SetBusy(true); }
  ~BusyScope() { view_.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

private:
  MappingPageView& view_;
};

}  // namespace ioconfig
