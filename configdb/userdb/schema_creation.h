#pragma once
// The CREATE statements with which preparation makes a missing table: the
// columns a table had when it was first made. Columns that later versions
// added are added to new and old files alike by the preparation and upgrade
// steps, so every file ends with the same columns in the same order and its
// version history records every step.
#include "platform/cstring.h"

namespace configdb {

// "CREATE TABLE IF NOT EXISTS <name> (ID ..., <creation columns>)"; "" for a
// name that is not a user table.
CString CreateUserTableAtCreationSql(const char* name);

}  // namespace configdb
