#pragma once
// Hooks for the debug log's tests: they let a test with a manual clock know
// when the writer has finished a cycle, and put the module state back to its
// program-start values between tests.
#include <cstdint>

namespace devicelink {

// Writer cycles completed since the program started.
uint64_t LogWriterCycles();
// Stops the log and forgets the size limit, the timing tick, the error-id
// list, the blackbox trace and the console state and sink.
void DebugResetForTests();

// Parts of DebugResetForTests, one per file.
void ErrorIdResetForTests();
void BlackboxResetForTests();
void ConsoleResetForTests();

}  // namespace devicelink
