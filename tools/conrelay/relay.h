#pragma once
// The console relay: starts the programmer named by its first argument (a
// file of the relay's own folder, found by platform/program_lookup.h) on a
// pseudo-terminal of its own with an empty standard input, watches the
// screen the programmer writes, and sends what shows there to its standard
// output in the framing of framing.h. Standard error is the programmer's
// own, unframed.
//
// The stop channel is a pipe inherited from Corvane, its descriptor named by
// CONRELAY_STOP_FD: bytes on it are echoed and end the programmer. SIGTERM
// is the kill message: the programmer is ended and the relay exits with 3.
// CONRELAY_TRACE=1 writes CNRdebug.txt into the program folder.
#include <string>
#include <vector>

namespace conrelay {

constexpr int kScreenWidth = 80;
constexpr int kScreenRows = 2000;
constexpr const char* kStopFdVariable = "CONRELAY_STOP_FD";
constexpr const char* kTraceVariable = "CONRELAY_TRACE";
constexpr const char* kTraceFileName = "CNRdebug.txt";

// Result codes of the result line; the relay exits with them (as 255, 254,
// 253).
enum RelayCode : int { kNoProgrammer = -1, kStartFailed = -2, kNoStopChannel = -3 };
constexpr int kKilledExitCode = 3;

// args: the relay's own arguments (the programmer's name, then its
// arguments). Returns the relay's exit code.
int RunRelay(const std::vector<std::string>& args);

}  // namespace conrelay
