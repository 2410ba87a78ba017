#pragma once
// Fourteen 32-bit words in which the monitors and the main dialog record
// what is wrong with the connected system, and the count of words that are
// not 0. Safe to write from the UI thread and a monitor thread at once.
#include <cstdint>

namespace devicelink {

constexpr int kProblemCategories = 14;
// Category that only recounts.
constexpr uint16_t kProblemRecount = 9999;

void ProblemStore(uint16_t category, uint16_t value);
void ProblemSet(uint16_t category, uint16_t bit, uint16_t set);
int ProblemTest(uint16_t category, uint16_t bit);
uint32_t ProblemWord(int category);
int ProblemCount();
// Clears every word (tests, restart).
void ProblemClearAll();

}  // namespace devicelink
