/*
 * Talks to a serial text bootloader. OpenTargetPort or OpenPath opens the port, IdentifyBootloader
 * prods the unit until its banner shows, and ReadBootInfo turns the version and signature lines
 * into a chip and a boot start address; SendCommand and WaitResponse then drive single commands.
 * All input lands in buffer_, whose fill_ bytes are always followed by a NUL, and every reader
 * takes bytes off its front through Consume. A line is handed out by overwriting its closing CR
 * with NUL and returning the buffer start, so the next GetReplyLine drops it. Every byte read is
 * also added to the hex trace.
 */
#include "tools/fwmanage/boot_link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/port_table.h"
#include "tools/fwmanage/mode_string.h"

namespace fwmanage {
namespace {

constexpr int kFound = -1;  // identification state: banner seen
// Once Settle has received something, each further wait is cut to this, so 100 ms of silence ends
// it.
constexpr uint32_t kQuietMs = 100;
constexpr const char* kBanner = "\nOSR RTU2W boot v";

}  // namespace

BootLink::BootLink(std::FILE* messages, std::FILE* trace) : messages_(messages) { trace_.SetStream(trace); }

// Shifts the unread tail to the front and rewrites the terminator, so strtod, sscanf and strncmp
// can treat the buffer as a C string. Example: fill_ 10 and count 4 move 6 bytes down and put NUL
// at index 6; a count at or past fill_ empties it.
void BootLink::Consume(std::size_t count) {
  if (count >= fill_) {
    fill_ = 0;
  } else {
    std::memmove(buffer_, buffer_ + count, fill_ - count);
    fill_ -= count;
  }
  buffer_[fill_] = '\0';
}

void BootLink::ClearBuffer() { Consume(fill_); }

// A line from GetReplyLine ends at the NUL that replaced its CR; with no NUL the whole buffer is
// dropped.
void BootLink::ConsumeLine() {
  const void* nul = std::memchr(buffer_, '\0', fill_);
  Consume(nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_) + 1 : fill_);
}

// A port that fails configuration is closed again, and stale bytes are cleared so they are not
// read as a reply.
bool BootLink::OpenPath(const std::string& path, const platform::LineSettings& settings) {
  if (port_.Open(path) != platform::kSerialOk) return false;
  if (port_.Configure(settings) != platform::kSerialOk) {
    port_.Close();
    return false;
  }
  ClearBuffer();
  return true;
}

// A name that does not resolve counts as ENOENT. Open errors are reported only for the last port
// tried, so a search of 256 ports prints at most one. A port that opens but does not identify is
// closed, so only a port with a responding bootloader stays open.
bool BootLink::TryPort(int number, const platform::LineSettings& settings, bool lastOfRange) {
  const std::string name = "COM" + std::to_string(number);
  const std::string path = platform::ResolvePortName(name);
  int error = ENOENT;
  if (!path.empty()) {
    if (port_.Open(path) == platform::kSerialOk) {
      error = 0;
    } else {
      error = port_.LastError();
    }
  }
  if (error != 0) {
    if (lastOfRange) std::fprintf(messages_, "Error opening %s: %s\n", name.c_str(), std::strerror(error));
    return false;
  }
  if (port_.Configure(settings) != platform::kSerialOk) {
    std::fprintf(messages_, "\nSetCommState Failed on %s\n", path.c_str());
    port_.Close();
    return false;
  }
  ClearBuffer();
  std::fprintf(messages_, "\nSomething found at %s: ", name.c_str());
  // IdentifyBootloader gives -1 on failure, otherwise 0, or 1 after a firmware CRC failure report.
  if (IdentifyBootloader() >= 0) {
    std::fprintf(messages_, "Found Unit at %s\n\n", name.c_str());
    return true;
  }
  port_.Close();
  return false;
}

bool BootLink::OpenTargetPort(const std::string& mode, int portNumber) {
  platform::LineSettings settings;
  if (!ParseModeString(mode, settings)) {
    std::fprintf(messages_, "Invalid Mode String (%s)\n", mode.c_str());
    return false;
  }
  if (portNumber == 0) {
    std::fprintf(messages_, "Searching: ");
    // The search runs from the highest number down, and only COM1 reports an open error.
    for (int n = 256; n >= 1; --n)
      if (TryPort(n, settings, n == 1)) return true;
  } else if (TryPort(portNumber, settings, true)) {
    return true;
  }
  std::fprintf(messages_, "\nDevice not found\n");
  return false;
}

// One byte is kept back for the terminator: fill_ 4090 leaves room for 5. Returns 0 for a full
// buffer or a timeout, and -1 after a read error.
int BootLink::ReadAvailable(uint32_t waitMs) {
  const std::size_t room = kBufferSize - 1 - fill_;
  if (room == 0) return 0;
  const int n = port_.Read(buffer_ + fill_, room, waitMs);
  if (n == platform::kSerialTimeout) return 0;
  if (n < 0) {
    std::fprintf(messages_, "Com Read Error\n");
    return -1;
  }
  trace_.Add(reinterpret_cast<const uint8_t*>(buffer_ + fill_), static_cast<std::size_t>(n));
  fill_ += static_cast<std::size_t>(n);
  buffer_[fill_] = '\0';
  return n;
}

// A failed write counts as zero bytes, which callers comparing against their count see as a short
// write.
int BootLink::WritePort(const void* bytes, std::size_t count) {
  const int n = port_.Write(bytes, count);
  return n < 0 ? 0 : n;
}

// Tick differences are unsigned, so a counter wrap still gives the right elapsed time. Example:
// with maxMs 2000 and a reply at 300 ms, the next wait is at most 100 ms, so it returns at about
// 400 ms.
int BootLink::Settle(uint32_t maxMs) {
  platform::Clock& clock = platform::GetClock();
  const uint32_t start = clock.TickCount();
  int total = 0;
  for (;;) {
    const uint32_t spent = clock.TickCount() - start;
    if (spent >= maxMs) return total;
    uint32_t wait = maxMs - spent;
    if (total > 0 && wait > kQuietMs) wait = kQuietMs;
    const int n = ReadAvailable(wait);
    if (n < 0) return -1;
    if (n == 0 && total > 0) return total;  // spoke, then fell quiet
    total += n;
  }
}

const char* BootLink::GetReplyLine(bool wait) {
  platform::Clock& clock = platform::GetClock();
  uint32_t quietSince = clock.TickCount();
  bool traceFlushed = false;
  for (;;) {
    for (;;) {
      // Leading CRs are dropped, and so is a line handed out earlier (ended by its NUL), so the
      // buffer starts at the next line's LF.
      if (fill_ > 0 && buffer_[0] == '\r') {
        Consume(1);
        continue;
      }
      const void* nul = std::memchr(buffer_, '\0', fill_);
      if (nul) {
        Consume(static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_) + 1);
        continue;
      }
      break;
    }
    // The line returned keeps its leading LF; its CR becomes the terminator.
    if (char* cr = static_cast<char*>(std::memchr(buffer_, '\r', fill_))) {
      *cr = '\0';
      return buffer_;
    }
    // At 4095 bytes ReadAvailable has no room left, so waiting could never produce a CR.
    if (fill_ > kBufferSize - 2) {
      std::fprintf(messages_, "Buffer Full\n");
      return nullptr;
    }
    const int n = ReadAvailable(wait ? kPollMs : 0);
    if (n < 0) return nullptr;
    if (n > 0) {
      quietSince = clock.TickCount();
      traceFlushed = false;
      continue;
    }
    // Without waiting, whatever is buffered comes back even without a CR, possibly as an empty
    // string.
    if (!wait) return buffer_;
    const uint32_t quiet = clock.TickCount() - quietSince;
    // The trace is flushed once per silence, after 256 ms, and again only after new bytes.
    if (quiet >= 256 && !traceFlushed) {
      trace_.Flush();
      traceFlushed = true;
    }
    if (quiet >= kReplySilenceMs) {
      // Progress stands on the line without its end: the message starts its own.
      std::fprintf(messages_, "\nNo reply from device\n");
      return nullptr;
    }
  }
}

// On false the buffer is left untouched.
bool BootLink::SkipPast(char c) {
  const void* at = std::memchr(buffer_, c, fill_);
  if (!at) return false;
  Consume(static_cast<std::size_t>(static_cast<const char*>(at) - buffer_) + 1);
  return true;
}

// Tries each text as a prefix of the buffer, in the order given, and consumes only that prefix. If
// none fits, drops through the next c and tries again, so the match must start right after a c.
// Returns -1 once no c is left.
int BootLink::MatchReply(char c, std::initializer_list<const char*> texts) {
  for (;;) {
    int index = 0;
    for (const char* text : texts) {
      const std::size_t length = std::strlen(text);
      if (fill_ >= length && std::memcmp(buffer_, text, length) == 0) {
        Consume(length);
        return index;
      }
      ++index;
    }
    if (!SkipPast(c)) return -1;
  }
}

// The buffer is cleared first so earlier output cannot pass for an echo. Each character gets
// extraPolls + 1 rounds of kPollMs, so 4 allows up to 160 ms. Returns how many characters were
// echoed before the first failure.
std::size_t BootLink::EchoText(const std::string& text, int extraPolls) {
  platform::Clock& clock = platform::GetClock();
  trace_.Flush();
  ClearBuffer();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (WritePort(&text[i], 1) != 1) return i;
    bool echoed = false;
    for (int poll = 0; poll <= extraPolls && !echoed; ++poll) {
      const uint32_t start = clock.TickCount();
      while (!echoed) {
        const uint32_t spent = clock.TickCount() - start;
        if (spent >= kPollMs) break;
        if (ReadAvailable(kPollMs - spent) < 0) return i;
        echoed = SkipPast(text[i]);
      }
    }
    if (!echoed) return i;
  }
  return text.size();
}

const char* BootLink::SendCommand(const std::string& command) {
  if (WritePort(command.data(), command.size()) != static_cast<int>(command.size())) {
    std::fprintf(messages_, "Command Write Failed\n");
    return nullptr;
  }
  const char* line = GetReplyLine(true);
  if (!line) {
    std::fprintf(messages_, "get_line failed\n");
    return nullptr;
  }
  // The echo is the first line after its LF; line[0] is checked first so line + 1 stays inside the
  // string.
  if (line[0] == '\0' || std::strncmp(line + 1, command.c_str(), command.size()) != 0) {
    std::fprintf(messages_, "Command Echo not found\n");
    return nullptr;
  }
  platform::Clock& clock = platform::GetClock();
  clock.Sleep(kPollMs);
  line = GetReplyLine(false);
  // The acceptance line may start a moment after the echo.
  const uint32_t start = clock.TickCount();
  // An empty non-waiting read means the acceptance line has not begun; reads are retried for up to
  // kResponseGraceMs.
  while (line && line[0] == '\0' && clock.TickCount() - start < kResponseGraceMs) {
    if (ReadAvailable(kPollMs) < 0) line = nullptr;
    else line = GetReplyLine(false);
  }
  if (!line) {
    std::fprintf(messages_, "get_line failed\n");
    return nullptr;
  }
  if (line[0] != '\n' || std::strncmp(line, "\nerror", 6) == 0) {
    std::fprintf(messages_, "Command not accepted\n");
    return nullptr;
  }
  return line;
}

bool BootLink::HasFinalReply() const {
  std::size_t at = 0;
  while (at < fill_) {
    if (std::strncmp(buffer_ + at, "\nok\r", 4) == 0 || std::strncmp(buffer_ + at, "\nerror\r", 7) == 0) return true;
    const void* cr = std::memchr(buffer_ + at, '\r', fill_ - at);
    if (!cr) return false;
    at = static_cast<std::size_t>(static_cast<const char*>(cr) - buffer_) + 1;
  }
  return false;
}

int BootLink::WaitResponse() {
  // Reads until the unit falls quiet. A complete final line ends the wait
  // at once, and a unit that is slow to answer gets a little longer than
  // one poll before the reply counts as missing.
  platform::Clock& clock = platform::GetClock();
  const uint32_t start = clock.TickCount();
  uint32_t quietSince = start;
  for (;;) {
    if (HasFinalReply()) break;
    const int n = ReadAvailable(kPollMs);
    if (n < 0) {
      std::fprintf(messages_, "\nSlurp Failed\n");
      return -1;
    }
    if (n > 0) {
      quietSince = clock.TickCount();
      continue;
    }
    // Silence is counted from the last byte received, not from the start.
    if (clock.TickCount() - quietSince >= kResponseGraceMs) break;
  }
  // 0 means ok and 1 means error, as the order of the list.
  const int match = MatchReply('\r', {"\nok", "\nerror"});
  if (match < 0) {
    std::fprintf(messages_, "\nResponse not found\n");
    return -1;
  }
  return match;
}

int BootLink::ReadBootInfo() {
  const char* line = GetReplyLine(true);
  char* end = nullptr;
  // strtod skips the leading LF as whitespace.
  const double version = line ? std::strtod(line, &end) : 0.0;
  if (!line || end == line) {
    std::fprintf(messages_, "Line <%s>\n", line ? line : "");
    std::fprintf(messages_, "Version not found\n");
    return 0;
  }
  std::fprintf(messages_, "Device Bootloader Version %1.2f\n", version);
  line = GetReplyLine(false);
  unsigned signature = 0, f0 = 0, f1 = 0, f2 = 0, f3 = 0, revision = 0;
  // Expects a hex signature after the 1E maker byte, four hex fuse bytes and an optional octal
  // revision after r; the first five are needed.
  const int fields = line ? std::sscanf(line, "\nSig: 1E%4X-%2X%2X%2X%2Xr%1o", &signature, &f0, &f1, &f2, &f3, &revision) : 0;
  if (fields < 5) {
    std::fprintf(messages_, "Line <%s>\n", line ? line : "");
    std::fprintf(messages_, "Signature not found\n");
    return 0;
  }
  if (fields < 6) revision = 0;
  // The earlier GetReplyLine already dropped the version line; this drops the signature line.
  ConsumeLine();
  const Chip* chip = FindChip(static_cast<uint16_t>(signature));
  if (!chip) {
    std::fprintf(messages_, "Unknown MCU Signature 0x1E%04X\n", signature);
    return 0;
  }
  const uint8_t fuses[4] = {static_cast<uint8_t>(f0), static_cast<uint8_t>(f1), static_cast<uint8_t>(f2),
                            static_cast<uint8_t>(f3)};
  chip_ = chip;
  // The revision goes into bits 13 to 15. Example: signature 0x9514 with revision 1 gives 0x9514 ^
  // 0x2000 = 0xB514.
  deviceSignature_ = static_cast<uint16_t>(signature ^ (revision << 13));
  bootStart_ = BootStartAddress(*chip, fuses);
  std::fprintf(messages_, "Device %s, Boot Start Address 0x%04X\n", chip->name, bootStart_);
  return 1;
}

int BootLink::IdentifyBootloader() {
  // s counts listening rounds down from 8 and is kFound once a banner is seen; t allows four
  // rounds in which s reaches 0 or kFound; r stays -1 until an rs232 or bad crc line sets it.
  int s = 8, t = 4, r = -1;
  chip_ = nullptr;
  auto fail = [this] {
    trace_.Flush();
    std::fprintf(messages_, "\n");
    return -1;
  };
  for (;;) {
    std::fprintf(messages_, ".");
    uint32_t wait = 2000;
    bool listen = true;
    // After a banner the unit is sent q01 and its reply is listened to with s at 0.
    if (s == kFound) {
      s = 0;
      if (WritePort("q01", 3) != 3) return fail();
    } else if (s == 0) {
      s = 8;
      if (EchoText("\rreset\r", 4) != 7) {
        listen = false;
      } else {
        // The application restarts into the bootloader.
        platform::GetClock().Sleep(2000);
      }
    }
    for (;;) {  // steps 3 to 6
      if (listen) {
        const int n = Settle(wait);
        if (n < 0) return fail();
        while (n > 0) {
          // The loop runs until no listed text starts a buffered line; n only decides whether to
          // look at all.
          const int m = MatchReply('\r', {kBanner, "\nbad crc", "\nrs232", "\nok"});
          if (m < 0) break;
          if (m == 0) {
            std::fprintf(messages_, "\n");
            ReadBootInfo();
            s = kFound;
          } else if (m == 1) {
            std::fprintf(messages_, "\n*** Device Firmware CRC Failure\n\n");
            r = 1;
          } else if (m == 2) {
            r = 0;
          } else if (s == kFound) {
            if (chip_ && (r == 0 || r == 1)) {
              trace_.Flush();
              return r;
            }
          } else if (s == 0) {
            s = 8;
          } else if (s != 8) {
            s = kFound;
          }
        }
      }
      listen = true;
      if (s > 0) --s;
      // kFound also counts as s <= 0, so each banner round uses up one of t.
      if (s <= 0 && --t == 0) return fail();
      if (s == kFound || s == 0) break;
      // Between rounds a bare CR is sent and the next wait drops to 100 ms.
      if (WritePort("\r", 1) != 1) return fail();
      wait = 100;
    }
  }
}

}  // namespace fwmanage
