/*
 * Starts a programmer found in the relay's own folder, with its output on a raw pseudo-terminal.
 * That screen is relayed to standard output as an information block, then incremental screen text,
 * then a result line. Each loop pass checks a flag set by SIGTERM and a stop channel named in the
 * environment; either one terminates the programmer, and bytes from the channel are copied to the
 * output. The stop channel must open before the information block goes out.
 */
#include "tools/conrelay/relay.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_lookup.h"
#include "tools/conrelay/framing.h"
#include "tools/conrelay/screen_model.h"

namespace conrelay {

namespace {

// Only the SIGTERM handler sets this; each loop pass turns it into state 3.
volatile sig_atomic_t g_killed = 0;

void OnTerminate(int) { g_killed = 1; }

void InstallSignals() {
  std::signal(SIGPIPE, SIG_IGN);  // a closed output is ignored, not fatal
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: the idle wait wakes at once
  ::sigaction(SIGTERM, &action, nullptr);
}

// The trace is off unless asked for, lives in the program folder, and is
// never written through a link.
class Trace {
public:
  Trace() {
    const char* on = std::getenv(kTraceVariable);
    // The trace is on only for a value of exactly "1" with an existing program folder. If the open
    // fails, fd_ stays -1 and every Write does nothing; O_TRUNC starts each run's trace afresh.
    if (!on || std::string(on) != "1") return;
    const std::string folder = platform::ProgramFolder();
    if (folder.empty() || !platform::FolderExists(folder)) return;
    fd_ = ::open((folder + "/" + kTraceFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    Write("I WANT TO SEE SOME DEBUG !!!\n");
  }
  ~Trace() {
    if (fd_ >= 0) ::close(fd_);
  }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  void Write(std::string_view text) const {
    if (fd_ >= 0) platform::WriteAll(fd_, text.data(), text.size());
  }

private:
  int fd_ = -1;
};

void Out(std::string_view text) { platform::WriteAll(1, text.data(), text.size()); }

std::string UpToNul(const std::string& cells) { return cells.substr(0, cells.find('\0')); }

int OpenStopChannel() {
  const char* text = std::getenv(kStopFdVariable);
  if (!text || !*text) return -1;
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  // Only a whole decimal number from 3 to 65535 that names an open descriptor is accepted; "7x",
  // an empty value or 0 to 2 give -1.
  if (*end != '\0' || fd < 3 || fd > 65535 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0) return -1;
  const int f = static_cast<int>(fd);
  ::fcntl(f, F_SETFD, FD_CLOEXEC);  // the programmer never sees it
  ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) | O_NONBLOCK);
  return f;
}

// Bytes waiting on the stop channel (at most size); 0 when none. At the end
// of the channel it is closed and never read again. A failed read leaves the
// system's error number in the status text.
int ReadStopChannel(int& fd, char* buffer, std::size_t size, std::string& status) {
  status.clear();
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, buffer, size);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) {
    ::close(fd);
    fd = -1;
  } else if (errno != EAGAIN && errno != EINTR) {
    status = "Error Code: " + std::to_string(errno) + "\r\n";
  }
  return 0;
}

void DrainScreen(int master, ScreenModel& screen) {
  char buffer[4096];
  for (;;) {
    // Reads in 4096-byte chunks until the non-blocking master has nothing left, so each pass sees
    // all the output so far.
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      screen.Feed(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // nothing waiting, or no programmer side left
  }
}

void IdleWait(int master, int stop) {
  pollfd fds[2] = {{master, POLLIN, 0}, {stop, POLLIN, 0}};
  ::poll(fds, stop >= 0 ? 2 : 1, 10);
}

int ReportResult(const Trace& trace, int code, int exitValue) {
  // A 20 ms pause comes before the result line, and the return value is the low byte of code.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string line = ResultLine(code, exitValue);
  Out(line);
  trace.Write(UpToNul(line));
  return code & 0xFF;
}

bool OpenScreen(int& master, int& slave) {
  struct winsize size {};
  size.ws_col = kScreenWidth;
  // The screen is kScreenWidth columns by 25 rows; raw mode keeps the programmer's bytes
  // untranslated on their way to the screen model.
  size.ws_row = 25;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
  termios mode {};
  if (::tcgetattr(slave, &mode) == 0) {
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
  }
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return true;
}

}  // namespace

int RunRelay(const std::vector<std::string>& args) {
  InstallSignals();
  Trace trace;
  // With no programmer name nothing is started, and the result line carries kNoProgrammer.
  if (args.empty() || args[0].empty()) return ReportResult(trace, kNoProgrammer, 0);

  const std::string program = platform::FindProgramInFolder(platform::OwnProgramFolder(), args[0]);
  int master = -1, slave = -1;
  if (program.empty() || !OpenScreen(master, slave)) {
    trace.Write("No programmer " + args[0] + "\r\n");
    return ReportResult(trace, kStartFailed, 0);
  }
  const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  platform::SpawnOptions options;
  options.stdinFd = empty;  // a key read gets the end of input
  options.stdoutFd = slave;
  options.keepStderr = true;
  // Only the first argument is replaced by the found path; the rest reach the programmer
  // unchanged.
  std::vector<std::string> argv = args;
  argv[0] = program;
  platform::ChildProcess programmer;
  const int started = programmer.Start(argv, options);
  ::close(slave);
  if (empty >= 0) ::close(empty);
  if (started != 0) {
    ::close(master);
    return ReportResult(trace, kStartFailed, 0);
  }

  int stop = OpenStopChannel();
  if (stop < 0) {
    // Nobody could stop it any more: it goes before the report.
    programmer.Terminate();
    ::close(master);
    return ReportResult(trace, kNoStopChannel, 0);
  }

  const std::string info = InfoBlock(kScreenWidth, static_cast<unsigned long>(programmer.Pid()));
  Out(info);
  trace.Write(UpToNul(info));
  ScreenModel screen(kScreenWidth, kScreenRows);
  int previousRow = 0;
  std::string previousText = UpToNul(screen.Cells(0, kScreenWidth));
  int state = 0;  // 0 running, 1 programmer ended, 3 killed
  // This is set only when the relay itself terminates the programmer, and the exit value then
  // reads -1.
  bool terminatedByUs = false;
  const Writer writer = [](std::string_view piece) { Out(piece); };

  while (state == 0) {
    if (g_killed) {
      state = 3;
      trace.Write("Ooooh - you have deaded me\r\n");
    }
    // The running check comes before the drain, so the pass that sees the programmer ended still
    // drains and forwards its last output before the loop stops.
    if (!programmer.Running()) state = 1;
    DrainScreen(master, screen);

    // Lines scrolled off since the last pass move the remembered row up, but never below 0.
    previousRow = std::max(0, previousRow - screen.TakeScrolled());
    const int row = screen.CursorRow();
    // The window runs from the last row to the cursor row inclusive: a last row of 3 and a cursor
    // row of 5 give three rows of cells starting at row 3.
    int rows = row - previousRow;
    int firstRow = previousRow;
    // The cursor went up: the window starts at its row, which is sent again
    // as a rewrite whatever it holds.
    const bool movedUp = rows < 0;
    if (movedUp) {
      firstRow = row;
      rows = 0;
    }
    const std::string cells =
        screen.Cells(firstRow, static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(kScreenWidth));
    previousRow = row;
    const std::string text = UpToNul(cells);
    bool changed = true;
    // A text of the same length counts as changed only when it is not empty and differs, so two
    // empty texts count as unchanged; any change in length always counts.
    if (text.size() == previousText.size()) changed = !text.empty() && text != previousText;
    previousText = text;
    changed = changed || movedUp;

    // Nothing new on the same row leads to a short wait, and only while the programmer runs;
    // otherwise the window is sent only if its first cell was written.
    if ((!changed || cells.empty()) && rows == 0) {
      if (state == 0) IdleWait(master, stop);
    } else if (cells[0] != '\0') {
      ForwardScreenText(writer, cells.data(), cells.size(), kScreenWidth, true);
    }

    char buffer[398];
    std::string status;
    bool stopRequest = false;
    const int n = ReadStopChannel(stop, buffer, sizeof buffer, status);
    // Any bytes read count as a stop request and are copied to the output as they are.
    if (n > 0) {
      Out(std::string_view(buffer, static_cast<std::size_t>(n)));
      trace.Write("READ " + std::string(buffer, static_cast<std::size_t>(n)) + "\r\n");
      stopRequest = true;
    }
    if (stopRequest || state == 3) {
      if (programmer.Running()) {
        programmer.Terminate();
        terminatedByUs = true;
        status = "Terminate application succeeded\r\n";
      } else {
        status = "Terminate application failed\r\n";
      }
    }
    if (!status.empty()) {
      Out(status);
      trace.Write("MSG:{" + status + "}\r\n");
    }
  }

  ::close(master);
  if (stop >= 0) ::close(stop);
  int exitValue = -3;
  int code = 0;
  // The exit value stays -3 when Wait fails. It is -1 when the relay terminated the programmer or
  // a signal ended it, and otherwise the programmer's code.
  if (programmer.Wait(-1, &code)) exitValue = terminatedByUs || programmer.EndedBySignal() ? -1 : code;
  ReportResult(trace, 0, exitValue);
  // The result line's code is 0 here. The exit status is kKilledExitCode after SIGTERM, and
  // otherwise the low byte of the exit value, so -1 gives 255 and -3 gives 253.
  return state == 3 ? kKilledExitCode : exitValue & 0xFF;
}

}  // namespace conrelay
