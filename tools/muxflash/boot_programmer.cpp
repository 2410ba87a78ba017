/*
 * Drives a serial boot-loader session that flashes the firmware modules of `tables_` into a target
 * board. Attempt runs the whole sequence on one opened port: reset into boot mode, sync at 9600
 * baud, an echoed micro kernel, the clock figure, a faster rate, the main kernel, the ID check,
 * then each module through a loaded kernel, with the first one read back unless `hurry` is set.
 * Run repeats Attempt while it returns kRestart. Attempts change settings_ (processorType,
 * rateLimit) so that the next try differs. Failures go through FailExit, which puts the board back
 * into run mode before the exit code is returned.
 */
#include "tools/muxflash/boot_programmer.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/clock.h"
#include "platform/port_table.h"
#include "platform/timeout_scale.h"

namespace muxflash {
namespace {

// Candidate rates, fastest first. ChooseDivisor skips any rate at or below 9600, so only the first
// four can be chosen, each as a whole multiple of 9600.
constexpr long kRates[] = {115200, 57600, 38400, 19200, 9600, 4800, 2400};
// The seven bytes the target must send after command 0x09, one row per processor type. Bytes 2 and
// 3 also give granule_ as id[3]*256+id[2]: 32 for type 0 and 128 for type 1.
constexpr uint8_t kDeviceId[kProcessorTypes][7] = {
    {0x01, 0x00, 0x20, 0x00, 0x00, 0x02, 0x0A},
    {0x01, 0x00, 0x80, 0x00, 0x20, 0x02, 0x0A},
};
// Sent after the ID check, and expected as the second answer to PeriodicCheck. Indexed by
// settings_.processorType, like kCheckAnswer.
constexpr uint8_t kTypeCode[kProcessorTypes] = {3, 2};
constexpr uint8_t kCheckAnswer[kProcessorTypes] = {0x60, 0xA9};
// Read time-outs in ms, multiplied by answerWaitScale_ before use. ReadByte traces the elapsed
// time for every read except those using kShortRead.
constexpr uint32_t kShortRead = 100;
constexpr uint32_t kLongRead = 2000;
// The first module goes in 1024-byte blocks and the others in 512-byte ones. Verify also hands
// 1024 to the read kernel.
constexpr uint32_t kFirstBlockLength = 1024;
constexpr uint32_t kOtherBlockLength = 512;
// Verify reads back and acknowledges in chunks of this many bytes, and its stack buffer has this
// size.
constexpr uint32_t kReadBackChunk = 32;

bool IsNo(int key) { return key == 'n' || key == 'N'; }
bool IsYes(int key) { return key == 'y' || key == 'Y'; }
// Rounds up to a multiple of 4, e.g. 1021 gives 1024. The result is kept to 16 bits, as kernel
// addresses are.
uint16_t RoundUp4(uint32_t value) { return static_cast<uint16_t>((value + 3) & ~3u); }

}  // namespace

// n = figure+1 is taken as the clock's multiple of 9600. The fastest listed rate that lies below
// rateLimit, above 9600, and whose multiple m divides n gives the divisor n/m-1. Example: figure
// 59 gives n 60; 115200 has m 12 and 60/12 = 5, so 4 is returned, and NegotiateRate then sets
// 60*9600/5 = 115200.
int ChooseDivisor(unsigned figure, long rateLimit) {
  const unsigned n = (figure + 1) % 256;
  // Figure 255 wraps n to 0.
  if (n == 0) return -1;  // no rate can be made from such a clock
  for (long rate : kRates) {
    if (rate >= rateLimit || rate <= 9600) continue;
    const unsigned m = static_cast<unsigned>(rate / 9600);
    // The n/m != 0 test rules out m > n, e.g. n 8 with m 12.
    if (n / m != 0 && (n / m) * m == n) return static_cast<int>(n / m - 1);
  }
  // No listed rate fits, so divisor n-1 gives n*9600/n = 9600.
  return static_cast<int>(n) - 1;
}

// Rounds size up to a whole number of granules, e.g. 1000 bytes with granule 128 gives 1024.
// Granule 0 leaves the size as it is.
uint32_t PaddedLength(std::size_t size, unsigned granule) {
  if (granule == 0) return static_cast<uint32_t>(size);
  return static_cast<uint32_t>((size + granule - 1) / granule * granule);
}

// Example: a later module at 0x1180 with blockLength 512 and length 1000 starts 384 bytes into a
// page. Its blocks are 128, 512 and 360. The first module is always cut into whole blockLength
// pieces from its start.
std::vector<uint32_t> BlockSizes(uint32_t start, uint32_t length, uint32_t blockLength, bool firstModule) {
  std::vector<uint32_t> sizes;
  uint32_t sent = 0;
  while (sent < length) {
    uint32_t size = std::min(blockLength, length - sent);
    // The serial flash is written in pages: a module starting inside one
    // first fills it up to the page end.
    if (!firstModule && sent == 0 && start % blockLength != 0) size = std::min(size, blockLength - start % blockLength);
    sizes.push_back(size);
    sent += size;
  }
  return sizes;
}

// answerWaitScale_ multiplies every read time-out on the port.
BootProgrammer::BootProgrammer(MuxflashSettings& settings, const BuildTables& tables, Console& console)
    : settings_(settings), tables_(tables), console_(console), answerWaitScale_(platform::TimeoutScaleSetting()) {}

void BootProgrammer::Pause(uint32_t ms) { platform::GetClock().Sleep(ms); }

// The first change can come right away, so WaitSeconds(2) lasts between about one and two seconds.
void BootProgrammer::WaitSeconds(int seconds) {
  // Counted in changes of the time of day's second, as the target's own
  // start-up waits are.
  platform::Clock& clock = platform::GetClock();
  std::time_t last = clock.Now();
  int changes = 0;
  while (changes < seconds) {
    clock.Sleep(20);
    std::time_t now = clock.Now();
    if (now != last) {
      ++changes;
      last = now;
    }
  }
}

// The write's result is not checked; the byte is traced as sent either way.
void BootProgrammer::SendByte(uint8_t byte) {
  port_.Write(&byte, 1);
  console_.Trace("o%02X ", byte);
}

void BootProgrammer::SendWord(uint16_t value) {
  SendByte(static_cast<uint8_t>(value >> 8));
  SendByte(static_cast<uint8_t>(value));
}

void BootProgrammer::SendTriple(uint32_t value) {
  SendByte(static_cast<uint8_t>(value >> 16));
  SendByte(static_cast<uint8_t>(value >> 8));
  SendByte(static_cast<uint8_t>(value));
}

// The drain limit grows with the size: 5000 ms plus 2 ms per byte.
void BootProgrammer::SendBytes(const uint8_t* bytes, std::size_t size) {
  port_.Write(bytes, size);
  // The read time-outs that follow a kernel or a block count from the end of
  // its transmission, not from the moment it was queued: at 38400 baud a
  // kilobyte takes a quarter of a second on the line.
  port_.Drain(static_cast<uint32_t>(5000 + 2 * size));
  if (console_.Tracing()) {
    for (std::size_t i = 0; i < size; ++i) console_.Trace("o%02X ", bytes[i]);
  }
}

// Tries the one-byte write up to 100 times, then waits up to kLongRead for the echo. Returns true
// only when the echoed byte equals the byte sent. echoCount_ numbers the echoed bytes in traces
// and in the "^nWR" and "^nTO" marks.
bool BootProgrammer::SendEchoed(uint8_t byte) {
  ++echoCount_;
  bool written = false;
  for (int attempt = 0; attempt < 100 && !written; ++attempt) written = port_.Write(&byte, 1) == 1;
  console_.Trace("o%02X.%u ", byte, echoCount_);
  if (!written) {
    console_.Print("^%uWR ", echoCount_);
    return false;
  }
  int echo = ReadByte(kLongRead);
  if (echo < 0) {
    console_.Print("^%uTO ", echoCount_);
    return false;
  }
  return echo == byte;
}

// Returns the byte (0 to 255) or -1 when none came within the scaled time-out.
int BootProgrammer::ReadByte(uint32_t timeoutMs) {
  platform::Clock& clock = platform::GetClock();
  const uint32_t start = clock.TickCount();
  uint8_t byte = 0;
  int got = port_.Read(&byte, 1, timeoutMs * answerWaitScale_);
  if (got == 1) {
    console_.Trace("i%02X ", byte);
  } else {
    console_.Trace("it-o ");
  }
  if (timeoutMs != kShortRead) console_.Trace("(%Lu)", static_cast<unsigned long long>(clock.TickCount() - start));
  return got == 1 ? byte : -1;
}

// The return value can fall short of `count` when a read times out or fails. Verify treats a
// shortfall as a mismatch.
uint32_t BootProgrammer::ReadChunk(uint8_t* out, uint32_t count) {
  // Takes whatever has arrived at once; each further byte may take up to
  // the short read time-out, as with single-byte reads.
  uint32_t got = 0;
  while (got < count) {
    int n = port_.Read(out + got, count - got, kShortRead * answerWaitScale_);
    if (n <= 0) {
      console_.Trace("it-o ");
      break;
    }
    if (console_.Tracing()) {
      for (int i = 0; i < n; ++i) console_.Trace("i%02X ", out[got + i]);
    }
    got += static_cast<uint32_t>(n);
  }
  return got;
}

// Opens at 9600 baud, no parity, with one or two stop bits, and raises RTS. An unresolved name
// reports ENOENT. Any failure prints the failing call and the errno text, then returns 1.
int BootProgrammer::OpenPort() {
  const char* failedCall = "open";
  std::string path = platform::ResolvePortName(settings_.portName);
  int error = ENOENT;
  if (!path.empty() && port_.Open(path) == platform::kSerialOk) {
    platform::LineSettings line;
    line.baud = 9600;
    line.parity = 'N';
    line.stopBits = settings_.twoStopBits ? 2 : 1;
    if (port_.Configure(line) == platform::kSerialOk) {
      port_.FlushInput();
      port_.FlushOutput();
      port_.SetRts(true);
      return 0;
    }
    failedCall = "tcsetattr";
    error = port_.LastError();
    port_.Close();
  } else if (!path.empty()) {
    error = port_.LastError();
  }
  std::fprintf(stderr, "%s: %s\n", failedCall, std::strerror(error));
  console_.Print(">Error: Cannot establish serial comms on %s.  Please try a valid com port.\n\r", settings_.portName.c_str());
  return 1;
}

void BootProgrammer::SetProgrammingLines() {
  // A cable without control lines (or a pseudo-terminal) refuses these; the
  // board is then put into boot mode by hand and the run carries on.
  port_.SetDtr(false);
  port_.SetRts(settings_.bootType == 1);
}

// Turns on hardware flow control and raises DTR and RTS. Used after a reset into run mode and when
// a run ends.
void BootProgrammer::SetRunLines() {
  platform::LineSettings line = port_.Settings();
  line.hardwareFlow = true;
  port_.Configure(line);
  port_.SetDtr(true);
  port_.SetRts(true);
}

// Holds a break for about three seconds. For run mode, the lines are switched while the break is
// still held, and one more second passes before it is released.
void BootProgrammer::Reset(bool intoRunMode) {
  port_.SetBreak(true);
  WaitSeconds(3);
  port_.FlushOutput();
  if (intoRunMode) {
    SetRunLines();
    WaitSeconds(1);
  }
  port_.SetBreak(false);
}

// Returns `code` unchanged. If the port is still open, it first resets the board into run mode and
// closes the port.
int BootProgrammer::FailExit(int code) {
  if (port_.IsOpen()) {
    Reset(true);
    SetRunLines();
    port_.Close();
  }
  return code;
}

// Each failed attempt closes the port, so the next OpenPort starts fresh. Settings changed by that
// attempt carry over.
int BootProgrammer::Run() {
  for (;;) {
    int rc = Attempt();
    if (rc != kRestart) {
      port_.Close();
      return rc;
    }
    port_.Close();
  }
}

// Up to ten tries each send 0x00 and read up to five bytes for an echoed 0x00, which is answered
// with 0x55. Each failed try is padded to at least one second. Then up to 40 reads look for 0xAA.
// A wrong byte resends 0x55 and restarts the whole sync, at most 12 times per attempt.
int BootProgrammer::Synchronise() {
  for (;;) {
    bool synced = false;
    for (int attempt = 0; attempt < 10 && !synced; ++attempt) {
      const uint32_t start = platform::GetClock().TickCount();
      SendByte(0x00);
      console_.Print(".");
      for (int read = 0; read < 5; ++read) {
        int byte = ReadByte(kShortRead);
        if (byte < 0) {
          Pause(15);
          continue;
        }
        if (byte == 0x00) {
          SendByte(0x55);
          synced = true;
          break;
        }
      }
      if (!synced) {
        // Keeps tries about a second apart, however fast the reads failed.
        uint32_t spent = platform::TicksSince(start);
        if (spent < 1000) Pause(1000 - spent);
      }
    }
    console_.Print("\r\n");
    if (!synced) {
      console_.Message(">Error: Couldn't establish comms at 9600 on %s.\r\n", settings_.portName.c_str());
      return FailExit(3);
    }
    bool again = false;
    // A silent read waits another 50 ms, so this phase lasts at most about 40 × 150 ms.
    for (int read = 0; read < 40 && !again; ++read) {
      int byte = ReadByte(kShortRead);
      if (byte == 0xAA) return 0;
      if (byte < 0) {
        Pause(50);
        continue;
      }
      console_.Message("Received wrong data = 0x%02X\r\n", byte);
      if (wrongAnswers_ < 12) {
        ++wrongAnswers_;
        SendByte(0x55);
        again = true;
      } else {
        Pause(50);
      }
    }
    if (!again) {
      console_.Message(">Error: Unit not responding to comms at 9600 on %s.\r\n", settings_.portName.c_str());
      return FailExit(4);
    }
  }
}

// Unless useDeviceFigure is set, the figure is forced to 59. The figure is then rounded to one
// less than a multiple of 4, e.g. 57 gives 59 and 61 gives 63. After the divisor byte and the baud
// switch, bytes 1 to 4 are sent and must come back in order.
int BootProgrammer::NegotiateRate(unsigned figure) {
  console_.Message("Negotiating Comms rate (%u)\r\n", figure);
  if (!settings_.useDeviceFigure) figure = 59;
  figure = ((figure + 3) & ~3u) - 1;
  const int divisor = ChooseDivisor(figure, settings_.rateLimit);
  long rate = 0;
  bool good = divisor >= 0;
  if (good) {
    SendByte(static_cast<uint8_t>(divisor));
    WaitSeconds(2);
    // Equals the listed rate chosen in ChooseDivisor, or 9600 when none fitted.
    rate = static_cast<long>((figure + 1) * 9600 / static_cast<unsigned>(divisor + 1));
    port_.SetBaud(static_cast<uint32_t>(rate));
    console_.Message("Switching Comms rate to %ld (%u,%u)\r\n", rate, figure, static_cast<unsigned>(divisor));
    WaitSeconds(2);
    for (uint8_t b = 1; b <= 4; ++b) SendByte(b);
    for (int expected = 1; expected <= 4; ++expected) {
      if (ReadByte(kShortRead) != expected) {
        good = false;
        break;
      }
    }
  }
  if (!good) {
    console_.Message(">Error: Unit not responding to new baud rate.  Retry at slower rate (Y/N) [Y] ? ");
    if (IsNo(console_.AskKey())) return FailExit(9);
    console_.Print("Re-");
    // A clock figure that gives no rate at all leaves the limit as it was:
    // the next attempt asks the target for its figure again.
    if (rate > 0) settings_.rateLimit = rate;
    return kRestart;
  }
  // One above the rate in use, so a later restart can choose this same rate again.
  settings_.rateLimit = rate + 1;
  return 0;
}

// The main kernel sits at 0. The write kernel and both serial flash kernels share the next address
// rounded up to 4, and the read kernel follows the write kernel. Slots 5 and 7 hold the end of the
// read kernel and of the serial flash kernel in use. CallKernel passes these as its `further`
// word.
void BootProgrammer::ComputeKernelAddresses() {
  kernelAddress_[1] = 0;
  const uint16_t afterMain = RoundUp4(kernelAddress_[1] + Kernel(kMainKernel).size);
  kernelAddress_[0] = kernelAddress_[3] = kernelAddress_[4] = afterMain;
  kernelAddress_[2] = RoundUp4(kernelAddress_[0] + Kernel(kWriteKernel).size);
  kernelAddress_[5] = static_cast<uint16_t>(kernelAddress_[2] + Kernel(kReadKernel).size);
  kernelAddress_[7] = settings_.oldSerialFlashKernel
                          ? static_cast<uint16_t>(kernelAddress_[4] + Kernel(kOldSerialFlashKernel).size)
                          : static_cast<uint16_t>(kernelAddress_[3] + Kernel(kSerialFlashKernel).size);
}

// Sends the command, the size and the address as big-endian words, then the code. Returns false
// for an empty kernel or one over 0xFFFF bytes, otherwise whether the port is still open.
bool BootProgrammer::LoadKernel(uint8_t command, int kernel, uint16_t address) {
  const ByteString& code = Kernel(kernel);
  if (code.bytes == nullptr || code.size == 0 || code.size > 0xFFFF) return false;
  SendByte(command);
  SendWord(static_cast<uint16_t>(code.size));
  SendWord(address);
  SendBytes(code.bytes, code.size);
  return port_.IsOpen();
}

// Sends 0x38, a byte count of 2k, then the first k kernel addresses, `further` and the block
// length, each as a word with the high byte first.
void BootProgrammer::CallKernel(int k, uint16_t further, uint16_t blockLength) {
  SendByte(0x38);
  SendByte(static_cast<uint8_t>(2 * k));
  for (int i = 0; i < k; ++i) SendWord(kernelAddress_[i]);
  SendWord(further);
  SendWord(blockLength);
}

// Sends 0x0A and expects the type's check answer, then its type code.
bool BootProgrammer::PeriodicCheck() {
  SendByte(0x0A);
  if (ReadByte(kShortRead) != kCheckAnswer[settings_.processorType]) return false;
  return ReadByte(kShortRead) == kTypeCode[settings_.processorType];
}

// Bytes past the module's data read as 0xFF. This way the padding up to the granule is 0xFF both
// when sent and when verified.
uint8_t BootProgrammer::ModuleByte(int index, uint32_t offset) const {
  const FirmwareModule& module = tables_.modules[index];
  return offset < module.data.size ? module.data.bytes[offset] : 0xFF;
}

// Returns 0, kRestart, or an exit code. wrongAnswers_ and echoCount_ start over on each attempt.
int BootProgrammer::Attempt() {
  // 1. Port, boot mode, reset.
  if (OpenPort() != 0) return 1;
  console_.Message("Initialising CPU (%s)\r\n", ProcessorName(settings_.processorType));
  SetProgrammingLines();
  Reset(false);
  port_.SetBaud(9600);
  console_.DiscardKeys();
  console_.Message("Establishing comms at 9600 on %s", settings_.portName.c_str());
  wrongAnswers_ = 0;
  echoCount_ = 0;

  // 2-3. Synchronisation.
  int rc = Synchronise();
  if (rc != 0) return rc;

  // 4. Micro kernel, every byte echoed.
  console_.Message("Erasing device\r\n");
  const ByteString& micro = Kernel(kMicroKernel);
  // The micro kernel's size goes first, as two echoed bytes with the high byte first.
  SendEchoed(static_cast<uint8_t>(micro.size >> 8));
  SendEchoed(static_cast<uint8_t>(micro.size));
  for (std::size_t i = 0; i < micro.size; ++i) SendEchoed(micro.bytes[i]);
  int answer = ReadByte(kShortRead);
  if (answer != 0xAA) {
    console_.Message(">Error: Unit not responding to microKernel (%d).\r\n", answer);
    return FailExit(7);
  }

  // 5. Clock figure.
  SendByte(0x44);
  SendByte(0x04);
  int figure = ReadByte(kShortRead);
  if (figure < 0) {
    // silentFigureCount_ survives restarts. The first silence switches the CPU type without
    // asking, the next one asks, and so on in turn.
    if (silentFigureCount_++ % 2 == 0) {
      console_.Message(">Error: CPU not responding.  Retrying with other CPU type.\r\n");
    } else {
      console_.Message(">Error: CPU not responding.  Restart (Y/N) [Y] ? ");
      if (IsNo(console_.AskKey())) return FailExit(8);
    }
    settings_.processorType = 1 - settings_.processorType;
    return kRestart;
  }

  // 6. Faster rate.
  if ((rc = NegotiateRate(static_cast<unsigned>(figure))) != 0) return rc;

  // 7. Main kernel.
  console_.Message("Loading Main Kernel\r\n");
  ComputeKernelAddresses();
  const ByteString& main = Kernel(kMainKernel);
  // Unlike LoadKernel, the main kernel goes with only its size: no command byte and no address.
  SendWord(static_cast<uint16_t>(main.size));
  SendBytes(main.bytes, main.size);

  // 8. Identification.
  console_.Message("Checking Device ID\r\n");
  SendByte(0x09);
  bool comparing = true;
  // All seven bytes are read even after a mismatch. Once the user chooses to continue, the rest
  // are no longer compared and no further question is asked.
  for (int i = 0; i < 7; ++i) {
    int byte = ReadByte(kShortRead);
    if (comparing && byte != kDeviceId[settings_.processorType][i]) {
      console_.Message(">Error: Unknown CPU.  Continue anyway (Y/N) [N] ? ");
      if (!IsYes(console_.AskKey())) return FailExit(13);
      comparing = false;
    }
  }
  const uint8_t* id = kDeviceId[settings_.processorType];
  // granule_ comes from the table for the chosen type, not from the bytes received.
  granule_ = static_cast<unsigned>(id[3] * 256 + id[2]);
  SendByte(kTypeCode[settings_.processorType]);
  if (!PeriodicCheck()) {
    console_.Message(">Error: Unit not responding to periodic check.  Restart, Continue or Exit (R, C, E) [R] ? ");
    int key = console_.AskKey();
    if (key == 'e' || key == 'E') return FailExit(14);
    if (key != 'c' && key != 'C') return kRestart;
  }

  // 9. Modules.
  console_.Message("Loading Write Kernel\r\n");
  for (int m = 0; m < tables_.moduleCount; ++m) {
    if ((rc = ProgramModule(m)) != 0) return rc;
  }

  // 10. Done: back to the board's own firmware.
  console_.Message("Firmware Upgrade Completed !!\r\n");
  Reset(true);
  SetRunLines();
  // After success, the port switches to runOnRate and echoes incoming bytes until runOnText has
  // been seen. The loop also ends if the port closes; an empty text skips it.
  if (settings_.runOnRate > 0) {
    if (!settings_.hurry) WaitSeconds(2);
    console_.Message("Switching to baud rate = %Ld.\r\n", static_cast<long long>(settings_.runOnRate));
    port_.SetBaud(static_cast<uint32_t>(settings_.runOnRate));
    console_.Message("\r\nIf nothing happens in the next few seconds, turn the device Off and then On.\r\n");
    const std::string& text = settings_.runOnText;
    std::size_t matched = 0;
    while (matched < text.size()) {
      int byte = ReadByte(kShortRead);
      if (byte < 0) {
        if (!port_.IsOpen()) break;
        continue;
      }
      console_.Print("%c", byte);
      if (static_cast<char>(byte) == text[matched]) {
        ++matched;
      } else {
        // On a mismatch, matching restarts at 1 if that byte is itself the text's first character.
        matched = static_cast<char>(byte) == text[0] ? 1 : 0;
      }
    }
    console_.Message("\r\n\r\nIf process was not successful, please Abort (Ctrl-C) and try again.\r\n");
  }
  return 0;
}

// Loads the module's kernel, then sends 0x62 with the padded length and the address as 24-bit
// values. Each block must be answered with 0x00 (accepted) or 0x10 (send again), and each answer
// is acknowledged with 0x01. After the last block, 0x22 must follow. Only the first module gets a
// periodic check and read-back.
int BootProgrammer::ProgramModule(int index) {
  const FirmwareModule& module = tables_.modules[index];
  const bool first = index == 0;
  const uint32_t blockLength = first ? kFirstBlockLength : kOtherBlockLength;

  if (first) {
    LoadKernel(0x48, kWriteKernel, kernelAddress_[0]);
    CallKernel(1, kernelAddress_[2], static_cast<uint16_t>(blockLength));
  } else {
    int kernel = settings_.oldSerialFlashKernel ? kOldSerialFlashKernel : kSerialFlashKernel;
    if (!LoadKernel(0x48, kernel, kernelAddress_[settings_.oldSerialFlashKernel ? 4 : 3])) return FailExit(51);
    CallKernel(1, kernelAddress_[7], static_cast<uint16_t>(blockLength));
  }

  console_.Message("Sending Firmware Module\n");
  const uint32_t length = PaddedLength(module.data.size, granule_);
  SendByte(0x62);
  SendTriple(length);
  SendTriple(module.address);

  uint32_t sent = 0;
  // Answer times in ticks; with tracing they print as "URS = mean (count:min-max)".
  uint64_t answerTotal = 0;
  uint32_t answerCount = 0, answerMin = std::numeric_limits<uint32_t>::max(), answerMax = 0;
  std::vector<uint8_t> block;
  for (uint32_t size : BlockSizes(module.address, length, blockLength, first)) {
    block.resize(size);
    for (uint32_t i = 0; i < size; ++i) block[i] = ModuleByte(index, sent + i);
    for (;;) {
      SendBytes(block.data(), block.size());
      const uint32_t asked = platform::GetClock().TickCount();
      int reply = ReadByte(kLongRead);
      const uint32_t waited = platform::TicksSince(asked);
      if (reply < 0) {
        console_.Message("\r\n>Error: No response from device during firmware upgrade.  Restart (Y/N) [Y] ? ");
      } else if (reply != 0x00 && reply != 0x10) {
        console_.Message("\r\n>Error: Unexpected response (%X) during firmware upgrade.  Restart (Y/N) [Y] ? ", reply);
      }
      if (reply != 0x00 && reply != 0x10) {
        if (IsNo(console_.AskKey())) return FailExit(17);
        return kRestart;
      }
      answerTotal += waited;
      ++answerCount;
      answerMin = std::min(answerMin, waited);
      answerMax = std::max(answerMax, waited);
      Pause(15);
      SendByte(0x01);
      Pause(15);
      if (reply == 0x00) break;
      // 0x10: the target asks for the same block again.
    }
    sent += size;
    // The percentage is taken over the padded length.
    console_.Print("\r %d%% Complete  ", static_cast<int>(static_cast<uint64_t>(sent) * 100 / length));
  }
  console_.Print("\r");
  if (settings_.trace && answerCount > 0) {
    console_.Print("URS = %lu (%lu:%lu-%lu)\r\n", static_cast<unsigned long>(answerTotal / answerCount),
                   static_cast<unsigned long>(answerCount), static_cast<unsigned long>(answerMin),
                   static_cast<unsigned long>(answerMax));
  }
  if (ReadByte(kLongRead) != 0x22) {
    console_.Message(">Error: No acknowledgement received after firmware upgrade.  Restart (Y/N) [Y] ? ");
    if (IsNo(console_.AskKey())) return FailExit(18);
    return kRestart;
  }
  if (!first) return 0;

  WaitSeconds(2);
  if (!PeriodicCheck()) {
    console_.Message(">Error: Unit not responding to periodic check.  Restart, Continue or Exit (R, C, E) [R] ? ");
    int key = console_.AskKey();
    if (key == 'e' || key == 'E') return FailExit(19);
    if (key != 'c' && key != 'C') return kRestart;
  }
  if (settings_.hurry) return 0;
  return Verify(index, length);
}

// Reloads the write and read kernels, then sends 0x64 with the length and address, and compares
// each chunk read back with the module bytes. Every good chunk is acknowledged with 0x00. On a
// retry, 0xFF is sent and the whole read-back starts again.
int BootProgrammer::Verify(int index, uint32_t length) {
  const FirmwareModule& module = tables_.modules[index];
  for (;;) {
    if (!LoadKernel(0x48, kWriteKernel, kernelAddress_[0])) return FailExit(20);
    console_.Message("Loading Read Kernel\r\n");
    if (!LoadKernel(0x28, kReadKernel, kernelAddress_[2])) return FailExit(21);
    CallKernel(3, kernelAddress_[5], static_cast<uint16_t>(kFirstBlockLength));
    console_.Message("Verifying Main Firmware Module\r\n");
    SendByte(0x64);
    SendTriple(length);
    SendTriple(module.address);

    bool mismatch = false;
    int shown = -1;
    for (uint32_t done = 0; done < length && !mismatch; done += kReadBackChunk) {
      const uint32_t chunk = std::min(kReadBackChunk, length - done);
      uint8_t read[kReadBackChunk];
      const uint32_t got = ReadChunk(read, chunk);
      // A byte that did not come in time counts as a wrong one.
      mismatch = got < chunk;
      // Comparing stops at the first differing byte.
      for (uint32_t i = 0; i < got && !mismatch; ++i) mismatch = read[i] != ModuleByte(index, done + i);
      if (mismatch) break;
      Pause(15);
      SendByte(0x00);
      Pause(15);
      int percent = static_cast<int>(static_cast<uint64_t>(done + chunk) * 100 / length);
      // Progress is reprinted only when the whole percentage changes.
      if (percent != shown) {
        console_.Print("\r %d%% Complete ", percent);
        shown = percent;
      }
    }
    if (mismatch) {
      console_.Message("\r\n>Error: Incorrect data found during Verification.  Retry (Y/N) [Y] ? ");
      if (IsNo(console_.AskKey())) return FailExit(23);
      SendByte(0xFF);
      WaitSeconds(2);
      if (!PeriodicCheck()) {
        console_.Message(">Error: Unit not responding to periodic check.  Restart, Continue or Exit (R, C, E) [R] ? ");
        int key = console_.AskKey();
        if (key == 'e' || key == 'E') return FailExit(19);
        if (key != 'c' && key != 'C') return kRestart;
      }
      continue;
    }
    break;
  }
  console_.Print("\r");
  WaitSeconds(2);
  // Unlike the other periodic checks, here only E or R leaves; any other key continues with
  // success.
  if (!PeriodicCheck()) {
    console_.Message(">Error: Unit not responding to periodic check.  Restart, Continue or Exit (R, C, E) [C] ? ");
    int key = console_.AskKey();
    if (key == 'e' || key == 'E') return FailExit(24);
    if (key == 'r' || key == 'R') return kRestart;
  }
  return 0;
}

}  // namespace muxflash
