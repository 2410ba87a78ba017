// The SQL log ring: the newest 32 failure lines, kept for inspection in a
// debugger or a diagnostic view. Shared by every thread that runs SQL, so
// the slots and counters sit behind one mutex.
#include <array>
#include <mutex>

#include "configdb/sql_helpers.h"

namespace configdb {
namespace {

struct SqlLogRing {
  std::mutex mutex;
  std::array<CString, kSqlLogSlots> slots;
  unsigned count = 0;
  unsigned failures = 0;
};

SqlLogRing& Ring() {
  static SqlLogRing ring;
  return ring;
}

}  // namespace

void SqlLog(const CString& line) {
  bool firstFailure = false;
  {
    SqlLogRing& ring = Ring();
    std::lock_guard lock(ring.mutex);
    ring.slots[ring.count % kSqlLogSlots] = line;
    ++ring.count;
    if (line.StartsWith("##:")) firstFailure = ++ring.failures == 1;
  }
  if (firstFailure) SqlFirstErrorHook();
}

void SqlLogReset() {
  SqlLogRing& ring = Ring();
  std::lock_guard lock(ring.mutex);
  ring.count = 0;
  ring.failures = 0;
}

CString SqlLogSlot(int slot) {
  if (slot < 0 || slot >= kSqlLogSlots) return "";
  SqlLogRing& ring = Ring();
  std::lock_guard lock(ring.mutex);
  return ring.slots[static_cast<std::size_t>(slot)];
}

CString SqlLogNewest() {
  SqlLogRing& ring = Ring();
  std::lock_guard lock(ring.mutex);
  if (ring.count == 0) return "";
  return ring.slots[(ring.count - 1) % kSqlLogSlots];
}

unsigned SqlLogCount() {
  SqlLogRing& ring = Ring();
  std::lock_guard lock(ring.mutex);
  return ring.count;
}

unsigned SqlLogFailureCount() {
  SqlLogRing& ring = Ring();
  std::lock_guard lock(ring.mutex);
  return ring.failures;
}

// A place for a breakpoint: the first failure after the tool opened, and
// every reported error, pass through here.
void SqlFirstErrorHook() {}

}  // namespace configdb
