#pragma once
// The three process-wide value lists: chained chunks of either 32-bit
// integers (kind 0) or texts (kind 1), used to number distinct values in the
// order they were first seen. Each list belongs to one feature; a list must
// not be used from two threads at once.
#include <cstdint>
#include <memory>
#include "platform/cstring.h"

namespace configdb {

constexpr int kValueListCount = 3;
constexpr int kValueListMinCapacity = 256;

enum ValueListKind : int { kValueListInts = 0, kValueListTexts = 1 };
enum ValueListOperation : int {
  kValueListFree = 0,
  kValueListInit = 1,
  kValueListFindOrAdd = 2,
  kValueListFind = 3,
};

struct ValueListChunk {
  int count = 0;
  int capacity = 0;
  int kind = kValueListInts;
  std::unique_ptr<ValueListChunk> next;
  std::unique_ptr<int32_t[]> ints;
  std::unique_ptr<CString[]> texts;
};

// The capacity given to the chunk (at least 256), 0 on failure.
int ValueListInitChunk(ValueListChunk& chunk, int kind, int wantedCapacity);
// See the operations: free and init return 0 / the capacity; find and
// find-or-add return the 1-based position, 0 when absent or not stored.
int ValueListOp(int list, int operation, int kind, int32_t value, const CString& text);
int IntListOp(int list, int32_t value, int operation, int kind);
int StringListOp(int list, const CString& text, int operation);
void FreeValueLists();
// Number of chunks in a list (for diagnostics and tests).
int ValueListChunkCount(int list);
int ValueListChunkCapacity(int list, int chunkIndex);

}  // namespace configdb
