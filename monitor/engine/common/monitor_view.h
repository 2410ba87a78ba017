#pragma once
// What the monitor engine needs of its surroundings, as small interfaces:
// the tree views it shows the system in (the dialog implements them over its
// tree controls through ui::UiChannel::Send, tests over an in-memory tree),
// the records attached to their items, its progress box, and the facts of
// the connected host it is started with.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sysdef/tree/system_tree.h"

namespace monitor {

using sysdef::TreeItem;

// The two views of a system: 0 captured, 1 live.
constexpr int kCapturedView = 0;
constexpr int kLiveView = 1;

// Readings of a unit, kept on its captured item.
struct UnitStatus {
  int32_t readingTime = 0;  // time of the reading shown
  int32_t latestTime = 0;   // of the latest reading
  int8_t rssi1 = 0;
  int8_t rssi2 = 0;         // dBm, 127 unknown
  uint16_t voltage = 0;     // the reported digits without the point
  uint8_t batteryState = 0; // 0 none, 1 fail, 2 low, 3 warn, 4 "(O"
  uint8_t temperature = 0;  // (degrees + 50) x 2
  uint16_t missed = 0;
  uint8_t unitState = 0;
  int8_t progress = 0;      // from the unit-state table; 0 not live
  uint16_t assertMark = 0;
  // v3 radio units only.
  uint8_t arecCount = 0;
  uint16_t latency = 0;        // high 4 bits and low 12 bits of "show diag"
  uint16_t transmitLevel = 0;
  uint8_t receiveLevel = 0;
};

// Readings of a DI (count, period, flags) or a DO (the output word).
constexpr uint8_t kDiStateUnknown = 0x01;
constexpr uint8_t kDiCountUnknown = 0x02;
constexpr uint8_t kDiRateUnknown = 0x04;
struct IoStatus {
  int32_t count = 0;   // DI: transitions x 2 or cycles x 4, plus the state
  int32_t period = 0;  // DI: milliseconds
  uint8_t flags = 0;   // DI: kDi...Unknown
  uint16_t outputWord = 0;  // DO: the word after "F="
};

enum ItemKind : int { kItemRoot = 0, kItemNetwork = 1, kItemUnit = 2, kItemCard = 3, kItemIo = 4 };

// The record every item the engine inserts carries as its data. `node` is the
// SystemTree, NetNode, UnitNode, CardNode or TreeIoEntry the item shows; the
// engine frees the record when it deletes the item.
struct ItemRecord {
  int kind = kItemRoot;
  void* node = nullptr;
  std::unique_ptr<UnitStatus> unit;  // unit items of the captured view, with monitor records
  std::unique_ptr<IoStatus> io;      // DI and DO items of the captured view, likewise
  sysdef::CardNode* card = nullptr;  // the card of an I/O item
};

// One tree control. Items are inserted sorted by text under their parent
// (kNoParent: at the end of the top level). Every call may come from the
// worker thread.
class MonitorTreeView {
public:
  static constexpr TreeItem kNoParent = 0;
  virtual ~MonitorTreeView() = default;
  virtual TreeItem Insert(TreeItem parent, const std::string& text, ItemRecord* record) = 0;
  // The item alone; the engine deletes children first.
  virtual void Delete(TreeItem item) = 0;
  virtual void Expand(TreeItem item) = 0;
  virtual TreeItem Parent(TreeItem item) = 0;
  virtual TreeItem FirstChild(TreeItem item) = 0;
  virtual TreeItem NextSibling(TreeItem item) = 0;
  virtual ItemRecord* Record(TreeItem item) = 0;
  // A new label for an item (the DCP monitor's network labels carry the
  // base's cycle and frequency).
  virtual void SetText(TreeItem item, const std::string& text) {
    (void)item;
    (void)text;
  }
};

// The modeless progress box (the dialog's BusyDlg; tests count steps).
class MonitorProgress {
public:
  virtual ~MonitorProgress() = default;
  virtual void Start(const std::string& caption, const std::string& text, int steps) = 0;
  virtual void Step() = 0;
  virtual void Finish() = 0;
};

// The host mapping designer's Elgal controller layout (the slot table of its
// mapping context) and its record of controller points in use. The designer
// implements it; the engine reads the map through it in control mode 5.
class ControllerLayout {
public:
  virtual ~ControllerLayout() = default;
  // The card position of slot 0..7, and the kind of card in it (1-based; 0 none).
  virtual int SlotPosition(int slot) const = 0;
  virtual int SlotKind(int slot) const = 0;
  // The controller point an I/O maps to is in use.
  virtual void MarkPointUsed(const sysdef::TreeIoEntry& entry, int mappingValue) = 0;
};

// What the engine knows of the connected host and the program. The worker's
// copy is made on the UI thread when the monitor opens.
struct MonitorContext {
  std::string unitVersion;          // the host's firmware version text
  int controlMode = -1;             // sysdef::ControlModes().controlMode
  bool playbackConfigMode = false;  // the program's playback-setup flag
  bool systemIsV3 = false;
  int autoUpdateState = 0;          // 9: a v1 host is being restored
  bool hostV3 = false;              // the connected device is a v3 host
  // Identifies the unit again after the restart the capture offers (the
  // main dialog's identification); none: skipped.
  std::function<int()> identifyAfterRestart;
};

}  // namespace monitor
