/*
 * Runs the program from start to exit. RunCorvane ensures the program folder, makes it the current
 * folder and deletes leftover debug database files. It points the debug log at its two files and
 * takes the "-reg" and "-sol" options from the command line. It starts the log with a stamp and
 * the version line. It then creates the activated system model and installs the dialog logger and
 * the connection windows. The main dialog's modal loop is the main loop. On return the steps
 * unwind in reverse: connection windows removed, log stopped, models deleted.
 */
#include "app/corvane_app.h"

#include "app/about_dlg.h"
#include "app/corvane_dlg.h"
#include "app/identification.h"
#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/debug/debug_log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/model/system_compiler.h"
#include "ui/dialog.h"
#include "unitsetup/connect/conn_stat_dlg.h"

namespace app {

// "-sol -reg" sets both options, while "x -reg" sets neither, because the line must start with
// '-'.
StartOptions ParseStartOptions(const std::string& commandLine) {
  StartOptions o;
  if (commandLine.empty() || commandLine[0] != '-') return o;
  o.timingTrace = commandLine.find("-reg") != std::string::npos;
  o.kestrum = commandLine.find("-sol") != std::string::npos;
  return o;
}

void InstallDialogStamps() {
  // Replaces the UI framework's dialog logger, so every opened dialog reaches the debug log.
  ui::SetDialogLogger([](const std::string& text) {
    // Two of the shared dialogs write a plain line; every other dialog stamps.
    if (text == "Dialog PropertiesDlg" || text == "Dialog RadioDlg") devicelink::LogText(text);
    else devicelink::LogStamp(text);
  });
}

// With the empty build label the version is followed by a space before the closing brackets.
std::string VersionLogLine() { return std::string("\r\n[[") + kProgramVersion + " " + kBuildLabel + "]]\r\n"; }

int RunCorvane(const std::string& commandLine) {
  ShellState& shell = Shell();
  // Without a program folder the run ends with code 1 before any log is opened.
  if (!platform::EnsureProgramFolder()) return 1;
  shell.programFolder = platform::ProgramFolder();
  shell.programFileName = platform::BaseName(platform::ExecutablePath());
  platform::SetCurrentFolder(shell.programFolder);

  for (const char* scratch : {"Debug_ChildDB", "Debug_CMemDB", "Debug_MemDB"})
    platform::DeleteFileQuiet(platform::JoinPath(shell.programFolder, scratch));

  // The second path receives the previous run's log.
  devicelink::LogSetPaths(platform::JoinPath(shell.programFolder, "corvane_debug.txt"),
                          platform::JoinPath(shell.programFolder, "corvane_debug_prev.txt"));

  const StartOptions options = ParseStartOptions(commandLine);
  shell.timingTraceEnabled = options.timingTrace;
  devicelink::Comms().kestrumOption = options.kestrum;
  // The timing flag is set before LogStart, so it applies from the first stamp.
  devicelink::LogSetTimingFlag(options.timingTrace);

  devicelink::LogStart();
  devicelink::LogStamp("Starting Corvane");
  if (!commandLine.empty()) devicelink::LogStamp(commandLine);
  devicelink::LogText(VersionLogLine());

  platform::CreateFolder(platform::JoinPath(shell.programFolder, "OSRFW"));

  // The activated slot's model becomes the current model before any dialog can ask for it.
  sysdef::SystemCompiler* model = sysdef::EnsureModelInSlot(sysdef::kSlotActivated);
  sysdef::SetCurrentSystemModel(model);
  UnitInfo().unitEsn.clear();

  InstallDialogStamps();
  // The "Connecting" and "Connected" windows live for the whole run.
  unitsetup::InstallConnectionWindows();
  {
    CorvaneDlg dlg;
    dlg.DoModal();
  }
  unitsetup::RemoveConnectionWindows();

  devicelink::LogStamp("Exiting Corvane");
  platform::GetClock().Sleep(100);
  devicelink::LogStop();
  // Models are deleted only after the log has stopped and no dialog remains.
  sysdef::DeleteAllModels();
  return 0;
}

}  // namespace app
