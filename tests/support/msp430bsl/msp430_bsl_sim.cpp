/*
 * Runs the simulated loader on the target's thread. Loop() reads the program's bytes at the line's
 * pace, answers a synchronisation byte and then collects one frame. HandleFrame() checks that
 * frame, applies it to memory_ and answers through Send(). Everything the tests read sits behind
 * mutex_, which both the thread and the accessors take only briefly. Send() locks mutex_ itself,
 * so it is never called while the lock is held.
 */
#include "tests/support/msp430bsl/msp430_bsl_sim.h"

#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr uint8_t kSync = 0x80;
constexpr uint8_t kFrameHeader = 0x80;
// Each frame byte must arrive within this many milliseconds of its read starting, or the whole
// frame is dropped.
constexpr int kByteTimeoutMs = 400;
constexpr uint32_t kFlashStart = 0x1000;
constexpr uint32_t kVectorArea = 0xFFE0;
constexpr uint32_t kInfoArea = 0x0FF0;
// Largest block a transmit command may ask for; a longer request gets NAK.
constexpr std::size_t kMaxTransmit = 250;

// The loader's clock register values for 9600, 19200 and 38400 baud.
struct BaudRow {
  uint8_t family;
  uint16_t words[3];
};
// A speed change is acknowledged only when the row for the configured family holds the frame's
// address field at the index given by its length field.
constexpr BaudRow kBaudRows[] = {
    {0xF1, {0x8580, 0x86E0, 0x87E0}},
    {0x12, {0x8580, 0x86E0, 0x87E0}},
    {0xF2, {0x8880, 0x8B80, 0x8C80}},
    {0xF4, {0x9800, 0xB000, 0xC800}},
};
// Indexed like BaudRow::words: length field 0, 1 or 2.
constexpr uint32_t kRates[3] = {9600, 19200, 38400};

// Even bytes XORed into the low checksum byte, odd ones into the high one,
// both inverted.
void AppendChecksum(std::vector<uint8_t>& frame) {
  // For the bytes 80 10 04 04, the even bytes give 0x80^0x04 = 0x84 and the odd ones 0x10^0x04 =
  // 0x14, so 0x7B and 0xEB are appended.
  uint8_t low = 0, high = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) (i % 2 == 0 ? low : high) ^= frame[i];
  frame.push_back(static_cast<uint8_t>(~low));
  frame.push_back(static_cast<uint8_t>(~high));
}

}  // namespace

Msp430BslSim::Msp430BslSim(PtyPair& pty, const Config& config)
    : PtyTarget(pty), config_(config), memory_(kMemorySize, 0xFF) {
  // Below kFlashStart everything reads 0 apart from the information bytes set next, and
  // programming or mass erase never change it; flash starts erased at 0xFF.
  for (uint32_t a = 0; a < kFlashStart; ++a) memory_[a] = 0;
  memory_[kInfoArea + 0] = config_.family;
  memory_[kInfoArea + 1] = config_.device2;
  memory_[kInfoArea + 10] = static_cast<uint8_t>(config_.version >> 8);
  memory_[kInfoArea + 11] = static_cast<uint8_t>(config_.version);
  // Started last, so the thread's first Loop() already sees memory_ and the configuration in
  // place.
  Start();
}

// Joins the thread here, before memory_, mutex_ and the other members it uses are destroyed.
Msp430BslSim::~Msp430BslSim() { Stop(); }

std::vector<uint8_t> Msp430BslSim::Read(uint32_t address, std::size_t size) {
  std::lock_guard lock(mutex_);
  std::vector<uint8_t> out;
  // Stops at the top of the 20-bit space, so a read near the end returns fewer than size bytes.
  for (std::size_t i = 0; i < size && address + i < kMemorySize; ++i) out.push_back(memory_[address + i]);
  return out;
}

void Msp430BslSim::Write(uint32_t address, const std::vector<uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  // Sets bytes directly, below kFlashStart too; bytes past the end are dropped.
  for (std::size_t i = 0; i < bytes.size() && address + i < kMemorySize; ++i) memory_[address + i] = bytes[i];
}

std::vector<Msp430BslSim::Record> Msp430BslSim::Commands() {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<uint32_t> Msp430BslSim::SpeedsSeen() {
  std::lock_guard lock(mutex_);
  return speeds_;
}

uint32_t Msp430BslSim::LoaderBaud() {
  std::lock_guard lock(mutex_);
  return loaderBaud_;
}

int Msp430BslSim::MassErases() {
  std::lock_guard lock(mutex_);
  return massErases_;
}

int Msp430BslSim::Syncs() {
  std::lock_guard lock(mutex_);
  return syncs_;
}

uint64_t Msp430BslSim::BytesOut() {
  std::lock_guard lock(mutex_);
  return bytesOut_;
}

bool Msp430BslSim::ReadPaced(uint8_t& byte, int timeoutMs) {
  if (!ReadByte(byte, timeoutMs)) return false;
  Pace();
  return true;
}

void Msp430BslSim::WireTime(std::size_t bytes) {
  // Without line timing, or while the program's end reports speed 0, answers go out at once.
  if (!config_.lineTiming) return;
  uint32_t baud = pty_.ProgramBaud();
  if (baud == 0) return;
  // Eleven bits per byte: 3 bytes at 9600 baud take 33000000 / 9600 = 3437 microseconds.
  std::this_thread::sleep_for(std::chrono::microseconds(bytes * 11ULL * 1000000ULL / baud));
}

// A received byte is only complete once its bits have crossed the line:
// reading is paced so the sender's output queue drains at the line rate.
void Msp430BslSim::Pace() {
  if (!config_.lineTiming) return;
  uint32_t baud = pty_.ProgramBaud();
  if (baud == 0) return;
  const auto byteTime = std::chrono::nanoseconds(11ULL * 1000000000ULL / baud);
  // While bytes keep coming the schedule stays absolute, so a late wake-up
  // of this thread is made up on the next byte; after a pause in the
  // sender's output the line starts afresh.
  auto now = std::chrono::steady_clock::now();
  // More than two byte times late counts as a pause: at 9600 baud one byte time is about 1.146 ms,
  // so a gap over about 2.3 ms restarts the schedule from now.
  if (now > lineFree_ + 2 * byteTime) lineFree_ = now;
  lineFree_ += byteTime;
  std::this_thread::sleep_until(lineFree_);
}

void Msp430BslSim::Send(const std::vector<uint8_t>& bytes) {
  // The answer's own time on the line passes before its bytes are written, so the program cannot
  // get them sooner than the wire would deliver them.
  WireTime(bytes.size());
  // The line is half duplex: the program's next bytes follow the answer.
  lineFree_ = std::chrono::steady_clock::now();
  pty_.WriteAll(bytes.data(), bytes.size());
  std::lock_guard lock(mutex_);
  bytesOut_ += bytes.size();
}

void Msp430BslSim::NoteSpeed() {
  uint32_t baud = pty_.ProgramBaud();
  std::lock_guard lock(mutex_);
  // Only changes are appended: syncs at 9600, 9600, 38400, 9600 give three entries.
  if (speeds_.empty() || speeds_.back() != baud) speeds_.push_back(baud);
}

void Msp430BslSim::Loop() {
  while (!Stopping()) {
    uint8_t byte = 0;
    // The 50 ms time-out keeps the loop checking Stopping() while the line is quiet.
    if (!ReadPaced(byte, 50)) continue;
    // A silent loader still reads and paces every byte. Outside a frame, any byte but the sync
    // byte is ignored.
    if (config_.silent || byte != kSync) continue;
    NoteSpeed();
    // A byte sent at another speed than the loader's arrives garbled; the
    // loader does not recognise it.
    if (pty_.ProgramBaud() != LoaderBaud()) continue;
    {
      std::lock_guard lock(mutex_);
      ++syncs_;
    }
    Send({static_cast<uint8_t>(config_.syncAnswer)});
    // With any other sync answer no frame is read; the loader waits for the next sync.
    if (config_.syncAnswer != kAck) continue;

    // Header, command and both length bytes; the two length bytes must agree for HandleFrame to
    // accept the frame.
    std::vector<uint8_t> frame(4);
    bool complete = true;
    for (int i = 0; i < 4 && complete; ++i) complete = ReadPaced(frame[i], kByteTimeoutMs);
    if (!complete || frame[0] != kFrameHeader) continue;
    // The body named by the first length byte plus two checksum bytes: a length of 4 means 6 more
    // bytes, 10 in all.
    const std::size_t rest = static_cast<std::size_t>(frame[2]) + 2;
    for (std::size_t i = 0; i < rest && complete; ++i) {
      uint8_t next = 0;
      complete = ReadPaced(next, kByteTimeoutMs);
      frame.push_back(next);
    }
    if (!complete) continue;
    // The frame is still read in full, so the search for the next sync starts after it.
    if (config_.framesUnanswered) continue;
    HandleFrame(frame);
  }
}

void Msp430BslSim::HandleFrame(const std::vector<uint8_t>& frame) {
  const uint8_t command = frame[1];
  const std::size_t count = frame[2];
  std::vector<uint8_t> body(frame.begin(), frame.end() - 2);
  std::vector<uint8_t> check = body;
  AppendChecksum(check);
  // Good only if both length bytes agree, the body holds at least the address and length words,
  // and recomputing the checksum reproduces the last two bytes.
  bool good = frame[2] == frame[3] && count >= 4 && check == frame;
  uint32_t address16 = good ? static_cast<uint32_t>(frame[4] | (frame[5] << 8)) : 0;
  uint32_t length = good ? static_cast<uint32_t>(frame[6] | (frame[7] << 8)) : 0;
  std::vector<uint8_t> data;
  // Data is what follows the address and length words up to the body's end; count 4 leaves it
  // empty.
  if (good) data.assign(frame.begin() + 8, frame.begin() + 4 + static_cast<std::ptrdiff_t>(count));

  // Refusals and unknown commands keep this NAK unless a case below replaces it.
  std::vector<uint8_t> answer{kNak};
  {
    std::unique_lock lock(mutex_);
    // With offset_ 1 and address 0x2000, the command works on 0x12000.
    const uint32_t address = (offset_ << 16) | address16;
    bool refused = !good || command == config_.nakCommand;
    // Only the password and mass erase work while locked. A bad frame or the configured nakCommand
    // is refused whatever the lock.
    bool isProtected = command != 0x10 && command != 0x18;
    if (!refused && isProtected && !unlocked_) refused = true;
    if (!refused) {
      switch (command) {
        case 0x10: {  // password: the 32 bytes of the vector area
          // A wrong password leaves unlocked_ as it was. After a mass erase, the vector area is
          // all 0xFF and so is the matching password.
          bool match = data.size() >= 32;
          for (std::size_t i = 0; match && i < 32; ++i) match = data[i] == memory_[kVectorArea + i];
          if (match) {
            unlocked_ = true;
            answer = {kAck};
          }
          break;
        }
        case 0x12:  // program block: flash bits only clear
          // The data must be exactly length bytes and must fit below kMemorySize; otherwise NAK.
          if (length == data.size() && address + length <= kMemorySize) {
            for (uint32_t i = 0; i < length; ++i) {
              uint32_t a = address + i;
              // Programming ANDs: writing 0x0F over 0xF0 gives 0x00. Addresses below kFlashStart
              // are acknowledged but left untouched.
              if (a >= kFlashStart) memory_[a] &= data[i];
            }
            answer = {kAck};
          }
          break;
        case 0x14:  // transmit block
          if (length <= kMaxTransmit && address + length <= kMemorySize) {
            // The reply is a frame of its own: header, a zero command byte, the length twice, then
            // the data and its checksum.
            std::vector<uint8_t> reply{0x80, 0x00, static_cast<uint8_t>(length), static_cast<uint8_t>(length)};
            for (uint32_t i = 0; i < length; ++i) {
              uint8_t value = memory_[address + i];
              // Only the reply is altered at that address; memory_ keeps the right value.
              if (config_.corruptReadAddress >= 0 && static_cast<long>(address + i) == config_.corruptReadAddress) value ^= 0x5A;
              reply.push_back(value);
            }
            AppendChecksum(reply);
            answer = reply;
          }
          break;
        case 0x18:  // mass erase
          // Any other address or length word gets NAK and erases nothing.
          if (address16 == 0xFF00 && length == 0xA506) {
            // Erases up to the top, the vector area included, but leaves unlocked_ as it was.
            for (uint32_t a = kFlashStart; a < kMemorySize; ++a) memory_[a] = 0xFF;
            ++massErases_;
            answer = {kAck};
          }
          break;
        case 0x1C: {  // erase check
          // A range past the end of memory gets NAK; a length of 0 inside memory gets ACK.
          bool erased = address + length <= kMemorySize;
          for (uint32_t i = 0; erased && i < length; ++i) erased = memory_[address + i] == 0xFF;
          answer = {static_cast<uint8_t>(erased ? kAck : kNak)};
          break;
        }
        case 0x20:  // change baud rate
          for (const BaudRow& row : kBaudRows) {
            // A length above 2 would index past the three words, so it is skipped.
            if (row.family != config_.family || length > 2 || row.words[length] != address16) continue;
            answer = {kAck};
          }
          break;
        case 0x21:  // memory offset
          // The length field, 0 to 15, becomes the top four bits of later 20-bit addresses.
          if (address16 == 0 && length < 0x10) {
            offset_ = length;
            answer = {kAck};
          }
          break;
        default:
          break;
      }
    }
    // Every complete frame is recorded whether refused or not, with the program's port speed at
    // that moment.
    records_.push_back({command, address, length, pty_.ProgramBaud(), answer[0]});
    if (command == 0x20 && answer[0] == kAck) {
      // Send() locks mutex_ itself, so the lock is released before the ACK goes out; the loader's
      // speed changes only after it.
      lock.unlock();
      Send(answer);
      std::lock_guard relock(mutex_);
      // The ACK guarantees length is at most 2: a length of 1 selects 19200.
      loaderBaud_ = kRates[length];
      return;
    }
  }
  // By now the block above has released the lock.
  Send(answer);
}

}  // namespace testsupport
