#pragma once
// What the host maintenance dialogs (control mode, host id, system
// settings, advanced two-wire settings) and the transcript export need of
// the connected host and of the program around them. The opener in app/
// fills it from the last identification; hostcfg/ cannot reach app/, so the
// restart, the identification values these dialogs refresh and the host's
// health come in as functions.
#include <array>
#include <functional>
#include <string>

namespace dialogs {
class BusyDlg;
}
namespace ui {
class Dialog;
}

namespace hostcfg {

struct HostMaintenanceContext {
  std::string version;        // ConnectedVersion
  std::string hostEsn;        // the host's ESN text (archive listing)
  bool radioLink = false;     // link type 0
  bool twoWireLink = false;   // link type 5
  bool v3 = false;            // a radio host v3
  bool kestrumOption = false;
  bool ivcMuxSupported = false;
  bool advancedMode = false;
  bool fineRefresh = false;   // FineRefreshChoices
  int appearance = 0;         // 0 standard, else the customer's
  int autoActionState = 0;    // 9: the automatic restore of a v1 host
  std::string programFolder;
  // The Elgal card kind names of slots 0-7 in the current host record.
  std::array<std::string, 8> cardKindNames{};
  // RestartHostSystem with a progress box (may be null) and its flags.
  std::function<bool(dialogs::BusyDlg*, unsigned)> restart;
  // The identification record these dialogs keep up to date.
  std::function<void(const std::string&)> setConnectedVersion;
  std::function<void(int)> setTwoWireCycle;
  // From v3.01: refreshes the host's check flags and alive status and
  // answers the safe-mode warning when the host is in Locked Safe mode,
  // else "".
  std::function<std::string()> lockedSafeModeWarning;
};

}  // namespace hostcfg
