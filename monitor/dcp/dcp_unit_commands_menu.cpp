// Which menu an item of the DCP monitor gets, and which of its items a
// person may choose.
#include <algorithm>
#include <mutex>

#include "devicelink/shared/command_ring.h"
#include "monitor/dcp/dcp_unit_commands.h"
#include "monitor/dcp/dcp_unit_commands_target.h"
#include "monitor/dcp/dcp_engine_hold.h"

namespace monitor {

namespace {

// The host version from which units answer Arec and firmware-date requests
// (3.29.16).
constexpr uint32_t kArecRequestVersion = 204048;
// A data-collection unit's firmware words: the new open-circuit test, its
// data poll.
constexpr int kNewOcFirmware = 795;
constexpr int kPollDataFirmware = 788;
// The full unit menu queues up to six commands in one run.
constexpr int kFullMenuCommands = 6;

// The empty braces leave `items` empty, so Find, Remove and Enable treat the item as a command
// rather than a submenu.
DcpMenuItem Item(int id, const char* text, bool enabled = true) { return DcpMenuItem{id, text, enabled, {}}; }

// Gives the complete item list of a menu resource; BuildMenu then trims it. Items created with
// false start greyed and only BuildMenu's checks enable them. An unknown resource gives no items,
// which means no menu.
std::vector<DcpMenuItem> Resource(int resource) {
  const DcpMenuItem save = Item(kDcpCmdSaveSnapshot, "&Save Monitor to file");
  const DcpMenuItem pollData = Item(kDcpCmdPollData, "Poll &Data");
  const DcpMenuItem image = Item(kDcpCmdImage, "&Image");
  switch (resource) {
    case kDcpMenuNetwork:
      return {Item(kDcpCmdNetPoll, "&Poll"), Item(kDcpCmdBeacon, "&Beacon", false), Item(kDcpCmdHurry, "&Hurry", false),
              Item(kDcpCmdAllowedUnits, "&Allowed Units", false), save, Item(kDcpCmdUiCommand, "&Edit UI cmd")};
    case kDcpMenuUnitShort:
      return {Item(kDcpCmdUnitPoll, "&Poll"), pollData, Item(kDcpCmdVoltageRssiTemp, "&Get Voltage,RSSI,Temp"), save};
    case kDcpMenuUnitFull:
      return {Item(kDcpCmdUnitPoll, "&Poll"),
              pollData,
              Item(kDcpCmdVoltageRssiTemp, "&Get Voltage,RSSI,Temp"),
              DcpMenuItem{0,
                          "Re-&Fetch ...",
                          true,
                          {Item(kDcpCmdRefetchBattery, "&Battery Thresholds", false),
                           Item(kDcpCmdRefetchOpenCircuit, "&Open Circuit Detection", false)}},
              Item(kDcpCmdBattery, "&Battery Thresholds", false),
              Item(kDcpCmdOpenCircuit, "&Open Circuit Detection", false),
              image,
              Item(kDcpCmdResetUnit, "&Reset Unit"),
              Item(kDcpCmdUpdateStructure, "&Update Structure"),
              save,
              Item(kDcpCmdUiCommand, "&TX: UI cmd"),
              Item(kDcpCmdArecInfo, "&Arec info from unit"),
              Item(kDcpCmdFirmwareDate, "Firm&Ware DateTime"),
              Item(kDcpCmdAllIvcOn, "All IVC = On"),
              Item(kDcpCmdAllIvcOff, "All IVC = Off")};
    case kDcpMenuDigIn:
      return {Item(kDcpCmdDiPoll, "&Poll"), pollData, image, save};
    case kDcpMenuDigOut:
    case kDcpMenuAnOut:
    case kDcpMenuScript:
      return {Item(kDcpCmdDoPoll, "&Poll"), pollData, Item(kDcpCmdOn, "O&n", false), Item(kDcpCmdOff, "O&ff", false),
              image, save};
    case kDcpMenuAnIn:
      return {Item(kDcpCmdIoPoll, "&Poll"), pollData, Item(kDcpCmdRead, "&Read", false), image, save};
    case kDcpMenuInternal:
    case kDcpMenuVirtual:
      return {Item(kDcpCmdIoPoll, "&Poll"), pollData, image, save};
    case kDcpMenuOtherIo:
      return {Item(kDcpCmdIoPoll, "&Poll"), pollData, Item(kDcpCmdViewData, "&View Data"), image, save};
    default:
      return {};
  }
}

// Searches depth first and returns the first match in menu order, checking an item before its
// children. Id 0 never matches, so a submenu is searched through but is never returned itself.
DcpMenuItem* FindIn(std::vector<DcpMenuItem>& items, int id) {
  for (DcpMenuItem& item : items) {
    if (item.id == id && id != 0) return &item;
    if (DcpMenuItem* inner = FindIn(item.items, id)) return inner;
  }
  return nullptr;
}

// Erases every item with that id on this level, then recurses into the items that remain, so all
// copies at any depth go. Id 0 erases nothing.
void Remove(std::vector<DcpMenuItem>& items, int id) {
  std::erase_if(items, [id](const DcpMenuItem& item) { return item.id == id && id != 0; });
  for (DcpMenuItem& item : items) Remove(item.items, id);
}

// Changes only the first match. An id that was already removed is ignored, so calling Enable after
// Remove does nothing.
void Enable(std::vector<DcpMenuItem>& items, int id, bool enabled) {
  if (DcpMenuItem* item = FindIn(items, id)) item->enabled = enabled;
}

// Kind 6, and any kind outside 0–7, falls to the other-I/O menu, the only one that offers View
// Data.
int IoMenu(int ioKind) {
  switch (ioKind) {
    case 0: return kDcpMenuDigIn;
    case 1: return kDcpMenuDigOut;
    case 2: return kDcpMenuAnIn;
    case 3: return kDcpMenuAnOut;
    case 4: return kDcpMenuInternal;
    case 5: return kDcpMenuVirtual;
    case 7: return kDcpMenuScript;
    default: return kDcpMenuOtherIo;
  }
}

}  // namespace

// The const_cast only lets the const lookup share FindIn; nothing is written through it.
const DcpMenuItem* DcpMenu::Find(int id) const {
  return FindIn(const_cast<std::vector<DcpMenuItem>&>(items), id);
}

DcpMenu DcpUnitCommands::BuildMenu(const DcpCommandContext& context, const DcpCommandState& state) const {
  DcpMenu menu;
  // Tree controls are refused before the hold is taken, so this refusal needs no engine.
  if (context.fromTree && !state.testing) return menu;
  // The hold lasts for the whole build; IoStateIndex is asked under it. A stopping monitor or an
  // engine not yet made gives no menu.
  DcpEngineHold hold(params_);
  if (!hold) return menu;
  const std::optional<DcpTarget> target = ResolveTarget(context);
  if (!target || !target->record->node) return menu;
  DcpMonitorEngine& engine = *hold.Engine();

  switch (target->kind) {
    case kItemNetwork:
      // A network gets a menu only in advanced mode. Poll, Hurry, Beacon and Allowed Units are
      // then removed, which leaves only the snapshot save and Edit UI cmd.
      if (!state.advanced) return menu;
      menu.resource = kDcpMenuNetwork;
      menu.items = Resource(menu.resource);
      for (int id : {kDcpCmdNetPoll, kDcpCmdHurry, kDcpCmdBeacon, kDcpCmdAllowedUnits}) Remove(menu.items, id);
      return menu;

    case kItemUnit: {
      // The full menu needs advanced mode and room in the command ring for six commands; otherwise
      // the short menu is used.
      const bool full = state.advanced && devicelink::CommandRingHasRoom(kFullMenuCommands);
      menu.resource = full ? kDcpMenuUnitFull : kDcpMenuUnitShort;
      menu.items = Resource(menu.resource);
      std::vector<DcpMenuItem>& items = menu.items;
      if (!state.detailMode) Remove(items, kDcpCmdImage);
      const sysdef::UnitNode& unit = *target->unit;
      DcpUnitFacts facts;
      {
        // The facts are copied under modelLock so that the checks below read one stable copy. An
        // unknown unit keeps default-constructed facts.
        std::lock_guard<std::mutex> model(engine.modelLock);
        if (const DcpUnitFacts* known = engine.FindFacts(unit)) facts = *known;
      }
      // Non-DCP units keep newOc true. On a DCP unit, firmware 795 gives false and 796 gives true.
      bool newOc = true;
      if (facts.platform & kPlatformDcp) {
        newOc = facts.firmware > kNewOcFirmware;
        // Firmware 789 or higher greys Poll Data here.
        if (facts.firmware > kPollDataFirmware) Enable(items, kDcpCmdPollData, false);
        // Update Structure stays enabled only when the low byte of the state is 255 or 1. For
        // example, a state of 0x0102 has low byte 2 and greys it.
        if ((facts.state & 0xFF) != 255 && (facts.state & 0xFF) != 1) Enable(items, kDcpCmdUpdateStructure, false);
      } else {
        Remove(items, kDcpCmdPollData);
        Remove(items, kDcpCmdUpdateStructure);
      }
      if (full) {
        // For a DCP unit with firmware up to 795, both open-circuit items go; the battery items
        // stay.
        if (!newOc) {
          Remove(items, kDcpCmdOpenCircuit);
          Remove(items, kDcpCmdRefetchOpenCircuit);
        }
        const bool present = (unit.flags & sysdef::kNodeLive) != 0;
        // The image counts as known when bits 16–23 of imageBase are nonzero. For example,
        // 0x00010000 is known and 0x0000FFFF is not.
        const bool imageKnown = ((facts.imageBase >> 16) & 0xFF) != 0;
        // Only a live unit outside network 1 with a known image gets these items enabled;
        // otherwise they stay greyed as listed.
        if (present && target->net->id > 1 && imageKnown) {
          Enable(items, kDcpCmdRefetchBattery, true);
          // Battery Thresholds needs both the first and the fourth battery level to be nonzero.
          Enable(items, kDcpCmdBattery, facts.batteryLevels[0] != 0 && facts.batteryLevels[3] != 0);
          Enable(items, kDcpCmdRefetchOpenCircuit, true);
          // Open Circuit Detection stays greyed while bit 15 of outputCheck is set.
          Enable(items, kDcpCmdOpenCircuit, newOc && !(facts.outputCheck & 0x8000));
        }
      } else {
        for (int id : {kDcpCmdBattery, kDcpCmdOpenCircuit, kDcpCmdResetUnit, kDcpCmdUpdateStructure}) Remove(items, id);
      }
      // The TX item shows the stored command and its parameter; for example, "X" and "1" give
      // "&TX: X 1". With no command stored, the item is removed.
      if (!uiCommand.empty()) {
        if (DcpMenuItem* tx = FindIn(items, kDcpCmdUiCommand)) tx->text = "&TX: " + uiCommand + " " + uiParameter;
      } else {
        Remove(items, kDcpCmdUiCommand);
      }
      // Arec info and firmware date need both detail mode and a host version of at least 204048.
      if (!state.detailMode || params_.unitVersionNumber < kArecRequestVersion) {
        Remove(items, kDcpCmdArecInfo);
        Remove(items, kDcpCmdFirmwareDate);
      }
      // Every unit menu loses both All IVC items.
      Remove(items, kDcpCmdAllIvcOn);
      Remove(items, kDcpCmdAllIvcOff);
      return menu;
    }

    case kItemIo: {
      const sysdef::TreeIoEntry& entry = *target->io;
      menu.resource = IoMenu(entry.kind);
      menu.items = Resource(menu.resource);
      const bool present = (entry.flags & sysdef::kNodeLive) != 0;
      // On and Off are enabled only in test mode, for a live entry that the refresh did not mark
      // Disabled. IoStateIndex is asked only when the first two conditions hold. Analogue outputs
      // keep On and Off greyed.
      if (menu.resource == kDcpMenuDigOut || menu.resource == kDcpMenuScript) {
        const bool canSwitch = state.testing && present && host_.IoStateIndex(entry) != kDcpIoStateDisabled;
        Enable(menu.items, kDcpCmdOn, canSwitch);
        Enable(menu.items, kDcpCmdOff, canSwitch);
      }
      if (menu.resource == kDcpMenuAnIn) Enable(menu.items, kDcpCmdRead, present);
      bool pollData = false;
      // Poll Data stays only when the unit's facts show a DCP platform with firmware above 788. If
      // there is no unit or no facts, the item is removed. The lock covers just the lookup.
      if (target->unit) {
        std::lock_guard<std::mutex> model(engine.modelLock);
        const DcpUnitFacts* facts = engine.FindFacts(*target->unit);
        pollData = facts && (facts->platform & kPlatformDcp) && facts->firmware > kPollDataFirmware;
      }
      if (!pollData) Remove(menu.items, kDcpCmdPollData);
      if (!state.detailMode) Remove(menu.items, kDcpCmdImage);
      return menu;
    }

    // A card or the root has no item here, so the menu is empty.
    default:  // the root, a card
      return menu;
  }
}

}  // namespace monitor
