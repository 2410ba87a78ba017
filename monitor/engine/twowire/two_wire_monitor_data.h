#pragma once
// The PC's picture of the RTUs a two-wire host drives: whether each answers,
// its outputs and input change counters from the host's two lists, and what
// the PC knows besides (in the host's capture, used by the controller
// mapping, drops today). Two owners: the two-wire monitor's worker, which
// re-reads the lists every second, and the interface mapping dialog's
// "Only show Available/Used Units", which reads list 0 on its timer.
//
// Every exchange is one devicelink::LinkSession. The object has no lock of
// its own: while the monitor runs only its worker writes the records
// (CaptureUnits aside, which the dialog runs while the worker waits for the
// port), and the dialog reads them while the worker waits in its refresh.
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "hostcfg/logic/fieldbus/interface_map_view.h"
#include "monitor/engine/common/listing_source.h"
#include "monitor/engine/common/monitor_view.h"

namespace monitor {

constexpr int kTwoWireUnits = 128;
// While loading, silence is never taken as a unit lost.
constexpr int kLoadingMissThreshold = 99;

struct TwoWireUnitState {
  std::array<uint8_t, 2> outputOn{};
  std::array<uint8_t, 2> outputAlert{};
  std::array<int, 2> inputChanges{};
  unsigned missedPasses = 0;
  int dropsToday = 0;
  uint8_t online = 0;
  uint8_t changed = 0;
  uint8_t mapped = 0;
  uint8_t captured = 0;
  uint8_t neverSeen = 0;
};

// The two-wire family's name in an appearance ("Two-wire", "Brevant").
std::string TwoWireFamilyName(int appearance);

// What the data needs of the connected host, copied on the UI thread.
struct TwoWireHostInfo {
  std::string version;  // the unit's version text
  // The family name of the current appearance ("Two-wire", "Brevant").
  std::string familyName;
};

class TwoWireMonitorData : public hostcfg::RtuPresenceSource {
public:
  explicit TwoWireMonitorData(TwoWireHostInfo host);
  ~TwoWireMonitorData() override = default;

  // Null when the link is not connected ("Not connected" was shown).
  // `progress` may be null (the mapping dialog has its own box).
  static std::unique_ptr<TwoWireMonitorData> Load(const TwoWireHostInfo& host, MonitorProgress* progress);

  // List 0 "w2s list" (presence, output flags), list 1 "w2s di list"
  // (presence, input counters). 0 ok, 1 failure; once failed, 1 at once
  // without sending until the worker clears the flag.
  int ReadList(int list);
  // true on failure.
  bool ReadCaptureFlags();
  bool CaptureUnits();
  bool ReadMappedUnits();

  // The presence source of the interface mapping dialog.
  bool Present(int rtu) const override;
  bool Refresh() override { return ReadList(0) == 0; }
  bool TakeChange() override;

  const TwoWireHostInfo& Host() const { return host_; }
  bool CaptureShown() const;  // the host keeps a capture (from "v1.34")

  std::array<TwoWireUnitState, kTwoWireUnits> units{};
  int commsFailed = 0;
  int listChanged = 0;
  int mappingKnown = 0;
  uint8_t unitCount = kTwoWireUnits;
  int missThreshold = kLoadingMissThreshold;

  // The ids the records cover: never more than the table holds.
  int UnitsShown() const { return unitCount < kTwoWireUnits ? unitCount : kTwoWireUnits; }

private:
  TwoWireHostInfo host_;
};

// The line rules, over any source of lines (the link, or memory for the
// fuzz target and the rule tests).
// One list pass after the command went out: entries, "Total=", "ok". Sets
// the data's comms-failed flag on any failure and returns it.
int ReadListReply(ListingSource& src, int list, TwoWireMonitorData& d);
// "show capture" after the command: true on failure.
bool ReadCaptureReply(ListingSource& src, TwoWireMonitorData& d);
// "ivc show": whether the mapping is switched on (none when the reply
// never said); false on a time-out.
bool ReadIvcMappingSwitch(ListingSource& src, int& mappingOn);
// "show cfg": the cycle after "cycle=", when a line holds one; false on a
// time-out.
bool ReadCycleReply(ListingSource& src, uint8_t& unitCount);

// The program-wide daily drop table, keyed by the local date of the
// installed clock. Exposed for tests.
int DailyDrops(int id);
void ResetDailyDrops();

}  // namespace monitor
