/*
 * Talks to the processor's ROM loader over a serial port. Open sets the line to 9600 baud, 8 data
 * bits, even parity and one stop bit, and Reset toggles the modem lines. Command builds one frame,
 * runs Sync until a lone sync byte is acknowledged, appends the checksum and hands the frame to
 * SendFrame. SendFrame writes byte by byte and reads the one-byte answer kind; for a data answer,
 * ReadDataFrame fetches and checks the rest. TraceWrite and TraceRead can log every write and read
 * to the trace file, and Wait multiplies every wait by the timeout scale.
 */
#include "tools/radflash/bsl_link.h"

#include "platform/clock.h"
#include "platform/serial_line.h"

namespace radflash {
namespace {

constexpr uint8_t kSyncByte = 0x80;
constexpr uint8_t kAckKind = 0x90;
constexpr uint8_t kDataKind = 0x80;
constexpr uint8_t kNakKind = 0xA0;
constexpr uint8_t kKind70 = 0x70;
constexpr uint32_t kSyncWaitMs = 100;
constexpr int kSyncTries = 3;

void Pause(uint32_t ms) { platform::GetClock().Sleep(ms); }

}  // namespace

// Pairs bytes little-endian into words, XORs the words and inverts the result; an odd trailing
// byte is XORed into the low half. Example: 80 10 04 04 gives 0x1080 ^ 0x0404 = 0x1484, returned
// as 0xEB7B.
uint16_t BslChecksum(const uint8_t* bytes, std::size_t length) {
  uint16_t sum = 0;
  for (std::size_t i = 0; i + 1 < length; i += 2) sum ^= static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
  if (length % 2 != 0) sum ^= bytes[length - 1];
  return static_cast<uint16_t>(~sum);
}

int BslLink::Open(const std::string& devicePath) {
  // An empty path is refused before the port is touched.
  if (devicePath.empty() || port_.Open(devicePath) != platform::kSerialOk) return kBslOpenFailed;
  platform::LineSettings settings;
  settings.baud = 9600;
  settings.dataBits = 8;
  settings.parity = 'E';
  settings.stopBits = 1;
  // A pseudo-terminal (a simulated loader) has no parity; the rest holds.
  int rc = platform::ConfigureLine(port_, settings);
  // kSerialUnsupported is accepted so that a line that cannot take these settings still opens; any
  // other failure closes the port again.
  if (rc != platform::kSerialOk && rc != platform::kSerialUnsupported) {
    port_.Close();
    return kBslSetupFailed;
  }
  // The modem lines drive the processor's reset and test pins; a port
  // without them (a cable wired for a loader already running) still works.
  port_.SetDtr(true);
  port_.SetRts(false);
  port_.FlushInput();
  port_.FlushOutput();
  txSequence_ = rxSequence_ = 0;
  return kBslOk;
}

int BslLink::Close() {
  if (!port_.IsOpen()) return kBslCloseFailed;
  // Lets pending output leave, waiting at most the scaled reply timeout, before the buffers are
  // dropped and the port is closed.
  port_.Drain(Wait(kReplyTimeoutMs));
  port_.FlushInput();
  port_.FlushOutput();
  port_.Close();
  return kBslOk;
}

int BslLink::SetBaud(uint32_t baud) {
  // On failure the port is closed, so later commands on this link fail until it is opened again.
  if (port_.SetBaud(baud) != platform::kSerialOk) {
    port_.Close();
    return kBslSetupFailed;
  }
  return kBslOk;
}

void BslLink::Reset(bool enterLoader) {
  port_.SetRts(false);
  // With RTS low, DTR goes through two high-low pulses of 10 ms each, then RTS rises and DTR is
  // raised last; the order and spacing of these edges form the entry sequence.
  if (enterLoader) {
    port_.SetDtr(true);
    Pause(10);
    port_.SetDtr(false);
    Pause(10);
    port_.SetDtr(true);
    Pause(10);
    port_.SetDtr(false);
    Pause(10);
    port_.SetRts(true);
    Pause(10);
    port_.SetDtr(true);
  } else {
    Pause(50);
    port_.SetRts(true);
  }
  // After 250 ms for the processor to start, whatever the reset put on the line is dropped, so the
  // next read sees only the loader's answer.
  Pause(250);
  PurgeInput();
}

void BslLink::PurgeInput() { port_.FlushInput(); }

int BslLink::ReadBytes(uint8_t* out, std::size_t count, uint32_t timeoutMs) {
  int got = port_.ReadExact(out, count, timeoutMs);
  TraceRead(out, count, got);
  return got;
}

void BslLink::TraceWrite(const uint8_t* bytes, std::size_t asked, int written, bool secret) {
  if (trace_ == nullptr) return;
  // A failed or empty write is logged as "w*"; otherwise each byte is a hex pair after "w", and a
  // short write adds the asked and written counts.
  if (written <= 0) {
    std::fputs("w* ", trace_);
    return;
  }
  std::fputc('w', trace_);
  for (int i = 0; i < written; ++i) {
    // The password never reaches the trace file.
    if (secret)
      std::fputs("XX ", trace_);
    else
      std::fprintf(trace_, "%02X ", bytes[i]);
  }
  if (static_cast<std::size_t>(written) < asked) std::fprintf(trace_, "but %lu>%lu! ", static_cast<unsigned long>(asked), static_cast<unsigned long>(written));
}

void BslLink::TraceRead(const uint8_t* bytes, std::size_t asked, int got) {
  if (trace_ == nullptr) return;
  if (got <= 0) {
    std::fputs("r* ", trace_);
    return;
  }
  std::fputc('r', trace_);
  for (int i = 0; i < got; ++i) std::fprintf(trace_, "%02X ", bytes[i]);
  if (static_cast<std::size_t>(got) < asked) std::fprintf(trace_, "[%lu>%lu]", static_cast<unsigned long>(asked), static_cast<unsigned long>(got));
}

int BslLink::Sync() {
  // Up to kSyncTries rounds, each dropping stale input, sending the sync byte and waiting
  // kSyncWaitMs (scaled) for one byte. Only kAckKind ends the loop; a timeout or any other byte
  // uses up one try, and three failures give kBslNoSync.
  for (int attempt = 0; attempt < kSyncTries; ++attempt) {
    PurgeInput();
    const uint8_t sync = kSyncByte;
    int written = port_.Write(&sync, 1);
    TraceWrite(&sync, 1, written, false);
    uint8_t answer = 0;
    int got = port_.Read(&answer, 1, Wait(kSyncWaitMs));
    if (got <= 0) {
      TraceRead(&answer, 1, 0);
      continue;
    }
    TraceRead(&answer, 1, got);
    if (answer == kAckKind) return kBslOk;
    int waiting = port_.BytesAvailable();
    // The count is the wrong byte plus those still waiting; if BytesAvailable fails (negative), 1
    // is printed.
    std::printf("Wrong Char %02X (%u)\r\n", answer, static_cast<unsigned>(waiting < 0 ? 1 : waiting + 1));
    std::fflush(stdout);
  }
  return kBslNoSync;
}

int BslLink::Command(uint8_t command, uint32_t address, uint32_t length, const uint8_t* data, std::vector<uint8_t>* reply) {
  std::vector<uint8_t> payload;
  // Program data must start at an even address and have an even length. An odd address gets a
  // leading 0xFF and moves down one, and an odd total gets a trailing 0xFF. Example: 3 bytes at
  // 0x1001 become FF b0 b1 b2 at 0x1000 with length 4.
  if (command == kBslProgramBlock) {
    if (address & 1) {
      payload.push_back(0xFF);
      address -= 1;
    }
    payload.insert(payload.end(), data, data + length);
    if (payload.size() & 1) payload.push_back(0xFF);
    length = static_cast<uint32_t>(payload.size());
  } else if (command == kBslPassword) {
    payload.assign(data, data + length);
  } else if (command == kBslReadBlock) {
    if (address & 1) {
      address -= 1;
      length += 1;
    }
    if (length & 1) length += 1;
  }

  std::vector<uint8_t> frame;
  frame.reserve(8 + payload.size() + 4);
  frame.push_back(static_cast<uint8_t>(0x80 | txSequence_));
  frame.push_back(command);
  // The count covers the four address and length bytes plus the payload, rounded up to even, and
  // is sent twice; it fits its byte only for payloads up to 250 bytes. Example: 32 password bytes
  // give 36, a 40-byte frame before the checksum.
  std::size_t parameterCount = 4 + payload.size();
  if (parameterCount & 1) ++parameterCount;
  frame.push_back(static_cast<uint8_t>(parameterCount));
  frame.push_back(static_cast<uint8_t>(parameterCount));
  frame.push_back(static_cast<uint8_t>(address));
  frame.push_back(static_cast<uint8_t>(address >> 8));
  frame.push_back(static_cast<uint8_t>(length));
  frame.push_back(static_cast<uint8_t>(length >> 8));
  frame.insert(frame.end(), payload.begin(), payload.end());
  while (frame.size() < 4 + parameterCount) frame.push_back(0xFF);

  // Sync runs after the frame is built but before any of it is sent; a sync failure returns its
  // code and the command is never sent.
  int rc = Sync();
  if (rc != kBslOk) return rc;

  uint16_t checksum = BslChecksum(frame.data(), frame.size());
  if (loaderWarning_) {
    // With the warning on, an address is derived from the checksum: checksum 0x0100 gives (0x0211
    // - 0x0100) & 0xFFFE = 0x0110, which is below 0xA00, so the warning names 110 and 111.
    uint16_t touched = static_cast<uint16_t>((0x211 - checksum) & 0xFFFE);
    if (touched < 0xA00) {
      std::printf("WARNING: This command might change data at address %x or %x!\n", touched, touched + 1);
      std::fflush(stdout);
    }
  }
  frame.push_back(static_cast<uint8_t>(checksum));
  frame.push_back(static_cast<uint8_t>(checksum >> 8));
  return SendFrame(frame, command == kBslPassword, reply);
}

int BslLink::SendFrame(const std::vector<uint8_t>& frame, bool secret, std::vector<uint8_t>* reply) {
  // Leftover bytes are dropped, so a byte that arrives during the write below belongs to this
  // frame's answer.
  PurgeInput();
  // Byte by byte, so that a loader answering early (it refuses the frame)
  // stops the rest of the write.
  for (std::size_t i = 0; i < frame.size(); ++i) {
    int written = port_.Write(&frame[i], 1);
    // For a secret frame only the first four bytes (header, command and the doubled count) are
    // logged in clear; everything after them is masked.
    TraceWrite(&frame[i], 1, written, secret && i >= 4);
    if (written != 1) return kBslBadReply;
    if (port_.BytesAvailable() > 0) break;
  }

  uint8_t header = 0;
  // The first answer byte may take longest, so its wait is kHeaderFactor times the reply timeout:
  // 1200 ms at scale 1.
  if (ReadBytes(&header, 1, Wait(kReplyTimeoutMs * kHeaderFactor)) != 1) return kBslNoReply;
  // The plain loader framing carries no sequence numbers.
  header &= 0xF0;
  txSequence_ = rxSequence_ = 0;
  // Only the high nibble decides the outcome, so 0x91 is an acknowledge just like 0x90; any kind
  // not listed gives kBslBadReply.
  switch (header) {
    case kAckKind:
      return kBslOk;
    case kDataKind:
      return ReadDataFrame(header, reply);
    case kNakKind:
      return kBslNak;
    case kKind70:
      return kBslReply70;
    default:
      return kBslBadReply;
  }
}

int BslLink::ReadDataFrame(uint8_t header, std::vector<uint8_t>* reply) {
  uint8_t head[3] = {};
  if (ReadBytes(head, 3, Wait(kReplyTimeoutMs)) != 3) return kBslBadReply;
  // After the kind byte, a data answer must carry a zero byte and then the data length twice;
  // anything else is rejected before the data is read.
  if (head[0] != 0 || head[1] != head[2]) return kBslBadReply;
  const std::size_t count = head[1];
  // The whole frame is rebuilt in one buffer because the checksum covers the four header bytes as
  // well as the data. Example: count 14 reads 16 more bytes, checksums bytes 0 to 17 and compares
  // the result with bytes 18 and 19, low byte first.
  std::vector<uint8_t> frame(4 + count + 2);
  frame[0] = header;
  frame[1] = head[0];
  frame[2] = head[1];
  frame[3] = head[2];
  if (ReadBytes(frame.data() + 4, count + 2, Wait(kReplyTimeoutMs)) != static_cast<int>(count + 2)) return kBslBadReply;
  uint16_t expected = BslChecksum(frame.data(), 4 + count);
  uint16_t received = static_cast<uint16_t>(frame[4 + count] | (frame[5 + count] << 8));
  if (expected != received) return kBslBadReply;
  // reply is changed only on success; with a null reply the frame is still checked.
  if (reply != nullptr) reply->assign(frame.begin() + 4, frame.begin() + 4 + static_cast<std::ptrdiff_t>(count));
  return kBslOk;
}

}  // namespace radflash
