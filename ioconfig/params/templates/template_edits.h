#pragma once
// The template manager's own writes to the working copy: delete a template
// (its parameters go with it and every I/O linked to it is unlinked) and
// rename one. Names and descriptions are bound.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// One transaction; 0 when committed, otherwise 1 (nothing changed).
int DeleteTemplate(sqlite3* user, int templateId);

enum class RenameResult { kRenamed, kEmptyName, kNameTaken, kFailed };
// The new name is trimmed of white space, the description of blanks. The
// template's own current name counts as taken. kFailed when the update did
// not run or found no template of the old name.
RenameResult RenameTemplate(sqlite3* user, int systemId, const CString& oldName, const CString& newName,
                            const CString& newDescription);

}  // namespace ioconfig
