#pragma once
// The engine of the live monitor of v3 radio systems (a host v3 with a base,
// remote units and data-collection units): the poll, the structure reads of
// the host's reply categories, the queue of unit frames the host relays and
// the tasks it carries to single units. The worker of dcp_worker.h drives
// it; the loader, the main dialog's route check, the capture transfer and
// the route-table dialog use it without a worker.
//
// Threads: the worker writes the model; the dialog reads it while the worker
// waits on a report (DcpReport). The frame queue and the task queue are
// filled by the UI thread and drained by the worker, each under its own lock
// held only for the pointer updates. Model words that dialog commands change
// go under modelLock.
#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "monitor/engine/common/listing_source.h"
#include "monitor/engine/common/monitor_view.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "sysdef/parser/route_table.h"
#include "sysdef/tree/system_tree.h"

namespace sysdef {
class SystemCompiler;
}

namespace monitor {

// The target code of a text task to the base radio, and of one to a
// data-collection unit (their platforms' card type codes).
constexpr uint8_t BaseTargetCode = 0xF8;
constexpr uint8_t DcpTargetCode = 0xF5;
// Target codes of the other unit platforms.
constexpr uint8_t kSensorTargetCode = 244;
constexpr uint8_t kRemoteTargetCode = 246;
// The host packet type that carries a task.
constexpr uint8_t kTaskPacketType = 153;

// Platform flags of a unit.
constexpr uint8_t kPlatformOther = 0x1;
constexpr uint8_t kPlatformDcp = 0x2;
constexpr uint8_t kPlatformSensor = 0x4;

// The categories the host replies with, by index.
constexpr int kDcpCategoryCount = 20;
const char* DcpCategoryCommand(int index);  // "" outside 0..19
enum DcpCategory : int {
  kDcpNets = 0, kDcpUnits = 1, kDcpRssi = 2, kDcpTemp = 3, kDcpVbatt = 4, kDcpDiag = 5, kDcpArecs = 6,
  kDcpCards = 7, kDcpDi = 8, kDcpDo = 9, kDcpAi = 10, kDcpAo = 11, kDcpHailers = 12, kDcpStats = 13,
  kDcpRoute = 14, kDcpCfg = 15, kDcpCycle = 16, kDcpFree = 17, kDcpFreq = 18, kDcpPower = 19,
};
// Result bits of ReadCategory.
constexpr int kReadFailed = 1;
constexpr int kReadStructure = 2;
constexpr int kReadEvents = 4;

// The root text of both trees.
extern const char* const kDcpRootText;
// The box of a host that stays silent.
extern const char* const kHostSilentText;

// The worker's messages to its dialog. All but WorkerEnded wait until the
// dialog has handled them.
class DcpReport {
public:
  virtual ~DcpReport() = default;
  virtual void RefreshViews() {}   // views show the model again
  virtual void TreeChanged() {}    // tree structure changed
  virtual void EventsChanged() {}  // event list changed
  virtual void TreesRebuilt() {}   // the base appeared and both trees were built afresh
  virtual void WorkerEnded() {}    // posted, last
};

// What the host says about a unit beyond the tree's node fields.
struct DcpUnitFacts {
  uint16_t firmware = 0;      // major << 8 | minor; 0 unknown
  uint8_t platform = 0;       // kPlatform...
  uint8_t via = 0;            // parent unit id
  uint8_t routeKind = 0;      // 0 direct, 1 routed, 2 orphan, 3 rogue
  // "state=" as reported: the low byte the configuration state (the byte
  // the rules compare), the high byte the activity (4 updating, 7 erasing,
  // 23 programming I/Os); 1024..2047 a faulty I/O set-up.
  uint16_t state = 0;
  // " f=": the option word (bits 7-8 the capture mark, 2 not captured), the
  // second option word, and the set-up word (below v3.00 the option word;
  // bit 13 the charger card the unit should have, kept from the cards).
  uint16_t options = 0;
  uint16_t secondOptions = 0;
  uint16_t setupWord = 0;
  uint16_t optionFlags = 0;   // kUnitCapacitorFault, kUnitAnalogueError
  // Low byte: the slots the unit's record has cards in; bytes 1 and 2:
  // "cd=" (its low byte in byte 2: bits 16-21 per-slot marks, bits 22-23
  // the configuration result).
  uint32_t configuration = 0;
  uint16_t resetReason = 0;   // "rs="
  // "dt<" with the configuration code "cc<" appended; the code itself.
  std::string firmwareText;
  uint16_t configCode = 65534;
  uint8_t power = 0;
  uint8_t powerDecimal = 255;
  uint32_t imageBase = 0;     // where the unit's image lies in its memory; 0 unknown
  // The sweep (dcp_sweep.cpp): bits 12..15 the step, bits 0..10 the request
  // bits of the steps, bit 11 a re-fetch the dialog asked for; the time of
  // the last request (bit 0 set while a "get" is answered); the battery
  // levels (fail pair, good pair); the output-check value.
  uint16_t battery = 0xF000;
  std::time_t requestTime = 0;
  std::array<uint8_t, 4> batteryLevels{};
  uint16_t outputCheck = 0;
  // " H" of "show units" (bit 0x100 and 0x200: the two options set in the
  // unit), and the options the system wants for it (bits 0 and 1: the
  // unit record's hibernation options).
  uint16_t hibernation = 0;
  uint8_t hibernationWanted = 0;
};

// The facts of a network the base reports.
struct DcpNetFacts {
  int cycle = 0;
  unsigned long frequency = 0;
  int power = 0;
};

// One unit frame waiting to go to the host: 0x1F 0xD8, the sequence byte
// (bit 7 once written), then the rest as the frame builder made it.
struct DcpFrame {
  std::vector<uint8_t> bytes;
  int writes = 0;
};

// One task: a host packet's type and payload, and the caller's value.
struct DcpTask {
  uint8_t type = kTaskPacketType;
  int value = 0;
  std::vector<uint8_t> payload;
};

// The controller statistics of "show stats": six counters and the seconds
// they were counted at.
struct DcpStatistics {
  std::array<int32_t, 6> counters{};
  std::time_t seconds = 0;
};
// The problem mask the growth of the counters stands for; none when a
// counter went down.
std::optional<uint16_t> StatisticsProblem(const DcpStatistics& previous, const DcpStatistics& current);

// A history file of the monitor's events ("Hailer", "Arec"): the path
// OpenHistoryFile chose; every line is appended with the file opened and
// closed around it, so no handle outlives a write, whichever way the worker
// ends.
struct DcpHistoryFile {
  std::string path;  // empty: not open (or it could not be made)
  bool Open() const { return !path.empty(); }
};

// One line of the event list and the time of its event.
struct DcpEvent {
  std::time_t time = 0;
  std::string text;
};
constexpr std::size_t kDcpEventLines = 10;

// The base's route table as "check route" listed it: the parent of every
// unit id, the group bytes, the groups' second bytes and records, the groups
// whose settings differ, and whether no unit has a parent.
struct DcpBaseRoute {
  std::array<uint8_t, sysdef::kRouteSlots> parents{};
  std::array<uint8_t, sysdef::kRouteGroups> groups{};
  std::array<uint8_t, sysdef::kRouteGroups> groupSecond{};
  std::array<std::array<uint8_t, 5>, sysdef::kRouteGroups> groupRecords{};
  uint32_t differenceMask = 0;
  bool empty = false;
};
// The warning text for the difference bits CompareWithHost returned.
std::string RouteDifferenceMessage(int differences, int baseFirmwareWord);

// The captured tree's card label: "Card %d - %03d" and what is wrong with
// the card (another code than set up, or not reported by a live unit); and
// an I/O's label, "I/O %d [%s]".
std::string DcpCardLabel(const sysdef::CardNode& card, bool unitLive);
std::string DcpIoLabel(const sysdef::TreeIoEntry& entry);

// Recent-contact codes (LogRecentContact).
enum RecentContactCode : int { kContactNone = 0, kContactBlank = 1, kContactDi = 2, kContactDo = 3, kContactRssi = 4,
  kContactTemp = 5, kContactBattery = 6, kContactInfo = 7, kContactHibernate = 8, kContactBad = 9 };

// Results of ReadAllowedUnits and of one of its lines.
constexpr int kAllowedFailed = 1;
constexpr int kAllowedOther = 2;
constexpr int kAllowedEnd = 3;
constexpr int kAllowedUnit = 20;
// One line of "show allowed": kAllowedUnit with the ESN of a listed unit
// ("Net n ESN i ... ) = <16 characters>"; the cursor goes to i + 1, or back
// to 0 when i lies below it), kAllowedEnd for "Total=", kAllowedOther else.
int ReadAllowedLine(const std::string& line, int& cursor, std::string& esn);

// Frames and tasks (dcp_frames.cpp, dcp_tasks.cpp).
// A frame written this many times without acknowledgement is dropped.
constexpr int kFrameWriteLimit = 10;
// Results of SendBinaryTask.
constexpr int kTaskNoAnswer = 0;
constexpr int kTaskUnableToSend = 1;
constexpr int kTaskSent = 2;
constexpr int kTaskNoUnit = 3;
constexpr int kTaskNoBase = 4;
constexpr int kTaskNoPacket = -1;
// The outcome of a host's reply line to a task; -1 when it carries none.
int TaskOutcome(const std::string& line);

class DcpMonitorEngine {
public:
  // Without a tree the engine serves tasks and direct reads only. The tree
  // is deleted with the engine unless `systemIsV3` (then the loaded system
  // owns it).
  explicit DcpMonitorEngine(sysdef::SystemTree* tree = nullptr, bool systemIsV3 = false);
  virtual ~DcpMonitorEngine();
  DcpMonitorEngine(const DcpMonitorEngine&) = delete;
  DcpMonitorEngine& operator=(const DcpMonitorEngine&) = delete;

  void SetViews(MonitorTreeView* captured, MonitorTreeView* live) { views_ = {captured, live}; }
  void SetReport(DcpReport* report) { report_ = report; }
  void SetVersion(std::string versionText, uint32_t versionNumber) {
    versionText_ = std::move(versionText);
    versionNumber_ = versionNumber;
  }
  const std::string& VersionText() const { return versionText_; }
  uint32_t VersionNumber() const { return versionNumber_; }
  sysdef::SystemTree* Tree() const { return tree_; }
  bool OwnsTree() const { return ownsTree_; }
  // The compiled system whose unit records the frames and value reads use.
  void SetModel(sysdef::SystemCompiler* model) { model_ = model; }

  // ---- poll (dcp_poll.cpp) ----
  uint16_t Poll();
  void KeepAlive();
  int SendUiCommand(const std::string& text);
  // The capture walk of the tree, DCP column; 0 success, 1 failure.
  int ProgramCapture();

  // ---- the base's allowed units (dcp_allowed_units.cpp) ----
  // One line of the network's "show allowed" (asked for when the network
  // is not the one being read): ReadAllowedLine's result, kAllowedFailed
  // when the host did not answer, kAllowedEnd once stopped.
  int ReadAllowedUnits(int network, std::string& esn);
  int allowedCursor = 0;

  // ---- category reads (dcp_category_reader.cpp) ----
  int ReadCategory(int index);
  // The lines of a listing category after its command went out.
  int ReadCategoryListing(int index, ListingSource& source);
  // The reply of a direct unit read (16..19) after its commands went out.
  int ReadDirectReply(int index, ListingSource& source);
  // Puts or takes the unseen mark on every unit (`set`); taking it, a unit
  // still marked loses its live mark.
  void MarkUnits(bool set);

  // ---- unit values (dcp_values.cpp) ----
  // Folds one value line of category `index` into `unit`'s records; `start`
  // is the time the read began (ages count back from it).
  void ReadValueLine(int index, const std::string& line, sysdef::UnitNode& unit, std::time_t start);
  // The status record on the unit's captured item; null without one.
  UnitStatus* StatusOf(const sysdef::UnitNode& unit);
  // The readings of an I/O entry (kept by the engine, created on first use).
  IoStatus& IoStatusOf(const sysdef::TreeIoEntry& entry) { return ioStatus_[&entry]; }
  // One line of "show stats"; true when it carried the statistics.
  bool ReadStatisticsLine(const std::string& line);
  // Recent contacts: "<ESN> <code word>" lines, at most 11; a line that
  // repeats within 5 s of its last time is dropped.
  void LogRecentContact(const std::string& esn, int code);
  std::string RecentContacts() const;

  // ---- events (dcp_events.cpp) ----
  // One line of "show hailers fresh": kReadEvents when the event list
  // changed, 0 otherwise; `event` tells whether the line was an event.
  int ReadEventLine(const std::string& line, bool& event);
  // Makes Tavix_Systems/<system>/Reports/<name>s below the program folder
  // and chooses <name>_History_<system>.txt there, writing its header.
  // The system is the activated one's copy (UnknownSystems when blank).
  bool OpenHistoryFile(const std::string& name, DcpHistoryFile& file);
  std::string EventList() const;

  // ---- host configuration (dcp_host_config.cpp) ----
  // One line of "show cfg" (or of "ivc show" while the start-up step is
  // 7); `idle` is set when the line restarts the idle deadline.
  void ReadConfigLine(const std::string& line, ListingSource& source, bool& idle);

  // ---- the base's route table (dcp_route_check.cpp) ----
  // One line of "check route"; true when it ended the table.
  bool ReadRouteLine(const std::string& line);
  // The end of the table: the empty-table warning and the end of the
  // start-up steps, or the comparison with the stored system's route.
  void EndRouteTable();
  DcpBaseRoute baseRoute;

  // ---- fresh lists and the unit sweep (dcp_sweep.cpp) ----
  // "show fresh lists": units the host has fresh battery or output-check
  // values of are marked for a read; 1 when a unit was marked. With
  // `restart` every unit starts again from nothing to do.
  int ReadFreshLists(bool restart);
  // One step of the battery, output-check and hibernation sweep: at most
  // one command exchange per call. The cursor and pass counter below.
  void BatterySweep(bool restart);
  struct SweepCursor {
    int network = 0;  // index into the tree's networks
    int unit = -1;    // index into the network's units; -1 before the first
    int pass = 0;     // commands of this pass; bit 12: a read waited for memory
  } sweep;
  std::time_t freshListChange = 0;
  // The next unit of the sweep's walk; false for a tree without units.
  bool NextSweepUnit();
  // "net", "unit" and the command, each answered with "ok".
  bool SendUnitCommand(int network, int unit, const std::string& command);

  // ---- unit memory (dcp_peek.cpp) ----
  // 16 bytes of memory at the address into `peekBuffer`: 0; 1 when the
  // command could not go; -1 when no line of that address came in 5 s.
  int Peek(uint32_t address);
  // At the unit's image base plus the offset (16 bits). The image is first
  // checked to begin with the unit's ESN: 3 when it does not (then asked
  // again next time), else Peek's result.
  int PeekUnitMemory(const sysdef::UnitNode& unit, uint32_t offset);
  // 0 "ok", 1 a line with "error", -1 nothing in time.
  int WaitOkOrError(uint32_t timeoutMs);
  uint8_t peekBuffer[16] = {};

  // ---- trees (dcp_trees.cpp) ----
  // The captured model built from the loaded system (networks, base ESNs,
  // running unit ids, captured marks); 1 when the engine has failed.
  int LoadTreeFromSystem(const sysdef::SystemCompiler& model);
  // The cards of a unit and their I/Os below its captured item
  // (dcp_tree_labels.cpp).
  void InsertCardItems(sysdef::UnitNode& unit);
  TreeItem InsertRoot(int view);
  void ClearTree(int view);
  // Both roots and every network and unit under them.
  void RebuildTrees();
  DcpUnitFacts& Facts(const sysdef::UnitNode& unit) { return facts_[&unit]; }
  const DcpUnitFacts* FindFacts(const sysdef::UnitNode& unit) const;
  DcpNetFacts& NetFacts(int network) { return netFacts_[network]; }
  // The label of a network's captured item, as the base's reports give it.
  std::string NetworkLabel(int network) const;

  // ---- frames (dcp_frames.cpp) ----
  int QueueFrame(std::unique_ptr<DcpFrame> frame);
  int SendNextQueuedFrame(bool enabled, int sequence);
  // The frame the link holds, when one is ready.
  void HandleBinaryFrame();
  // One received frame: its payload and sequence. Returns the count of
  // acknowledge bytes written (0 none).
  int HandleFrame(const uint8_t* payload, int length, uint8_t sequence);
  std::size_t QueuedFrames() const;
  // The head frame's bytes (empty when none).
  std::vector<uint8_t> HeadFrame() const;

  // ---- tasks (dcp_tasks.cpp) ----
  int QueueTask(uint8_t type, const uint8_t* data, std::size_t length, int value);
  int SendQueuedTask();
  int QueuedTasks() const;
  void ClearTasks();
  // Builds a task for one unit and sends or queues it, then sleeps `sleepMs`.
  // A binary task's block length is the first byte of `command`; a block
  // longer than `parameter` or the packet's room is refused (0). 1 otherwise.
  int BuildTask(int network, int unit, uint8_t code, const std::string& command, const std::string& parameter,
                bool text, uint32_t sleepMs, bool queue);
  int SendTextTask(uint8_t code, const std::string& command, const std::string& parameter, uint32_t sleepMs);
  int QueueTextTask(int network, int unit, uint8_t code, const std::string& command, const std::string& parameter,
                    bool text, uint32_t sleepMs);
  // The target code a task gets.
  uint8_t TaskTarget(int network, int unit, uint8_t code, bool text) const;

  // The engine record.
  std::atomic<int>* stop;
  std::atomic<int> failed{0};
  int reopenPort = 0;
  int linkAnswered = 0;
  int busy = 0;
  int networksChanged = 0;
  int unitsChanged = 0;
  int statusRecords = 0;
  int hideUncaptured = 0;
  int hostPcModeNeeded = 0;
  int keepAliveEnable = 0;
  int refreshViews = 0;
  std::atomic<int> refreshNow{0};
  int freeMemoryRefresh = 0;
  uint32_t keepAliveClock = 0;
  int baseUnitId = 1;
  uint8_t treeChanged = 1;
  int silenceCount = 0;
  int freeMemory = 0;
  int frameCountdown = 0;
  int lastFrameSequence = 10;
  std::time_t lastFrameSend = 0;
  // The frames handled since the worker last asked (the stop sequence sends
  // one more "host monitor = 0" for each).
  int framesHandled = 0;
  std::array<PlaybackSlot, kPlaybackSlots> playback{};
  // A unit reported a nonzero Arec count.
  int arecSeen = 0;
  // Controller statistics: the host reports them and the control mode is
  // one that has them (1, 2, 4); copies taken when the worker starts.
  bool hostStatistics = false;
  int controlMode = -1;
  DcpStatistics statistics;
  DcpStatistics previousStatistics;
  int firstStatistics = 1;
  std::atomic<int> recentContactsChanged{0};
  // The activated system, as copied when the worker started.
  std::string systemName;
  std::string systemVersion;
  // The dialog's detail mode: Arec events go to the event list too.
  std::atomic<int> monitorDetailMode{0};
  // "show cfg": bit 0 the host, bit 1 the controller has a change pending;
  // the controller's check counters; the multiplexer option (a copy).
  int configPending = 0;
  std::array<int, 2> checkCounters{};
  bool muxCapable = false;
  std::deque<DcpEvent> events;
  int hailerEvents = 0;
  int arecEvents = 0;
  std::time_t lastEventTime = 0;
  DcpHistoryFile hailerHistory;
  DcpHistoryFile arecHistory;
  std::mutex modelLock;

  bool Stopped() const { return stop->load() != 0; }

private:
  friend class DcpListing;
  TreeItem InsertNetworkItems(sysdef::NetNode& network);
  void InsertUnitItems(sysdef::NetNode& network, sysdef::UnitNode& unit);
  void DeleteUnitItems(sysdef::UnitNode& unit);
  void DeleteChildren(int view, TreeItem item);
  void ExpandAll(int view, TreeItem item);
  void Report(void (DcpReport::*message)()) {
    if (report_) (report_->*message)();
  }
  // A frame write; false when the link refused it.
  bool WriteFrame(const std::vector<uint8_t>& bytes);

  sysdef::SystemTree* tree_;
  bool ownsTree_;
  sysdef::SystemCompiler* model_ = nullptr;
  std::string versionText_;
  uint32_t versionNumber_ = 0;
  std::array<MonitorTreeView*, 2> views_{nullptr, nullptr};
  DcpReport* report_ = nullptr;
  std::map<const sysdef::UnitNode*, DcpUnitFacts> facts_;
  std::map<int, DcpNetFacts> netFacts_;
  std::map<const sysdef::TreeIoEntry*, IoStatus> ioStatus_;
  const sysdef::UnitNode* peekCached_ = nullptr;
  int allowedNetwork_ = -1;  // the network whose "show allowed" is being read
  mutable std::mutex recentLock_;
  std::deque<std::string> recentLines_;
  std::string recentLast_;
  std::time_t recentLastTime_ = 0;
  std::array<std::map<TreeItem, std::unique_ptr<ItemRecord>>, 2> records_;

  mutable std::mutex frameLock_;
  std::deque<std::unique_ptr<DcpFrame>> frames_;
  mutable std::mutex taskLock_;
  std::deque<DcpTask> tasks_;
};

}  // namespace monitor
