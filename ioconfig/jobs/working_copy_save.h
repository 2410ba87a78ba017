#pragma once
// Saving the working copy of the current user database: the permanent
// tables written in one transaction, DBHistory, the export of every system
// that changed since the last export, and, while a system is edited in the
// editing copy, the copy of that system back into the user database. The
// same save runs for the Save button, the save-and-export of an automatic
// update, and whatever must become permanent at once.
#include <functional>

#include "platform/cstring.h"

namespace configdb {
class DbConnectionSet;
}

namespace ioconfig {

class JobRunner;

// As a system name: save, but export nothing.
constexpr const char* kNoExportName = ".:NO EXPORT!?*";

// What a save needs of the features that write a system's files and plan
// its route.
class SaveServices {
public:
  virtual ~SaveServices() = default;
  // Writes the system's configuration files, route file and archive; its
  // result text, kThreadCanceled when the user cancelled it.
  virtual CString ExportSystemFiles(const CString& systemName) = 0;
  // The route optimisation of the system; 0 when the last group assignment
  // succeeded.
  virtual int OptimiseRoute(int systemId) = 0;
  virtual int LoadRouteGroupTable(int systemId) = 0;
  // Makes the archive of the system's version folder under `baseFolder`
  // when it has none (saving and exporting it); kThreadCanceled when that
  // was cancelled.
  virtual CString EnsureTvzBackup(const CString& baseFolder, const CString& systemName, const CString& stamp) = 0;
};

// Kept between saves by the window that saves.
struct SaveState {
  // Systems whose LastModifyTime is newer than this stamp ("%Y%m%d_%H%M%S"
  // local time) are exported by the next save of the user database; ""
  // means none. A save in the editing copy exports every system it holds.
  CString modifyStamp;
  bool exportAllOnSave = false;  // export every system at the next save
};

enum class SaveResult {
  kSaved,
  kFailed,    // nothing was made permanent, or the user database did not take the system back; reported
  kCanceled,  // committed, but the user cancelled the export
};

struct SaveOutcome {
  SaveResult result = SaveResult::kFailed;
  CString exportResult;  // result text of the last export; "" when nothing was exported
  // A system was exported while an automatic update was under way: its
  // sequence has reached the step after the export.
  bool autoUpdateExported = false;
};

struct SaveContext {
  configdb::DbConnectionSet* set = nullptr;
  SaveServices* services = nullptr;
  SaveState* state = nullptr;
  JobRunner* runner = nullptr;  // progress steps and status lines; may be null
  CString programVersion;       // written to DBHistory
  // A copy of the automatic sequence's mode, taken on the user-interface
  // thread before the save started.
  int automationMode = 0;
  // Copies the edited system back into the user database and saves it there;
  // true when the user database holds it.
  std::function<bool()> writeBackToParent;
  // Hides the window's banner once the exports are done.
  std::function<void()> hideBanner;
};

// name "": export the systems changed since the last export; a name: export
// that system; kNoExportName: export nothing.
SaveOutcome SaveWorkingCopy(const SaveContext& context, const CString& name);
// SaveWorkingCopy preceded, for a system id other than 0, by the route
// optimisation of that system.
SaveOutcome SaveSystem(const SaveContext& context, int systemId, const CString& name);

}  // namespace ioconfig
