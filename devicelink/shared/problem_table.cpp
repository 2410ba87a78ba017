// The problem words the monitors and the main dialog record (problem_table.h).
#include "devicelink/shared/problem_table.h"

#include <array>
#include <mutex>

namespace devicelink {
namespace {

// There is one word per category. g_count caches how many words are nonzero, so ProblemCount needs
// no scan.
std::array<uint32_t, kProblemCategories> g_words{};
int g_count = 0;
std::mutex g_problemLock;

// The caller must already hold g_problemLock.
void Recount() {
  g_count = 0;
  for (uint32_t w : g_words) g_count += w != 0 ? 1 : 0;
}

}  // namespace

// A category of 14 or more, such as kProblemRecount, stores nothing but still recounts. The 16-bit
// value replaces the whole word, so bits 16 to 31 become 0.
void ProblemStore(uint16_t category, uint16_t value) {
  std::lock_guard lock(g_problemLock);
  if (category < kProblemCategories) g_words[category] = value;
  Recount();
}

// Bits of 32 or more are rejected before any shift of 1u. Any nonzero `set` sets the bit.
void ProblemSet(uint16_t category, uint16_t bit, uint16_t set) {
  if (category >= kProblemCategories || bit >= 32) return;
  std::lock_guard lock(g_problemLock);
  if (set) g_words[category] |= 1u << bit;
  else g_words[category] &= ~(1u << bit);
  Recount();
}

int ProblemTest(uint16_t category, uint16_t bit) {
  if (category >= kProblemCategories || bit >= 32) return 0;
  std::lock_guard lock(g_problemLock);
  return (g_words[category] >> bit) & 1u;
}

uint32_t ProblemWord(int category) {
  if (category < 0 || category >= kProblemCategories) return 0;
  std::lock_guard lock(g_problemLock);
  return g_words[static_cast<std::size_t>(category)];
}

int ProblemCount() {
  std::lock_guard lock(g_problemLock);
  return g_count;
}

void ProblemClearAll() {
  std::lock_guard lock(g_problemLock);
  g_words.fill(0);
  // The count is set directly, because every word is now 0.
  g_count = 0;
}

}  // namespace devicelink
