#include "tools/fwmanage/fwmanage_main.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <unistd.h>

#include "platform/console_input.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tools/fwmanage/boot_link.h"
#include "tools/fwmanage/item_runner.h"
#include "tools/fwmanage/item_table.h"
#include "tools/fwmanage/options.h"

namespace fwmanage {
namespace {

bool EndsWithExe(const std::string& name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0;
}

// The debug console copy: everything that arrives on stdin goes to the
// console it was given, until the pipe closes.
int RunDebugConsole() {
  std::fprintf(stdout, "Debug Console\n");
  std::fflush(stdout);
  char chunk[128];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) break;
    if (std::fwrite(chunk, 1, static_cast<std::size_t>(n), stdout) != static_cast<std::size_t>(n)) break;
    std::fflush(stdout);
  }
  return 0;
}

// The debug stream and the console copy that shows it; closed at exit.
class DebugStream {
public:
  ~DebugStream() { Close(); }
  std::FILE* Get() const { return stream_; }

  bool OpenFile(const std::string& name) {
    stream_ = std::fopen(name.c_str(), "w");
    return stream_ != nullptr;
  }

  // A second copy of the program shows the trace beside the program's own
  // messages: it writes to the same standard error (the relay's screen when
  // the firmware manager runs us).
  bool StartConsole(const std::string& programPath) {
    platform::SpawnOptions options;
    options.pipeStdin = true;
    options.stdoutFd = STDERR_FILENO;
    if (console_.Start({programPath, "--console"}, options) != 0) return false;
    stream_ = ::fdopen(::dup(console_.StdinFd()), "w");
    console_.CloseStdin();
    if (stream_) std::setvbuf(stream_, nullptr, _IONBF, 0);
    return stream_ != nullptr;
  }

  void Close() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (console_.Pid() > 0) {
      int code = 0;
      if (!console_.Wait(2000, &code)) console_.Terminate();
    }
  }

private:
  std::FILE* stream_ = nullptr;
  platform::ChildProcess console_;
};

int Finish(int code) {
  std::fprintf(stderr, "\n\nPress Enter to Exit\n");
  platform::ReadKey(-1);
  return code;
}

}  // namespace

int FwManageMain(const std::string& programName, const std::string& programPath,
                 const std::vector<std::string>& args) {
  // Progress rows and messages share one screen; keep them in order.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::fprintf(stdout, "fwmanage v1.03\n\n");

  CommandLine line;
  DebugStream debug;
  int legacyPort = 0;
  // Our programs carry no ".exe" suffix, so the fixed form the firmware
  // manager uses is recognised whatever the name; the fallback notice is
  // kept for a name that has the suffix.
  if (IsLegacyForm(args, &legacyPort)) {
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    line.legacy = true;
    line.port = legacyPort;
  } else {
    if (EndsWithExe(programName)) std::fprintf(stderr, "Legacy Mode Argument Failure, Fallback to Feature Mode\n\n");
    if (!ParseOptions(args, line, stderr)) {
      WriteUsage(stderr, programName);
      return 1;
    }
    if (line.counts[kOptConsole]) return RunDebugConsole();
    if (line.counts[kOptDebug]) {
      if (!line.hasValue[kOptDebug]) {
        if (!debug.StartConsole(programPath)) {
          std::fprintf(stderr, "Unable to open debug file (%s)\n", "console");
          return 1;
        }
      } else if (!debug.OpenFile(line.values[kOptDebug])) {
        std::fprintf(stderr, "Unable to open debug file (%s)\n", line.values[kOptDebug].c_str());
        return 1;
      }
    }
    bool unused = false;
    if (!InterpretOptions(line, stderr, &unused)) {
      if (unused) std::fprintf(stderr, "Invalid/Unused Arguments\n");
      WriteUsage(stderr, programName);
      return 1;
    }
  }
  if (programPath.empty()) {
    std::fprintf(stderr, "Unable to get Executable File Name\n");
    return 1;
  }
  ItemTable table;
  const int listCount = line.counts[kOptList];
  if (table.Read(programPath, listCount, line.runIndex, stderr) < 0) return 1;
  if (listCount > 0) return 0;

  BootLink link(stderr, debug.Get());
  if (!link.OpenTargetPort("96,n,8,2", line.port)) return 1;
  ItemRunner runner(table, link, line.counts[kOptDanger]);
  int index = line.runIndex;
  int result = runner.RunItem(index, line.counts[kOptForce] != 0);
  while (result == kSignatureMismatch && index + 1 < table.Count()) {
    ++index;
    result = runner.RunItem(index, true);
  }
  if (result < 0) std::fprintf(stderr, "Script Failure\n");
  link.Close();
  return Finish(result < 0 ? 1 : 0);
}

}  // namespace fwmanage
