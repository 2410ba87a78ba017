// A stand-in device programmer. It prints texts on its standard output, one
// write each (C escapes decoded: \r \n \e \b \t \xNN), waits, and exits with
// the value it is told. Options come from its arguments or, when it is run
// under a programmer's name with that programmer's own arguments, from the
// environment:
//   --delay-ms N / FAKE_PROGRAMMER_DELAY_MS   pause before each text (50)
//   --exit N     / FAKE_PROGRAMMER_EXIT       exit value (0)
//   --hold-ms N  / FAKE_PROGRAMMER_HOLD_MS    wait after the texts; -1 for ever
//   --repeat N                                print the texts N times, no pause
//   --progress N                              "Writing block k of N\r", k = 1..N, no pause
//   --report-time                             "elapsed_us=N\n" on standard error at the
//                                             end: from its first write to its last
//   --ignore-term / FAKE_PROGRAMMER_IGNORE_TERM=1   SIGTERM does nothing
//   --stderr TEXT                             written to standard error
//   FAKE_PROGRAMMER_TEXT                      one more text (escapes decoded)
//   FAKE_PROGRAMMER_TICKS=N                   then "tick k\r" N times, a pause before each
//   FAKE_PROGRAMMER_RECORD=path               its arguments, one a line
//   --go-ahead PATH / FAKE_PROGRAMMER_GO_AHEAD   after each text, waits (30 s at most)
//                                             for the file PATH and deletes it; without
//                                             it in time, says so on standard error and
//                                             exits with 97
//
// The go-ahead lets a test see each text arrive before anything more is
// written: the relay looks at the screen at its own pace, and texts written
// between two of its looks show only as the last of them.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 'e': out += '\x1b'; break;
      case 'b': out += '\b'; break;
      case 't': out += '\t'; break;
      case 'x':
        if (i + 2 < text.size()) {
          out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
          i += 2;
        }
        break;
      default: out += c; break;
    }
  }
  return out;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

constexpr int kNoGoAheadExit = 97;

// Deleting the file is the taking of it: a go-ahead is used once, and the
// test's next one cannot be mistaken for it.
bool AwaitGoAhead(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (::unlink(path.c_str()) != 0) {
    if (errno != ENOENT || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int delayMs = EnvInt("FAKE_PROGRAMMER_DELAY_MS", 50);
  int exitValue = EnvInt("FAKE_PROGRAMMER_EXIT", 0);
  int holdMs = EnvInt("FAKE_PROGRAMMER_HOLD_MS", 0);
  bool ignoreTerm = EnvInt("FAKE_PROGRAMMER_IGNORE_TERM", 0) == 1;
  int repeat = 1;
  int progress = 0;
  bool reportTime = false;
  std::vector<std::string> texts;
  std::string errText;
  const char* goAheadVariable = std::getenv("FAKE_PROGRAMMER_GO_AHEAD");
  std::string goAhead = goAheadVariable ? goAheadVariable : "";
  if (const char* record = std::getenv("FAKE_PROGRAMMER_RECORD")) {
    if (FILE* f = std::fopen(record, "w")) {
      for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      std::fclose(f);
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--delay-ms" && more) delayMs = std::atoi(argv[++i]);
    else if (a == "--exit" && more) exitValue = std::atoi(argv[++i]);
    else if (a == "--hold-ms" && more) holdMs = std::atoi(argv[++i]);
    else if (a == "--repeat" && more) repeat = std::atoi(argv[++i]);
    else if (a == "--progress" && more) progress = std::atoi(argv[++i]);
    else if (a == "--stderr" && more) errText = Decode(argv[++i]);
    else if (a == "--go-ahead" && more) goAhead = argv[++i];
    else if (a == "--ignore-term") ignoreTerm = true;
    else if (a == "--report-time") reportTime = true;
    // A programmer's own options (under a programmer's name) are taken, not printed.
    else if ((a == "-port" || a == "-speed") && more) ++i;
    else if (a.rfind("\\\\.\\", 0) == 0) continue;
    else if (a.rfind("--", 0) != 0 && a.rfind("-", 0) != 0) texts.push_back(Decode(a));
  }
  if (const char* t = std::getenv("FAKE_PROGRAMMER_TEXT")) texts.push_back(Decode(t));
  if (ignoreTerm) std::signal(SIGTERM, SIG_IGN);
  if (!errText.empty()) WriteAll(2, errText);
  for (int r = 0; r < repeat; ++r) {
    for (const std::string& t : texts) {
      if (repeat == 1 && delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      WriteAll(1, t);
      if (!goAhead.empty() && !AwaitGoAhead(goAhead)) {
        WriteAll(2, "no go-ahead at " + goAhead + "\n");
        return kNoGoAheadExit;
      }
    }
  }
  const auto started = std::chrono::steady_clock::now();
  for (int k = 1; k <= progress; ++k)
    WriteAll(1, "Writing block " + std::to_string(k) + " of " + std::to_string(progress) + "\r");
  if (reportTime) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    WriteAll(2, "elapsed_us=" + std::to_string(us.count()) + "\n");
  }
  const int ticks = EnvInt("FAKE_PROGRAMMER_TICKS", 0);
  for (int k = 1; k <= ticks; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs > 0 ? delayMs : 50));
    WriteAll(1, "tick " + std::to_string(k) + "\r");
  }
  if (holdMs < 0) {
    for (;;) ::pause();
  }
  if (holdMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  return exitValue;
}
