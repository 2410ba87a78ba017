// The three process-wide value lists in chained chunks (value_list.h).
#include "configdb/utilities/value_list.h"

#include <new>

namespace configdb {
namespace {

// One head chunk per list, starting with count and capacity 0 and kind ints. An int list can
// therefore take values before any init, while a text list must first be initialised with kind
// texts to pass the kind check in ValueListOp.
ValueListChunk g_lists[kValueListCount];

// Also resets the kind to ints, so a freed text list needs a new init before it accepts texts
// again.
void FreeList(ValueListChunk& head) {
  head.next.reset();
  head.ints.reset();
  head.texts.reset();
  head.count = 0;
  head.capacity = 0;
  head.kind = kValueListInts;
}

bool Matches(const ValueListChunk& chunk, int i, int32_t value, const CString& text) {
  return chunk.kind == kValueListInts ? chunk.ints[i] == value : chunk.texts[i] == text;
}

}  // namespace

// Discards whatever the chunk held and allocates at least 256 slots without throwing. A failed
// allocation or an unknown kind leaves capacity 0 and returns 0. Example: wanted 16 gives 256;
// wanted 1000 gives 1000.
int ValueListInitChunk(ValueListChunk& chunk, int kind, int wantedCapacity) {
  chunk.count = 0;
  chunk.next.reset();
  chunk.ints.reset();
  chunk.texts.reset();
  chunk.kind = kind;
  chunk.capacity = wantedCapacity > kValueListMinCapacity ? wantedCapacity : kValueListMinCapacity;
  if (kind == kValueListInts) chunk.ints.reset(new (std::nothrow) int32_t[static_cast<std::size_t>(chunk.capacity)]);
  else if (kind == kValueListTexts) chunk.texts.reset(new (std::nothrow) CString[static_cast<std::size_t>(chunk.capacity)]);
  if ((kind == kValueListInts && !chunk.ints) || (kind == kValueListTexts && !chunk.texts) ||
      (kind != kValueListInts && kind != kValueListTexts)) {
    chunk.capacity = 0;
    return 0;
  }
  return chunk.capacity;
}

int ValueListOp(int list, int operation, int kind, int32_t value, const CString& text) {
  if (list < 0 || list >= kValueListCount) return 0;
  ValueListChunk& head = g_lists[list];
  switch (operation) {
    case kValueListFree:
      FreeList(head);
      return 0;
    case kValueListInit:
      FreeList(head);
      // On success this returns the requested size, not the granted capacity: a request of 100
      // gets capacity 256 and returns 100.
      return ValueListInitChunk(head, kind, value) ? value : 0;
    case kValueListFindOrAdd:
    case kValueListFind:
      break;
    default:
      return 0;
  }
  if (kind != head.kind) return 0;
  int position = 0;
  ValueListChunk* last = &head;
  // Positions count 1-based across chunks in order, stopping at a chunk with no values. After a
  // full 256-slot head, the third value of the next chunk is position 259. The first match wins,
  // so a value already stored is found instead of being added again.
  for (ValueListChunk* chunk = &head; chunk && chunk->count > 0; chunk = chunk->next.get()) {
    for (int i = 0; i < chunk->count; ++i) {
      ++position;
      if (Matches(*chunk, i, value, text)) return position;
    }
    last = chunk;
    if (chunk->next) last = chunk->next.get();
  }
  if (operation == kValueListFind) return 0;

  // A full last chunk gets a new chunk chained after it. The second chunk asks for a sixteenth of
  // the head's capacity, which the minimum raises (256 asks 16, gets 256). Later chunks ask for
  // 1.5 times their predecessor (256 gives 384).
  if (last->count >= last->capacity) {
    // A list never initialised (capacity 0) gets its first chunk here.
    if (last->capacity == 0) {
      if (!ValueListInitChunk(*last, kind, kValueListMinCapacity)) return 0;
    } else {
      const int wanted = last == &head ? last->capacity / 16 : last->capacity * 3 / 2;
      auto chunk = std::make_unique<ValueListChunk>();
      if (!ValueListInitChunk(*chunk, kind, wanted)) return 0;
      last->next = std::move(chunk);
      last = last->next.get();
    }
  }
  if (kind == kValueListInts) last->ints[last->count] = value;
  else last->texts[last->count] = text;
  ++last->count;
  return position + 1;
}

int IntListOp(int list, int32_t value, int operation, int kind) {
  return ValueListOp(list, operation, operation == kValueListInit ? kind : kValueListInts, value, CString());
}

int StringListOp(int list, const CString& text, int operation) {
  return ValueListOp(list, operation, kValueListTexts, 0, text);
}

void FreeValueLists() {
  for (auto& head : g_lists) FreeList(head);
}

int ValueListChunkCount(int list) {
  if (list < 0 || list >= kValueListCount) return 0;
  int n = 0;
  // Stops at the first chunk with capacity 0, so a list that was never initialised, or was freed,
  // reports 0.
  for (const ValueListChunk* c = &g_lists[list]; c && c->capacity > 0; c = c->next.get()) ++n;
  return n;
}

int ValueListChunkCapacity(int list, int chunkIndex) {
  if (list < 0 || list >= kValueListCount) return 0;
  const ValueListChunk* c = &g_lists[list];
  for (int i = 0; c && i < chunkIndex; ++i) c = c->next.get();
  return c ? c->capacity : 0;
}

}  // namespace configdb
