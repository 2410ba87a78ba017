#pragma once
// The DCP monitor's context menus and the commands they run, without a
// window: which menu a network, unit or I/O item gets and which of its items
// are enabled, then the three stages of a command (the main command, the
// actions on the model and the editing dialogs, the sending through the
// command ring and the engine's queues). What needs a window - a box, the
// radio setup dialog's threshold and open-circuit modes, the Arec choice,
// the UI command entry, the snapshot and the refresh - is asked of a
// DcpCommandHost the dialog implements.
//
// Threads: UI thread only. Every command first takes a DcpEngineHold: while
// the monitor stops, or before the worker has made its engine, a command
// does nothing. The model words a command changes (output word, battery
// word, thresholds, open-circuit mask, the unit image) are written under the
// engine's modelLock; no lock or hold is kept across a dialog the host runs.
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/engine/dcp/dcp_worker.h"
#include "monitor/engine/common/monitor_view.h"
#include "unitsetup/radio/radio_replies.h"
#include "unitsetup/radio/radio_setup_layout.h"

namespace monitor {

// The menu items' command ids.
enum DcpCommandId : int {
  kDcpCmdNetPoll = 34017,
  kDcpCmdUnitPoll = 34018,
  kDcpCmdVoltageRssiTemp = 34019,
  kDcpCmdDiPoll = 34022,
  kDcpCmdOn = 34023,
  kDcpCmdOff = 34024,
  kDcpCmdHurry = 34025,
  kDcpCmdDoPoll = 34026,
  kDcpCmdBeacon = 34029,
  kDcpCmdAllowedUnits = 34032,
  kDcpCmdImage = 34033,
  kDcpCmdResetUnit = 34034,
  kDcpCmdUpdateStructure = 34035,
  kDcpCmdRead = 34036,
  kDcpCmdIoPoll = 34037,
  kDcpCmdPollData = 34040,
  kDcpCmdUiCommand = 34041,
  kDcpCmdSaveSnapshot = 34052,
  kDcpCmdViewData = 34053,
  kDcpCmdBattery = 34054,
  kDcpCmdRefetchBattery = 34055,
  kDcpCmdOpenCircuit = 34056,
  kDcpCmdRefetchOpenCircuit = 34057,
  kDcpCmdAllIvcOn = 34058,
  kDcpCmdAllIvcOff = 34059,
  kDcpCmdArecInfo = 34060,
  kDcpCmdFirmwareDate = 34061,
};
// Ids in this range are the menus'; the dialog's own buttons lie outside.
constexpr int kDcpFirstCommand = 34017;
constexpr int kDcpLastCommand = 34061;

// The menu resources.
enum DcpMenuResource : int {
  kDcpMenuNone = 0,
  kDcpMenuNetwork = 453,
  kDcpMenuUnitShort = 454,
  kDcpMenuDigIn = 455,
  kDcpMenuDigOut = 456,
  kDcpMenuAnIn = 458,
  kDcpMenuAnOut = 459,
  kDcpMenuInternal = 462,
  kDcpMenuVirtual = 466,
  kDcpMenuOtherIo = 470,
  kDcpMenuScript = 473,
  kDcpMenuUnitFull = 486,
};

// One menu item; an id of 0 with items is a submenu.
struct DcpMenuItem {
  int id = 0;
  std::string text;
  bool enabled = true;
  std::vector<DcpMenuItem> items;
};

// A menu as shown: its resource and items in order. No items: no menu.
struct DcpMenu {
  int resource = kDcpMenuNone;
  std::vector<DcpMenuItem> items;
  bool Empty() const { return items.empty(); }
  // The item of that id, submenus included; null when absent.
  const DcpMenuItem* Find(int id) const;
};

// Where the menu was opened: an item of one of the engine's tree views (a
// row of the main list carries its captured-tree item). `fromTree`: the
// right click was on a tree control, which offers menus only in test mode.
struct DcpCommandContext {
  MonitorTreeView* view = nullptr;
  TreeItem item = 0;
  bool fromTree = false;
};

// The dialog's state a menu and a command depend on, read on the UI thread.
struct DcpCommandState {
  int tabKind = -1;          // the current tab kind (0 "Networks" ... 12 "System")
  bool testing = false;      // the "&Test" toggle
  bool advanced = false;     // the advanced connection setting
  bool detailMode = false;   // the monitor's detail mode
};

// The tab kinds the commands look at.
constexpr int kDcpTabDigOuts = 3;
constexpr int kDcpTabSerial = 8;
constexpr int kDcpTabScripts = 9;
constexpr int kDcpTabDirectIo = 10;
// The state index of an I/O the refresh found disabled.
constexpr int kDcpIoStateDisabled = 13;

// "&Arec info from unit": the value dialog's texts, value and bounds.
struct DcpValueRequest {
  std::string title;
  std::string label;
  std::string rangeLabel;
  unsigned value = 0;  // in: the starting value; out: the chosen one
  unsigned low = 0;
  unsigned high = 0;
};

// The radio setup dialog's threshold mode (1) and open-circuit mode (2).
struct DcpRadioSetupRequest {
  int versionWord = 0;  // the unit's firmware word mod 2560
  int deviceType = 0;   // 7 a data-collection radio, 2 a radio
  int role = 2;         // 2 remote; 1 in network 1
  int variant = 0;      // the firmware word / 2560
  radio::Thresholds thresholds;  // mode 1, tenths of a volt, in and out
  uint32_t ocMask = 0;           // mode 2, in and out
  std::string doutNames;         // mode 2: NUL-separated, "" for the defaults
  radio::IoMasks masks;          // mode 2: hiddenDout and disabledDout
};

class DcpCommandHost {
public:
  virtual ~DcpCommandHost() = default;
  // A message box (`style`: platform::kMb... flags).
  virtual void ShowMessage(const std::string& text, unsigned style) = 0;
  // The text entry dialog; false on Cancel (then `text` is unchanged).
  virtual bool EnterText(const std::string& caption, const std::string& prompt, std::string& text) = 0;
  // The value dialog; false on Cancel.
  virtual bool ChooseValue(DcpValueRequest& request) = 0;
  // The radio setup dialog in mode 1 (thresholds) or 2 (open circuit);
  // false on Cancel.
  virtual bool EditThresholds(DcpRadioSetupRequest& request) = 0;
  virtual bool EditOpenCircuit(DcpRadioSetupRequest& request) = 0;
  // "&Save Monitor to file".
  virtual void SaveSnapshot() = 0;
  virtual void RefreshViews() = 0;
  // The state index the refresh gave the I/O entry (kDcpIoStateDisabled:
  // "Disabled"). Asked while the menu holds the engine: it must read what
  // the refresh kept, without a DcpEngineHold of its own.
  virtual int IoStateIndex(const sysdef::TreeIoEntry& entry) = 0;
};

class DcpUnitCommands {
public:
  // `params`: the dialog's worker parameters (engine, stop word, the
  // loaded system's model, the host's version number).
  DcpUnitCommands(DcpThreadParams& params, DcpCommandHost& host) : params_(params), host_(host) {}

  // The menu for the context; an empty one when none is offered (no
  // record, a card, the root, a tree outside test mode, a network outside
  // advanced mode, a stopping monitor).
  DcpMenu BuildMenu(const DcpCommandContext& context, const DcpCommandState& state) const;
  // Runs the command of that id on the context. False when it did nothing
  // at all (an id outside the menus, no context, no engine).
  bool Run(int id, const DcpCommandContext& context, const DcpCommandState& state);

  // Kept for the dialog's life, both empty at first.
  std::string uiCommand;
  std::string uiParameter;

private:
  DcpThreadParams& params_;
  DcpCommandHost& host_;
};

// The hex dump of a unit image or of a serial I/O's data: "\n%03X:" at
// every 16th byte, then " %02X" per byte.
std::string DcpHexDump(const uint8_t* data, std::size_t length);

}  // namespace monitor
