#pragma once
// The engine of the v1 system monitor: one poll, the category reads, the
// capture read-back and the capture programming of a v1 host, over a
// SystemTree it owns (unless the system is a v3 one: then whoever built the
// tree keeps it). The worker of monitor_worker.h drives it; the host mapping
// designer uses it without a worker, on its own thread. Every exchange with
// the host is one devicelink::LinkSession, so it holds the port for its
// whole length; the engine's views and progress box are interfaces
// (monitor_view.h) and its boxes go through platform::ShowMessageBox.
#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "monitor/engine/common/listing_source.h"
#include "monitor/engine/common/monitor_view.h"
#include "sysdef/tree/system_tree.h"

namespace monitor {

// The categories of the host's picture and the bits of its pending mask.
enum MonitorCategory : int {
  kCatNets = 0, kCatUnits = 1, kCatRssi = 2, kCatTemp = 3, kCatVbatt = 4, kCatAsserts = 5,
  kCatCards = 6, kCatDi = 7, kCatDo = 8, kCatAi = 9, kCatAo = 10,
};
constexpr int kCategoryCount = 11;
const char* CategoryCommand(int category);  // "show nets"; "" outside 0..10

enum PendingBits : uint16_t {
  kPendDi = 0x0001, kPendDo = 0x0002, kPendNets = 0x0010, kPendCards = 0x0040,
  kPendRssi = 0x0100, kPendVbatt = 0x0200, kPendTemp = 0x0400, kPendUnits = 0x0800, kPendIgnored = 0x1000,
};

// One slot of the DI playback map: playback output slot + 1 replays this DI.
struct PlaybackSlot {
  int network = 0;
  std::string esn;  // 16 characters
  int card = 0;
  int io = 0;
  int value = 0;    // 0: free
};
constexpr int kPlaybackSlots = 48;

// Unit flags the monitor keeps in UnitNode::flags beside kNodeCaptured and kNodeLive.
constexpr uint32_t kUnitNotSeen = 0x01;
constexpr uint32_t kUnitHostFlag = 0x200;
// I/O flag: the readings are not known.
constexpr uint32_t kIoReadingsUnknown = 0x02;

// What the host says about a unit beyond the tree's node fields.
struct UnitFacts {
  uint8_t viaUnit = 0;
  uint8_t listing = 0;   // 0 unit of network 1, 1 listed with firmware, 2 orphan, 3 rogue
  uint8_t state = 0;
  uint16_t firmware = 0; // major << 8 | minor
  uint16_t hostFlags = 0;
};

// Results of the reads.
constexpr int kMapStopped = 1;
constexpr int kMapLinkFailure = -1;
constexpr int kMapCountMismatch = -2;
constexpr int kMapProblem = -3;

// The texts of the engine's boxes.
extern const char* const kCommsErrorText;
extern const char* const kCaptureFailedText;
extern const char* const kCaptureUnusableText;
extern const char* const kConflictText;
extern const char* const kMappingProblemText;
extern const char* const kLoadProblemText;
extern const char* const kRestartQuestion;
extern const char* const kMappingAdviceText;
extern const char* const kCaptureTooBigText;

class SystemMonitorEngine {
public:
  // Takes the tree (null: an engine with nothing to show). The tree is deleted
  // with the engine unless context.systemIsV3.
  SystemMonitorEngine(sysdef::SystemTree* root, MonitorContext context);
  virtual ~SystemMonitorEngine();
  SystemMonitorEngine(const SystemMonitorEngine&) = delete;
  SystemMonitorEngine& operator=(const SystemMonitorEngine&) = delete;

  void SetViews(MonitorTreeView* captured, MonitorTreeView* live) { views_ = {captured, live}; }
  void SetProgress(MonitorProgress* progress) { progress_ = progress; }
  void SetLayout(ControllerLayout* layout) { layout_ = layout; }
  sysdef::SystemTree* Tree() const { return tree_; }
  // A v3 system's tree belongs to whoever handed it over.
  bool OwnsTree() const { return ownsTree_; }
  const MonitorContext& Context() const { return context_; }

  // ---- poll cycle (engine_poll.cpp) ----
  // The pending mask; 0 when nothing is pending or the poll failed.
  uint16_t Poll();
  void KeepAlive();
  // 0 when the ring entry is used up, 1 when it stays.
  int SendUiCommand(const std::string& text);

  // ---- capture programming (capture_program.cpp) ----
  // 0 success, 1 failure or stopped.
  int ProgramCapture(sysdef::SystemTree* root);
  // 0 success or nothing to do, 1 failure.
  int ProgramPsDiMap(sysdef::SystemTree* root);
  // The size a capture of the live part of the tree takes: 2 a network, 9
  // a unit, the I/O count of each live card.
  int CaptureFigure() const;
  // Removes every network, unit and card that is not live, with its items.
  void PruneToLive();

  // ---- read-back (capture_readback.cpp) ----
  int ReadCapture();  // 0 success, 1 failure, stop or unusable capture
  int ReadMap();      // mappings read, or kMap...
  // The same after the command went out: the listing's lines from `source`.
  int ReadCaptureListing(ListingSource& source);
  int ReadMapListing(ListingSource& source);

  // ---- unit states (unit_states.cpp) ----
  void SelectUnitStateTable();
  int UnitStateProgress(int state) const;  // -123 outside the table
  std::string UnitStateName(int state) const;  // "???" outside the table

  // ---- views (tree_views.cpp) ----
  TreeItem InsertSystemTree(int view, const std::string& rootText);
  void ClearSystemTree(int view);
  const UnitFacts& Facts(const sysdef::UnitNode& unit) const;
  UnitFacts& Facts(const sysdef::UnitNode& unit);
  // The record of an item the engine inserted in the view (null: none).
  ItemRecord* RecordOf(int view, TreeItem item) const;

  // ---- category reader (category_reader.cpp) ----
  // 0 success; 1 failure, stop, a rejected line or a conflict.
  int ReadCategory(int category);
  // The listing of a category after its command went out; `start` is the
  // time (seconds) the read began, against which reading ages count.
  int ReadCategoryListing(int category, ListingSource& source, std::time_t start);
  void MarkUnits(int mark, int mode);

  // The engine record. The stop pointer points at the owner's stop word, or
  // at the engine's own failed flag.
  std::atomic<int>* stop;
  std::atomic<int> failed{0};
  int reopenPort = 0;
  int pollAnswered = 0;
  int busy = 0;
  int networksChanged = 0;
  int unitsChanged = 0;
  int useUnitIds = 0;
  int ignoreUnused = 0;
  int hostPcModePending = 0;
  int keepAliveEnable = 0;
  uint32_t keepAliveClock = 0;
  bool monitorRecords = false;  // status records on the captured items (the worker's)
  int unitFilterMask = 0;
  int unitFilterValue = 0;
  std::array<PlaybackSlot, kPlaybackSlots> playback{};

  bool Stopped() const { return stop->load() != 0; }

private:
  friend class CategoryRead;
  friend class CaptureListing;
  friend class MapListing;

  // tree_views.cpp
  TreeItem InsertNetworkItem(int view, TreeItem parent, int networkId);
  TreeItem InsertUnitItem(int view, TreeItem parent, sysdef::UnitNode& unit);
  TreeItem InsertCardItem(TreeItem parent, sysdef::CardNode& card);
  TreeItem InsertIoItem(TreeItem parent, sysdef::CardNode& card, sysdef::TreeIoEntry& entry);
  std::string MappingText(const sysdef::TreeIoEntry& entry) const;
  int AddIoEntry(sysdef::CardNode& card, int number, int kind);
  void ExpandBranch(int view, TreeItem item);
  void DeleteItems(int view, TreeItem item, bool withSiblings);
  ItemRecord* NewRecord(int view, int kind, void* node);
  bool UnitShown(const sysdef::UnitNode& unit) const;
  // Deletes a node's items in both views, then the node.
  void RemoveCard(sysdef::UnitNode& unit, sysdef::CardNode* card);
  void RemoveUnit(sysdef::NetNode& network, sysdef::UnitNode* unit);
  void RemoveNetwork(sysdef::NetNode* network);
  void ForgetUnit(const sysdef::UnitNode* unit);
  void ForgetNodes(sysdef::NetNode* network);
  // Drops the tree (unusable capture): its items, facts and nodes go.
  void DetachTree();
  // The boxes of a failed exchange; both set the stop word.
  void CommsFailure();

  sysdef::SystemTree* tree_;
  bool ownsTree_;
  MonitorContext context_;
  std::array<MonitorTreeView*, 2> views_{nullptr, nullptr};
  MonitorProgress* progress_ = nullptr;
  ControllerLayout* layout_ = nullptr;
  const struct UnitStateRow* stateTable_ = nullptr;
  int stateRows_ = 0;
  bool stateShift_ = false;
  std::map<const sysdef::UnitNode*, UnitFacts> facts_;
  std::array<std::map<TreeItem, std::unique_ptr<ItemRecord>>, 2> records_;
};

// The one count of poll cycles of the program; reset by every Units read.
std::atomic<uint32_t>& PollCycleCounter();

// The unit-state name of table row `index` of hosts from v1.38 on (the
// DCP monitor's State column); null outside the table.
const char* UnitStateNameV138(int index);
// Its progress value; -1 outside the table.
int UnitStateProgressV138(int index);

}  // namespace monitor
