#pragma once
// Process-wide values of the application shell: set at start-up and by the
// connection settings, read by the main dialog and the features it opens.
// The device and link types themselves live in the device link's state.
#include <string>

namespace app {

struct ShellState {
  // Start-up.
  std::string programFolder;
  std::string programFileName;
  bool timingTraceEnabled = false;  // "-reg"
  bool kestrumOption = false;       // "-sol"

  // Connection settings (profile section Comms).
  int systemKind = 1;
  int deviceChoice = 0;
  int unitProductIndex = 10;
  int comPort = 1;
  bool advancedMode = false;
  int appearance = 0;
  int firmwareFilter = 1;
  bool modemMode = false;
  int inactivityLimit = 300;
  bool isV3System = true;
  bool quietAllowed = true;
  int ivcDialogVariant = 1;

  // Controller kinds: 0 IVC MUX, 1 IVC PRO, 2 IVC 64, 3 Parallel, 4 Modbus,
  // 5 Elgal, 6 Kestrum, -1 none.
  int controlMode = -1;
  int hostControlMode = -1;
  int hostCtrlKind = -1;

  // Systems.
  std::string activatedSystemName;
  std::string activatedSystemVersion;
  int selectResult = 0;
  bool quietModelLoad = false;
  bool firstRunHint = false;
};

ShellState& Shell();
// The program folder start-up chose; the default one before start-up ran.
std::string ProgramFolderOfRun();
bool IsKestrumOptionSet();

}  // namespace app
