/*
 * Plays a boot-mode board on its own thread. Loop alternates BootHandshake and CommandLoop.
 * BootHandshake syncs at 9600 baud, echoes the micro kernel, reports the clock figure, checks the
 * rate switch and reads the main kernel. CommandLoop serves commands until the program starts over
 * or a read fails. Module blocks land in flash_ and are read back from it; what the test thread
 * asks for is kept under mutex_, and entries of config_.blockAnswers are used up as blocks arrive.
 */
#include "tests/support/h8sboot/h8s_boot_sim.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr uint8_t kDeviceId[2][7] = {
    {0x01, 0x00, 0x20, 0x00, 0x00, 0x02, 0x0A},
    {0x01, 0x00, 0x80, 0x00, 0x20, 0x02, 0x0A},
};
constexpr uint8_t kTypeCode[2] = {3, 2};
constexpr uint8_t kCheckAnswer[2] = {0x60, 0xA9};
// Named in the same order as H8sBootConfig::kernels, so a KernelIndex result picks its name.
constexpr const char* kKernelNames[6] = {"write", "main", "read", "serial-flash", "old-serial-flash", "micro"};
// The program waits two seconds of its clock twice around the rate switch.
constexpr int kRateSwitchWaitMs = 8000;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is cut to 127 characters by vsnprintf.
std::string Format(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

// Start comes last because the thread it begins runs Loop over config_ and flash_, which must
// already be built. The flash starts erased, with every byte 0xFF.
H8sBootSim::H8sBootSim(PtyPair& pty, const H8sBootConfig& config)
    : PtyTarget(pty), config_(config), flash_(kFlashSize, 0xFF) {
  Start();
}

// Stopping here, before any member is destroyed, keeps the thread from touching destroyed state.
H8sBootSim::~H8sBootSim() { Stop(); }

// Clipped at kFlashSize: a range running past the end returns only the bytes inside it.
std::vector<uint8_t> H8sBootSim::Flash(uint32_t address, std::size_t size) {
  std::lock_guard lock(mutex_);
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i < size && address + i < kFlashSize; ++i) out.push_back(flash_[address + i]);
  return out;
}

// Each accessor copies under mutex_, as the simulator thread may be changing the value at the same
// time.
std::vector<int> H8sBootSim::Divisors() {
  std::lock_guard lock(mutex_);
  return divisors_;
}
std::vector<uint32_t> H8sBootSim::SpeedsSeen() {
  std::lock_guard lock(mutex_);
  return speeds_;
}
std::vector<std::string> H8sBootSim::Events() {
  std::lock_guard lock(mutex_);
  return events_;
}
int H8sBootSim::BlocksReceived() {
  std::lock_guard lock(mutex_);
  return blocksReceived_;
}
int H8sBootSim::BlocksResent() {
  std::lock_guard lock(mutex_);
  return blocksResent_;
}
int H8sBootSim::Syncs() {
  std::lock_guard lock(mutex_);
  return syncs_;
}
bool H8sBootSim::KernelMismatch() {
  std::lock_guard lock(mutex_);
  return kernelMismatch_;
}
uint64_t H8sBootSim::BytesOut() {
  std::lock_guard lock(mutex_);
  return bytesOut_;
}

// out is sized to count first; on a timeout the call returns false with only the leading bytes
// filled.
bool H8sBootSim::Bytes(std::size_t count, std::vector<uint8_t>& out, int timeoutMs) {
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!Byte(out[i], timeoutMs)) return false;
  }
  return true;
}

// Big-endian, and it reads nothing once ok is false, so several calls can share one ok and be
// checked once. The bytes 0x01 0x02 give 258.
uint32_t H8sBootSim::Number(int bytes, bool& ok) {
  uint32_t value = 0;
  for (int i = 0; i < bytes && ok; ++i) {
    uint8_t b = 0;
    ok = Byte(b);
    value = (value << 8) | b;
  }
  return value;
}

// Ten bits a byte: one byte at 9600 baud waits 10 * 1000000 / 9600 = 1041 microseconds. A baud of
// 0 skips the wait.
void H8sBootSim::WireTime(std::size_t bytes) {
  if (!config_.lineTiming) return;
  uint32_t baud = pty_.ProgramBaud();
  if (baud != 0) std::this_thread::sleep_for(std::chrono::microseconds(bytes * 10ULL * 1000000ULL / baud));
}

void H8sBootSim::Send(const std::vector<uint8_t>& bytes) {
  WireTime(bytes.size());
  pty_.WriteAll(bytes.data(), bytes.size());
  std::lock_guard lock(mutex_);
  bytesOut_ += bytes.size();
}

void H8sBootSim::Event(const std::string& text) {
  std::lock_guard lock(mutex_);
  events_.push_back(text);
}

// Only changes are kept: three syncs in a row at 9600 leave one entry.
void H8sBootSim::NoteSpeed() {
  uint32_t baud = pty_.ProgramBaud();
  std::lock_guard lock(mutex_);
  if (speeds_.empty() || speeds_.back() != baud) speeds_.push_back(baud);
}

// The first non-empty expected kernel equal to code, or -1.
int H8sBootSim::KernelIndex(const std::vector<uint8_t>& code) const {
  for (std::size_t i = 0; i < config_.kernels.size(); ++i) {
    const std::string& k = config_.kernels[i];
    if (!k.empty() && k.size() == code.size() && std::memcmp(k.data(), code.data(), k.size()) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Out-of-range indexes and empty expected kernels are not checked.
void H8sBootSim::CheckKernel(int index, const std::vector<uint8_t>& code) {
  if (static_cast<std::size_t>(index) >= config_.kernels.size() || config_.kernels[index].empty()) return;
  const std::string& expected = config_.kernels[index];
  if (expected.size() != code.size() || std::memcmp(expected.data(), code.data(), code.size()) != 0) {
    std::lock_guard lock(mutex_);
    kernelMismatch_ = true;
  }
}

void H8sBootSim::Loop() {
  while (!Stopping()) {
    if (BootHandshake()) CommandLoop();
  }
}

bool H8sBootSim::BootHandshake() {
  uint8_t byte = 0;
  // Synchronisation: 0x00 answered with 0x00 until 0x55 arrives.
  bool answered = pendingSync_;
  // Set when CommandLoop already answered a 0x00 at 9600, so a 0x55 is taken without another 0x00.
  pendingSync_ = false;
  for (;;) {
    // Short waits let Stopping be seen within 50 ms.
    if (!Byte(byte, 50)) {
      if (Stopping()) return false;
      continue;
    }
    if (config_.silent) continue;
    if (byte == 0x00) {
      // The speed is noted even when it is not 9600, but such a byte is neither counted nor
      // answered.
      NoteSpeed();
      if (pty_.ProgramBaud() != 9600) continue;  // garbled at another speed
      {
        std::lock_guard lock(mutex_);
        ++syncs_;
      }
      Send({0x00});
      answered = true;
    } else if (byte == 0x55 && answered) {
      Send({0xAA});
      break;
    }
  }
  rate_ = 9600;

  // Micro kernel, every byte echoed.
  std::vector<uint8_t> code;
  uint8_t high = 0, low = 0;
  if (!Byte(high)) return false;
  Send({high});
  if (!Byte(low)) return false;
  Send({low});
  // For example, 0x01 then 0x00 make 256 kernel bytes, each echoed as it arrives.
  const std::size_t size = static_cast<std::size_t>(high << 8 | low);
  for (std::size_t i = 0; i < size; ++i) {
    if (!Byte(byte)) return false;
    Send({byte});
    code.push_back(byte);
  }
  CheckKernel(5, code);
  Event(Format("micro %zu", size));
  Send({0xAA});

  // Clock figure and the new rate.
  uint8_t a = 0, b = 0;
  // Anything but the request 0x44 0x04 ends the handshake; Loop then waits for a new sync.
  if (!Byte(a) || !Byte(b) || a != 0x44 || b != 0x04) return false;
  if (config_.silentFigure) return false;
  Send({config_.clockFigure});
  uint8_t divisor = 0;
  if (!Byte(divisor)) return false;
  {
    std::lock_guard lock(mutex_);
    divisors_.push_back(divisor);
  }
  // The figure is rounded up to a multiple of 4, so 59 gives 60. A divisor of 9 then gives 60 *
  // 9600 / 10 = 57600 baud.
  const uint32_t clock = (config_.clockFigure + 3u) & ~3u;
  rate_ = clock * 9600 / (divisor + 1u);
  std::vector<uint8_t> probe;
  if (!Bytes(4, probe, kRateSwitchWaitMs)) return false;
  NoteSpeed();
  // The program must have set its port to exactly rate_ and sent 1 2 3 4. Otherwise it gets four
  // 0xEE and the handshake starts over.
  if (pty_.ProgramBaud() == rate_ && probe == std::vector<uint8_t>{1, 2, 3, 4}) {
    Send({1, 2, 3, 4});
  } else {
    Send({0xEE, 0xEE, 0xEE, 0xEE});
    return false;
  }

  // Main kernel.
  bool ok = true;
  // The main kernel's size is two big-endian bytes; neither the size nor the kernel is echoed.
  const uint32_t mainSize = Number(2, ok);
  if (!ok || !Bytes(mainSize, code)) return false;
  CheckKernel(1, code);
  Event(Format("main %u", mainSize));
  return true;
}

void H8sBootSim::CommandLoop() {
  // Any processorType but 1 uses the first row of the tables.
  const int type = config_.processorType == 1 ? 1 : 0;
  while (!Stopping()) {
    uint8_t command = 0;
    if (!Byte(command, 50)) {
      // The run-on text goes once, during an idle wait, after a module was acknowledged and only
      // while the program's port is at runOnRate.
      if (moduleDone_ && !runOnSent_ && config_.runOnRate != 0 && pty_.ProgramBaud() == config_.runOnRate) {
        runOnSent_ = true;
        NoteSpeed();
        Send(std::vector<uint8_t>(config_.runOnText.begin(), config_.runOnText.end()));
      }
      continue;
    }
    bool ok = true;
    switch (command) {
      case 0x00:  // the program starts over
        NoteSpeed();
        // At 9600 this answers the first sync byte and hands over to BootHandshake through
        // pendingSync_; at any other rate the byte is ignored.
        if (pty_.ProgramBaud() == 9600) {
          Send({0x00});
          pendingSync_ = true;
          return;
        }
        break;
      case 0x09: {
        Send(std::vector<uint8_t>(kDeviceId[type], kDeviceId[type] + 7));
        uint8_t code = 0;
        if (!Byte(code)) return;
        Event(Format("type %u", code));
        break;
      }
      case 0x0A:
        Send({kCheckAnswer[type], kTypeCode[type]});
        break;
      case 0x48:
      case 0x28: {
        const uint32_t size = Number(2, ok);
        const uint32_t address = Number(2, ok);
        std::vector<uint8_t> code;
        if (!ok || !Bytes(size, code)) return;
        // A kernel matching no expected one is recorded as a mismatch and logged as unknown. Only
        // 0x48 loads set lastWriteKernel_, which decides paging in ReceiveModule.
        int index = KernelIndex(code);
        if (index < 0) {
          std::lock_guard lock(mutex_);
          kernelMismatch_ = true;
        }
        if (command == 0x48) lastWriteKernel_ = index;
        Event(Format("load %s@%u", index >= 0 ? kKernelNames[index] : "unknown", address));
        break;
      }
      case 0x38: {
        uint8_t count = 0;
        if (!Byte(count)) return;
        std::string text = "call";
        // Reads count / 2 two-byte arguments, then the two-byte further and block-length values.
        for (int i = 0; i < count / 2; ++i) text += Format(" %u", Number(2, ok));
        const uint32_t further = Number(2, ok);
        blockLength_ = Number(2, ok);
        // A short read or a zero block length leaves the command loop for a new handshake.
        if (!ok || blockLength_ == 0) return;
        Event(text + Format(" further=%u block=%u", further, blockLength_));
        break;
      }
      case 0x62: {
        const uint32_t length = Number(3, ok);
        const uint32_t address = Number(3, ok);
        if (!ok) return;
        Event(Format("module %u length %u", address, length));
        ReceiveModule(length, address);
        break;
      }
      case 0x64: {
        const uint32_t length = Number(3, ok);
        const uint32_t address = Number(3, ok);
        if (!ok) return;
        Event(Format("verify %u length %u", address, length));
        SendReadBack(length, address);
        break;
      }
      default:
        break;  // acknowledgements and stray bytes
    }
  }
}

// Each block gets an answer, and the program must then send 0x01 before the next one; an answer of
// 0x10 asks for the same block again.
void H8sBootSim::ReceiveModule(uint32_t length, uint32_t address) {
  // Only the serial-flash kernels write in pages that a first block must
  // not cross.
  const bool paged = lastWriteKernel_ == 3 || lastWriteKernel_ == 4;
  uint32_t received = 0;
  std::vector<uint8_t> block, previous;
  bool retryAsked = false;
  while (received < length) {
    uint32_t size = std::min(blockLength_, length - received);
    // For example, address 0x100 with 1024-byte blocks gives a first block of 1024 - 256 = 768
    // bytes, after which the blocks are aligned.
    if (paged && received == 0 && address % blockLength_ != 0) size = std::min(size, blockLength_ - address % blockLength_);
    if (!Bytes(size, block)) return;
    uint8_t answer = 0x00;
    {
      std::lock_guard lock(mutex_);
      if (retryAsked && block == previous) ++blocksResent_;
      // Keyed by the block count over the whole run and erased when used, so each configured
      // answer is given once.
      auto fault = config_.blockAnswers.find(blocksReceived_);
      if (fault != config_.blockAnswers.end()) {
        answer = fault->second;
        config_.blockAnswers.erase(fault);
      }
      ++blocksReceived_;
      // Only an accepted block reaches flash_, and bytes past kFlashSize are dropped.
      if (answer == 0x00) {
        for (uint32_t i = 0; i < size && address + received + i < kFlashSize; ++i) flash_[address + received + i] = block[i];
      }
    }
    Send({answer});
    // These answers end the module without the final 0x22.
    if (answer != 0x00 && answer != 0x10) return;  // the program gives up or starts over
    uint8_t next = 0;
    if (!Byte(next) || next != 0x01) return;
    retryAsked = answer == 0x10;
    previous = block;
    // After a 0x10, received stays put, so the resent block must cover the same bytes; a resend
    // equal to the block before is counted above.
    if (answer == 0x00) received += size;
  }
  Send({0x22});
  // Enables the run-on text in CommandLoop.
  moduleDone_ = true;
}

// Sends 32-byte chunks, and each must be answered with 0x00; a length of 70 gives chunks of 32, 32
// and 6. Addresses past the flash read as 0xFF.
void H8sBootSim::SendReadBack(uint32_t length, uint32_t address) {
  for (uint32_t done = 0; done < length; done += 32) {
    std::vector<uint8_t> chunk;
    for (uint32_t i = 0; i < 32 && done + i < length; ++i) {
      const uint32_t a = address + done + i;
      uint8_t value = a < kFlashSize ? flash_[a] : 0xFF;
      if (static_cast<long>(a) == config_.corruptReadAddress) value ^= 0x5A;
      chunk.push_back(value);
    }
    Send(chunk);
    uint8_t reply = 0;
    if (!Byte(reply) || reply != 0x00) return;
  }
}

}  // namespace testsupport
