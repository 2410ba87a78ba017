#pragma once
// The 32-slot ring in which dialogs queue commands for a monitor worker to
// send. The ring's own lock is held only while an entry is stored or
// removed, never across an exchange, so queuing never waits for the port.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace devicelink {

constexpr int kCommandRingSlots = 32;
constexpr uint8_t kBinaryEntryMark = 0xB0;

// A binary entry: 0xB0, the length n (0..127) and n bytes; "" when n > 127.
std::string MakeBinaryEntry(const uint8_t* bytes, std::size_t n);
bool IsBinaryEntry(const std::string& entry);

bool CommandRingHasRoom(int n);
// 1 when the ring is full or CommsAbortFlag was set while waiting for the
// ring's lock; 0 when the entry was stored.
int CommsQueueCommand(const std::string& entry);
int CommandRingCount();
// The entry at the tail, without removing it; false when the ring is empty.
bool CommandRingPeek(std::string& entry);
// Removes the tail entry (after it was sent and answered).
void CommandRingPop();
// The monitor worker's turn: under the port lock, sends the tail entry with
// `exchange`; only when it reports success is the entry removed. Returns
// 1 when an entry was sent and removed, 0 when the ring was empty, -1 when
// the exchange failed (the entry stays for the next turn).
int CommandRingSendNext(const std::function<bool(const std::string& entry)>& exchange);
// Empties the ring (tests).
void CommandRingClear();

}  // namespace devicelink
