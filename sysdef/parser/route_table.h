#pragma once
// The radio route of a loaded system, read from its "_route.rte" file: one
// entry per routed unit, the slots of the base's route table and the groups
// of eight slots each parent owns, the units the base wakes and the groups
// marked in the group mask.
#include <array>
#include <cstdint>

namespace sysdef {

enum RouteFileError : int {
  kRouteMaskWithoutParent = -249,  // "route unit 255" after an entry without a parent
  kRouteFileOpen = -250,           // the file cannot be opened
  kRouteUnitWaiting = -251,        // "add unit" while a unit waits for its route
  kRouteNoSuchUnit = -252,         // no unit record with that ESN
  kRouteNoParent = -253,           // parent route number not found, or none given
  kRouteGroupTaken = -254,         // the group belongs to another parent
  kRouteNoWaitingUnit = -255,      // a route number other than 0 and 255 without a waiting unit
  kRouteReserveWhileWaiting = -256,  // route number 0 while a unit waits
  kRouteNoFreeSlot = -257,
  kRouteMaskFirst = -258,          // "route unit 255" before any entry
  kRouteMaskWhileWaiting = -259,   // "route unit 255" while a unit waits
  kRouteWakeupUnknown = -261,      // "wakeup" of a route number not in the table
  kRouteNumberRange = -262,        // a route number above 255
};

constexpr int kRouteSlots = 256;
constexpr int kRouteGroups = 32;
constexpr uint8_t kSlotFree = 0xFF;
constexpr uint8_t kGroupOwnedByBase = 0xFF;
constexpr uint8_t kGroupFree = 0xFE;
constexpr uint8_t kRouteMaskLine = 255;  // the route number of a group mask line
constexpr uint8_t kDefaultCycle = 8;

struct RouteEntry {
  uint16_t unitIndex = 0;  // index of the unit record
  uint8_t slot = 0;
  uint8_t productCode = 0;  // low byte of the four-digit code
  uint8_t unitNumber = 0;   // low byte
  uint8_t routeNumber = 0;
  uint8_t parentRoute = 0;  // 0: the base
  uint8_t depth = 0;        // 0 below the base, the parent's depth + 1 below a unit
  uint8_t wakeup = 0;
};

struct RouteTable {
  std::array<RouteEntry, kRouteSlots> entries{};
  int entryCount = 0;
  uint8_t cycle = kDefaultCycle;
  std::array<uint8_t, kRouteSlots> slots{};    // slot -> route number; kSlotFree
  std::array<uint8_t, kRouteGroups> groups{};  // group -> owner slot; kGroupOwnedByBase, kGroupFree
  // Slot s is bit 0x80 >> (s mod 8) of byte s / 8; a clear bit: the base wakes the unit.
  std::array<uint8_t, kRouteSlots / 8> wakeupMask{};
  uint32_t groupMask = 0;  // bit g: group g carries a repeater's entries

  RouteTable() { Clear(); }
  void Clear() {
    entries = {};
    entryCount = 0;
    cycle = kDefaultCycle;
    slots.fill(kSlotFree);
    groups.fill(kGroupFree);
    wakeupMask.fill(0xFF);
    groupMask = 0;
  }
};

}  // namespace sysdef
