#pragma once
// What the radio unit monitor knows of one radio connected to the PC: its
// plug-in cards, for a base the allowed units and the route table, and the
// live I/O states and readings of the poll. The readers take a reply's lines
// from a ListingSource, so the fuzz target drives them without a port; the
// exchanges (one LinkSession per command and its whole reply) are in
// radio_monitor_worker.h.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devicelink/dialect.h"
#include "monitor/engine/common/listing_source.h"

namespace monitor {

// Unit ids and route slots index tables of this many entries.
constexpr int kRadioTableSize = 256;
constexpr int kRadioCardSlots = 8;
constexpr uint8_t kRadioFree = 0xFF;
constexpr uint8_t kRadioBaseParent = 0;

enum RadioIoGroup { kRadioDi = 0, kRadioDo = 1, kRadioAi = 2, kRadioAo = 3 };

struct RadioIoEntry {
  int card = 0, io = 0, state = 0, count = 0, period = 0, value = 0, flags = 0;
  bool operator==(const RadioIoEntry&) const = default;
};

// What kind of radio the monitor talks to.
struct RadioKind {
  devicelink::DeviceType deviceType = devicelink::DeviceType::Radio;
  devicelink::DeviceType linkType = devicelink::DeviceType::Radio;
  devicelink::UnitRole role = devicelink::UnitRole::Remote;
  bool IsBase() const { return role == devicelink::UnitRole::Base; }
  bool IsFirstGeneration() const { return deviceType == devicelink::DeviceType::RadioV1; }
};

struct RadioMonitorData {
  RadioMonitorData() { ClearAllowedUnits(); ClearRoute(); }

  std::array<int, kRadioCardSlots> cardCodes{};
  std::array<std::string, kRadioCardSlots> cardEsn{};

  // Allowed units by unit id ("" free) and their ids in descending ESN order.
  std::array<std::string, kRadioTableSize> allowedEsn{};
  std::vector<uint8_t> allowedOrder;
  int allowedCount = 0;
  // Route slot of each unit id and its parent unit id (0 the base), kRadioFree none.
  std::array<uint8_t, kRadioTableSize> routeSlot{};
  std::array<uint8_t, kRadioTableSize> routeParent{};
  int cycle = 0;

  // I/O readings: DI, DO, AI, AO, each at most kRadioTableSize entries.
  std::array<std::vector<RadioIoEntry>, 4> groups;

  int temperature = 0;  // tenths of a degree
  int rssi = 0;
  int battery = 0;  // the digits of the reported voltage
  int statusByte = 0;
  bool temperatureKnown = false;
  int lineState = -1;  // -1 unknown, 0 off line, 1 on line
  int polls = 0;
  std::string batteryText, rssiText, temperatureText;

  int failed = 0;
  int changed = 0;

  void ClearAllowedUnits();
  void ClearRoute();
  // A failed poll: every reading, readout, the line state and the I/O table.
  void ClearReadings();
};

// The card code of an ESN: its first three characters read as hexadecimal
// must name a known model; the code is the same digits read as decimal.
// 0 an unknown model, -1 a prefix out of range (the attempt fails).
int CardModelCode(const std::string& esn);

// Reply lines of "esn %d" for one slot. Ok when the slot was answered
// (a card or "not present"), TimedOut when a read timed out or the ESN's
// prefix is out of range.
devicelink::LinkResult ReadCardReply(ListingSource& lines, int slot, RadioMonitorData& data);

// The "show units" listing, up to five passes. `entry` is called for each
// unit line (the progress box's steps). Ok after a complete pass.
devicelink::LinkResult ReadAllowedUnits(ListingSource& lines, const RadioKind& kind, RadioMonitorData& data,
                                        const std::function<void(bool first)>& entry = {});

// The "show route" listing: the 32 rows of 8 slots, then parents resolved
// to unit ids. A parent slot no unit occupies fails the table (it is cleared).
devicelink::LinkResult ReadRouteTable(ListingSource& lines, RadioMonitorData& data,
                                      const std::function<void()>& row = {});

// The "cycle" reply: the network cycle number.
devicelink::LinkResult ReadCycle(ListingSource& lines, RadioMonitorData& data);

// One reply of "dins", "douts" or "ains" into its group.
devicelink::LinkResult ReadIoReply(ListingSource& lines, RadioIoGroup group, RadioMonitorData& data);

// The replies of "vbatt", "rssi" and "temp".
devicelink::LinkResult ReadBattery(ListingSource& lines, const RadioKind& kind, RadioMonitorData& data);
devicelink::LinkResult ReadRssi(ListingSource& lines, const RadioKind& kind, RadioMonitorData& data);
devicelink::LinkResult ReadTemperature(ListingSource& lines, const RadioKind& kind, RadioMonitorData& data);

// The "Information" text of a DO row: output flags, the radio status byte
// and the unit's firmware text.
std::string DoInformation(int flags, int statusByte, const std::string& unitVersion);
// The "Period" column of a DI: milliseconds, or "" past 0xFFFFFE ticks (idle).
std::string DiPeriodText(int ticks);

// The rows of the route tree: a root "Base  (cycle = %d)", under every unit
// its children (leaves first, sorted, then units with children), and a
// "Not routed" item for allowed units without a route. `unallowed` gets the
// log line of each routed unit that is not allowed (it is not shown).
struct RouteTreeNode {
  std::string text;
  int unit = -1;
  std::vector<RouteTreeNode> children;
};
RouteTreeNode BuildRouteTree(const RadioMonitorData& data, std::vector<std::string>* unallowed = nullptr);

// The rows of the "Cards" and "Ins && Outs" lists.
struct RadioListRow {
  std::vector<std::string> cells;
  int group = -1;  // RadioIoGroup of an I/O row
  int entry = -1;  // its index in the group
};
std::vector<RadioListRow> CardRows(const RadioMonitorData& data);
std::vector<RadioListRow> IoRows(const RadioMonitorData& data, const std::string& unitVersion);

}  // namespace monitor
