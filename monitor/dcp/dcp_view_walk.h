#pragma once
// Inside the DCP monitor's refresh: one walk's working state, and the words
// of a unit read from the engine's model.
#include <cstdint>
#include <string>

#include "monitor/dcp/dcp_view_refresh.h"

namespace sysdef {
struct UnitRecord;
class UnitNode;
}  // namespace sysdef

namespace monitor {

struct UnitStatus;

// An I/O entry a mapping, value node or link uses.
constexpr uint32_t kIoUsedFlag = 0x08;
// An I/O entry whose value the host did not know.
constexpr uint32_t kIoValueUnknownFlag = 0x02;

struct DcpMonitorViews::Walk {
  explicit Walk(const DcpModelRefs& r) : refs(r) {}
  const DcpModelRefs& refs;
  int previous = -1;  // the row found or inserted last
  bool linksWalked = false;
  int routeProblems = 0;
  int badCardUnits = 0;
  int badSetupUnits = 0;
  int partDefinedUnits = 0;
};

// What the monitor shows of a unit, from its node and the engine's facts.
struct DcpUnitWords {
  bool present = false;
  bool captured = false;
  bool dataCollection = false;
  uint16_t state = 0;  // low byte the configuration state, high byte the activity
  uint16_t firmware = 0;
  uint16_t battery = 0xF000;
  int via = 0;
  int routeKind = 0;
  uint8_t badCards = 0;  // a bit per slot whose card is not the one set up
  const UnitStatus* status = nullptr;  // the status record, when the unit has one
  std::string addressPrefix;  // "<network>:<ESN>:" of its I/O addresses
  // The unit's configuration word: low byte the slots its record has cards
  // in, byte 2 the slots the unit marks ("cd="), bits 22-23 its result.
  uint32_t configuration = 0;
  uint16_t options = 0;      // " f=": bits 7-8 the capture mark
  uint16_t optionFlags = 0;  // kUnitCapacitorFault, kUnitAnalogueError
  bool chargerCard = false;  // the unit should have a charger card
  std::string firmwareText;  // build text and configuration code
};
// The capture mark of an option word that says the unit is not in the
// host's capture.
constexpr int kNotInCapture = 2;
DcpUnitWords UnitWordsOf(const DcpModelRefs& refs, const sysdef::UnitNode& unit);

// A record exported with its firmware chosen; one without (a partly
// defined unit) has no platform card in slot 1.
bool RecordFullyDefined(const sysdef::UnitRecord* record);

}  // namespace monitor
