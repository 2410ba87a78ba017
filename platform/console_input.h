#pragma once
// Key input for the console programs' prompts. End of input (a closed or
// redirected stdin that ran dry) counts as no key, so a program run without
// a keyboard never spins on a dead descriptor or takes garbage as an answer.
#include <string>

namespace platform {

// Waits up to timeoutMs (0: just look) for one key from stdin; the
// character, or -1 when there is none.
int ReadKey(int timeoutMs);
// True when a key is waiting.
bool KeyWaiting();
// Reads one line (without its line end) from stdin, waiting at most
// timeoutMs (-1: no limit); false at end of input or on time-out.
bool ReadLine(std::string& line, int timeoutMs);

}  // namespace platform
