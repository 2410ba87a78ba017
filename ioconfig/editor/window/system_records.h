#pragma once
// Working-copy and saved-system chores of the editor: the systems left under
// a temporary name by an interrupted exchange with the editing copy, the
// mark of the system activated in the main program, the removal of a system
// by name, and the clean-up of leftover temporary database files. Names are
// bound into every statement.
#include <functional>
#include <vector>

#include "ioconfig/jobs/system_delete.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Deletes one system of the working copy by name, asking nothing.
using DeleteSystemFn = std::function<void(const CString& name)>;

// Gives back their names to systems parked under kAutoRenamedSuffix: in the
// working copy (inTemp) or in the saved Systems table. A parked system whose
// plain name exists again is deleted from the working copy, or in the saved
// table marked for deletion by the next repair of the working copy.
void RestoreAutoRenamedSystems(sqlite3* db, bool inTemp, const DeleteSystemFn& deleteSystem);

// Marks the named system as the active one of the saved systems (none when
// no system has that name).
void MarkActiveSystem(sqlite3* db, const CString& name);
// Marks the requested system active when it is among the saved systems.
void ActivateRequestedSystem(sqlite3* db, const CString& name);

// Deletes the first leftover "*.TVX}" and "{Fake*}.expv3" of the folder.
void DeleteTempDbFiles(const CString& folder);

}  // namespace ioconfig
