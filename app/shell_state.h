#pragma once
// What start-up found and what only the main dialog keeps. It belongs to the
// UI thread: debug builds stop when another thread touches it.
// The connection settings live with the device link (devicelink::Comms()),
// the activated system and the automatic sequences with the system model
// (sysdef::Activated(), sysdef::Automation()).
#include <string>

namespace app {

struct ShellState {
  // Start-up.
  std::string programFolder;
  std::string programFileName;
  bool timingTraceEnabled = false;  // "-reg"

  // The hint shown once per run when a radio connects without an activated
  // system in the database.
  bool firstRunHint = false;
  // Radio units were put in the queue for a later add.
  bool queuedUnits = false;
  // The capture decision ran while the editor's launcher reloaded models.
  bool captureChecked = false;
  // The activated system is in the user database (last check).
  bool activatedInDatabase = false;
  // 1 when the host capture's "Export:", "Program:" and "Host:" values
  // match this program and the host's firmware; the capture dialog's read
  // of the capture information sets them.
  int captureExportMatch = 0;
  int captureProgramMatch = 0;
  int captureHostMatch = 0;
};

ShellState& Shell();
// The program folder start-up chose; the default one before start-up ran.
std::string ProgramFolderOfRun();

}  // namespace app
