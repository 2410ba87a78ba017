// The ring in which dialogs queue commands for a monitor worker (command_ring.h).
#include "devicelink/shared/command_ring.h"

#include <array>
#include <mutex>

#include "devicelink/link/link_state.h"
#include "devicelink/link/port_lock.h"
#include "platform/clock.h"

namespace devicelink {
namespace {

// Head is the next slot to write and tail the oldest entry. Head equals tail both when the ring is
// empty and when it is full, so count is what tells the two apart.
struct Ring {
  std::array<std::string, kCommandRingSlots> slots;
  int head = 0;
  int tail = 0;
  int count = 0;
};

// The monitor worker and the threads that queue commands share this ring. Every read or write of
// g_ring happens under g_ringLock.
Ring g_ring;
std::mutex g_ringLock;

}  // namespace

// The length must fit in one byte and at most 127. For n = 3 the entry is five characters: the
// mark, the value 3 and the three bytes. A null pointer with n > 0 also gives "".
std::string MakeBinaryEntry(const uint8_t* bytes, std::size_t n) {
  if (n > 127 || (n > 0 && !bytes)) return {};
  std::string entry;
  entry.reserve(n + 2);
  entry.push_back(static_cast<char>(kBinaryEntryMark));
  entry.push_back(static_cast<char>(n));
  entry.append(reinterpret_cast<const char*>(bytes), n);
  return entry;
}

// The stored length must equal the size minus two. A text command that happens to start with the
// mark byte therefore passes only if its second character matches its remaining length.
bool IsBinaryEntry(const std::string& entry) {
  return entry.size() >= 2 && static_cast<uint8_t>(entry[0]) == kBinaryEntryMark &&
         entry.size() == static_cast<std::size_t>(static_cast<uint8_t>(entry[1])) + 2;
}

// With 30 entries queued, n = 2 fits but n = 3 does not. The answer can be stale as soon as the
// lock is released.
bool CommandRingHasRoom(int n) {
  std::lock_guard lock(g_ringLock);
  return g_ring.count + n <= kCommandRingSlots;
}

int CommsQueueCommand(const std::string& entry) {
  if (!CommandRingHasRoom(1)) return 1;
  // The lock is polled with 1 ms sleeps rather than waited on, so an abort can end the wait.
  std::unique_lock lock(g_ringLock, std::defer_lock);
  while (!lock.try_lock()) {
    if (Aborted()) return 1;
    platform::GetClock().Sleep(1);
  }
  // Another thread may have filled the ring between the check and the lock.
  if (g_ring.count >= kCommandRingSlots) return 1;
  // Head wraps from slot 31 to 0.
  g_ring.slots[static_cast<std::size_t>(g_ring.head)] = entry;
  g_ring.head = (g_ring.head + 1) % kCommandRingSlots;
  ++g_ring.count;
  return 0;
}

int CommandRingCount() {
  std::lock_guard lock(g_ringLock);
  return g_ring.count;
}

// The entry is copied out, so the caller still holds it after the lock is released.
bool CommandRingPeek(std::string& entry) {
  std::lock_guard lock(g_ringLock);
  if (g_ring.count == 0) return false;
  entry = g_ring.slots[static_cast<std::size_t>(g_ring.tail)];
  return true;
}

void CommandRingPop() {
  std::lock_guard lock(g_ringLock);
  if (g_ring.count == 0) return;
  // Clearing the slot releases the sent string's contents.
  g_ring.slots[static_cast<std::size_t>(g_ring.tail)].clear();
  g_ring.tail = (g_ring.tail + 1) % kCommandRingSlots;
  --g_ring.count;
}

// The port lock is held from the peek until the pop. The ring lock is taken only inside those two
// calls, so other threads can queue meanwhile.
int CommandRingSendNext(const std::function<bool(const std::string& entry)>& exchange) {
  std::lock_guard portLock(CommsPortLock());
  std::string entry;
  if (!CommandRingPeek(entry)) return 0;
  if (!exchange(entry)) return -1;
  CommandRingPop();
  return 1;
}

// Every slot is emptied and head, tail and count go back to 0.
void CommandRingClear() {
  std::lock_guard lock(g_ringLock);
  g_ring = Ring();
}

}  // namespace devicelink
