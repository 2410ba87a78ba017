// The owned connection that closes itself when its last owner lets go
// (db_handle.h).
#include "configdb/connections/db_handle.h"

#include <sqlite3.h>

namespace configdb {

DbHandle::DbHandle(sqlite3* db) {
  if (db) db_ = std::shared_ptr<sqlite3>(db, [](sqlite3* open) { sqlite3_close_v2(open); });
}

}  // namespace configdb
