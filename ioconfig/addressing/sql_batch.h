#pragma once
// Several statements as one change: all of them are kept or none is. Inside
// a transaction of the caller's the batch is a part of it that is undone
// alone when one of its statements fails.
#include <functional>
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// 0 every statement ran and the change was kept; 1 nothing of it stays.
int RunAsOneChange(sqlite3* db, const std::vector<CString>& statements, unsigned trace);
// The same for steps of the caller's own, which answer false on a failure.
int RunAsOneChange(sqlite3* db, unsigned trace, const std::function<bool()>& steps);

}  // namespace ioconfig
