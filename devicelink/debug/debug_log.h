#pragma once
// The debug log: one plain-text file in the program folder that every part of
// the program appends to from any thread, written in batches by one writer
// thread, stamped, and rotated when idle. Beside it: the error-id list, the
// crash-surviving blackbox trace and the debug console sink.
//
// Text handed to these functions is data and is written verbatim; it is
// never used as a format.
#include <cstdint>
#include <ctime>
#include <string>

namespace devicelink {

// Paths are set by start-up before LogStart.
void LogSetPaths(const std::string& logPath, const std::string& previousPath);
void LogStart();
// Flushes what was appended, closes the log and ends the writer. It waits on
// the installed clock: with a manual test clock, time must move to return.
void LogStop();
bool LogIsOpen();
void LogText(const std::string& text);
void LogStamp(const std::string& tag);
// The stamp block LogStamp appends: CR LF, "[[[tag H:MM:SS D/MM/YY]]]", CR LF
// in local time.
std::string LogFormatStamp(const std::string& tag, std::time_t when);
void LogReopen();
// Limit in KB; see the rules of the size limit. Returns the limit in force.
int LogSetLimit(int limitKb);
void LogSetTimingFlag(bool on);
void LogTiming(const std::string& tag);
// Writes straight into the open log file under the log mutex (the received
// bytes of the byte reader); does nothing while no file is open.
void LogDirect(const std::string& text);

// Error-id list (errors.txt in the current folder).
void ErrorIdWrite(unsigned id);
unsigned ErrorIdCount();
// Opens errors.txt in the desktop's viewer (xdg-open found on PATH), started
// from an argument vector with absolute paths; quietly does nothing when no
// viewer can be started.
void ShowErrorsFile();

// Blackbox trace (bbox.txt in the current folder).
int BlackboxCreate(unsigned traceId, const std::string& text);
void BlackboxMark(unsigned traceId, int progress);
void BlackboxClose(unsigned traceId);
int BlackboxRecover();

// Debug console: a sink behind one interface; the UI plugs a text window in.
// The sink receives bytes as a console would show them (received bytes may
// have any value; the bell 7 arrives as 0xE1 so that it shows instead of
// ringing). A window behind it must not end the program when the user
// closes it.
class ConsoleSink {
public:
  virtual ~ConsoleSink() = default;
  virtual void Open(const std::string& title) = 0;
  virtual void Close() = 0;
  virtual void Write(const std::string& text) = 0;
};
// The caller keeps ownership; nullptr removes the sink.
void SetConsoleSink(ConsoleSink* sink);
void SetConsoleEnabled(bool enabled);
bool ConsoleEnabled();
// 0 closed, 1 open, 2 open and held by a running monitor.
int ConsoleState();
void SetConsoleState(int state);
void OpenDebugConsole();
void CloseDebugConsole();
// The About box command: closes the console when it is enabled and open,
// toggles the enable flag, and opens the console when it is now enabled, not
// open, and the port is open.
void ToggleDebugConsole(bool portOpen);
// Writes to the console when it is open (state 1 or 2).
void ConsoleWrite(const std::string& text);

}  // namespace devicelink
