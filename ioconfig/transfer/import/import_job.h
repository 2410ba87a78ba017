#pragma once
// The worker of the import job (103) for a user database or an unpacked
// archive: one system out of a temporary copy of the outside file into the
// working copy, under a free id and a free name, then saved and exported.
// What only the window can do (the name-clash choice, deleting a system,
// the save, the sequence's flags) it asks through the context's calls,
// which the window runs on its own thread while the worker waits.
#include <functional>
#include <string>

#include "ioconfig/jobs/working_copy_save.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

class JobRunner;

// The answers of the name-clash choice.
enum class ImportClashChoice { kModifiedName = 0, kReplace = 1, kCancel = 2 };

// The sequence's flag bits the import reads: replace a system of the same
// name rather than import under a modified name, and leave the selected
// system as it was after an archive import.
constexpr unsigned kImportFlagReplace = 0x10;
constexpr unsigned kImportFlagKeepSelection = 0x20;

struct ImportJobContext {
  JobRunner* runner = nullptr;
  sqlite3* user = nullptr;       // the working copy, with MemDB and SysDB attached
  sqlite3* catalogue = nullptr;
  int saveButtonId = 0;
  // Asked once, on the first clash, and only outside automatic sequences.
  std::function<ImportClashChoice()> askClash;
  // Sets or clears the replace bit of the sequence's flags.
  std::function<void(bool replace)> rememberReplace;
  // Deletes the named system from the working copy; 0 when done.
  std::function<int(const CString& name)> deleteSystem;
  // The MODBUS byte-show row of the new system.
  std::function<void(int systemId)> addByteShow;
  std::function<SaveOutcome(int systemId, const CString& name)> save;
  std::function<void()> restoreAutoRenamedSystems;
};

struct ImportJobRequest {
  std::string copyPath;   // the temporary copy of the outside file
  CString systemName;     // the system picked; "" for a host archive (its only system)
  CString archiveStamp;   // the archive's LastModifyTime, "" for a user database
  int automationMode = 0; // the sequence's mode and flags when the import began
  unsigned automationFlags = 0;
  bool hostArchive = false;  // the archive fetched from the host: its database must hold exactly one system
};

constexpr const char* kImportDone = "Done";

struct ImportJobOutcome {
  // "Done" (the system was copied and saved), "Thread_Canceled" (the save
  // was cancelled), "Failed" (nothing imported, reported) or "" (the user
  // stopped it: no system picked, the clash choice cancelled).
  CString result;
  CString name;          // the imported system's name
  int systemId = 0;
  bool selectImported = false;
  // The older system of the same name was deleted from the working copy:
  // when nothing came in its place, the working copy is made again.
  bool replacedOlder = false;  // the sequence wants the imported system selected, with the archive stamp
};

// The status of each step, the end message (kWmJobImported with wParam 0,
// or kWmJobCanceled with 0 after a cancelled save) sent as the last act.
void RunImportWorker(const ImportJobContext& context, const ImportJobRequest& request, ImportJobOutcome& outcome);

// Makes the temporary copy importable: no view or trigger of the outside
// file survives, every table of a user database exists (the missing ones
// empty) and every working copy is filled from its table. False, with the
// reason, when it cannot be made so.
bool PrepareImportCopy(const std::string& copyPath, sqlite3* catalogue, std::string* error);

}  // namespace ioconfig
