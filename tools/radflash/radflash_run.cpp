/*
 * Drives one flashing session. RadflashMain parses the options, builds the loader password from
 * the image and the environment, may open a debug trace, and hands everything to a Run.
 * Run::Execute opens and resets the link. Passes performs the erase, unlock, identification, speed
 * change, block programming and InfoA restore, and Finish reports, may restart the device and
 * closes the link. Run keeps its own copy of the action bits, which Passes changes as it goes, and
 * records whether a password step was in progress so a refusal can be reported as a wrong
 * password.
 */
#include "tools/radflash/radflash_run.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/console_input.h"
#include "platform/hex_digit.h"
#include "platform/paths.h"
#include "platform/port_table.h"
#include "platform/timeout_scale.h"
#include "tools/radflash/bsl_link.h"
#include "tools/radflash/radflash_options.h"

namespace radflash {
namespace {

constexpr const char* kLoaderTitle = "VXL Boot Loader Ostrana Labs";
constexpr const char* kLoaderVersion = "Version 2.07";
constexpr uint32_t kPasswordAddress = 0xFFE0;
constexpr uint32_t kInfoAAddress = 0x10C0;
constexpr uint32_t kInfoASize = 64;
constexpr uint32_t kLoaderInfoAddress = 0x0FF0;
constexpr uint32_t kLoaderInfoSize = 14;
constexpr std::size_t kWalkStep = 16;
// This is 208 bytes. Blocks grow in 16-byte steps and are sent once they pass this limit, so a
// full block carries 224 bytes.
constexpr std::size_t kBlockLimit = BslLink::kMaxFrameData - 32;
constexpr int kMassEraseCycles = 1;
constexpr uint32_t kRates[3] = {9600, 19200, 38400};

// One row per device family byte; words[i] is sent as the address field of the change-baud command
// for kRates[i].
struct SpeedRow {
  uint8_t family;
  uint16_t words[3];
};
constexpr SpeedRow kSpeedTable[] = {
    {0xF1, {0x8580, 0x86E0, 0x87E0}},
    {0x12, {0x8580, 0x86E0, 0x87E0}},
    {0xF2, {0x8880, 0x8B80, 0x8C80}},
    {0xF4, {0x9800, 0xB000, 0xC800}},
};

void Print(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

class Run {
public:
  Run(const RadflashOptions& options, const FirmwareImage& image, const LoaderPassword& password, std::FILE* debug)
      : options_(options), actions_(options.actions), image_(image), password_(password), debug_(debug) {
    link_.SetTrace(debug);
    link_.SetTimeoutScale(platform::TimeoutScaleSetting());
  }

  int Execute();

private:
  int Passes();
  int Finish(int result, bool passwordStep);
  int SendPassword() { return link_.Command(kBslPassword, kPasswordAddress, password_.size(), password_.data(), nullptr); }
  int MemoryOffset(uint32_t high) {
    int rc = link_.Command(kBslMemoryOffset, 0, high, nullptr, nullptr);
    return rc;
  }
  void ReadLoaderInfo();
  void ChangeSpeed();
  int ProgramImage();
  int Block(uint32_t address, const std::vector<uint8_t>& data, unsigned flags);
  int ReadBlock(uint32_t address, std::size_t size, std::vector<uint8_t>& out);
  bool Extended() const { return (actions_ & kActExtendedAddress) != 0; }

  RadflashOptions options_;
  unsigned actions_;
  const FirmwareImage& image_;
  LoaderPassword password_;
  std::FILE* debug_;
  BslLink link_;
  // Set by ReadLoaderInfo; ChangeSpeed does nothing until a reading has succeeded.
  bool haveInfo_ = false;
  uint8_t family_ = 0;
  uint16_t loaderVersion_ = 0;
  std::vector<uint8_t> infoA_;
  // True only while a password, or the memory offset that follows it, is in flight; Finish uses it
  // to tell a refused password from other NAKs.
  bool passwordStep_ = false;
};

int Run::Execute() {
  std::printf("Establishing comms on %s...\r\n", options_.portName.c_str());
  std::fflush(stdout);
  if (link_.Open(platform::ResolvePortName(options_.portName)) != kBslOk) {
    Print("ERROR: Opening COM-Port failed!\n");
    if (actions_ & kActWaitKey) platform::ReadKey(-1);
    return 1;
  }
  // With kActLoaderRunning the loader is taken to be active already, so no reset is done here.
  if (!(actions_ & kActLoaderRunning)) link_.Reset((actions_ & kActTestLineEntry) != 0);
  int result = Passes();
  return Finish(result, passwordStep_);
}

int Run::Passes() {
  // Normally runs once. When kActLoaderRunning was given, the first pass skips the password, then
  // clears that flag and repeats everything with the password, so there are at most two passes.
  for (;;) {
    int rc;
    // InfoA is read back before the mass erase wipes it, which needs the password first; without
    // an erase there is nothing to keep, so the flag is dropped.
    if ((actions_ & kActKeepInfoA) && (actions_ & kActMassErase)) {
      Print("Read InfoA Segment...\n");
      passwordStep_ = true;
      if ((rc = SendPassword()) != kBslOk) return rc;
      if (Extended() && (rc = MemoryOffset(0)) != kBslOk) return rc;
      passwordStep_ = false;
      std::vector<uint8_t> data;
      if ((rc = link_.Command(kBslReadBlock, kInfoAAddress, kInfoASize, nullptr, &data)) != kBslOk) return rc;
      // A short reply would leave infoA_ incomplete, so it counts as a bad reply.
      if (data.size() < kInfoASize) return kBslBadReply;
      infoA_.assign(data.begin(), data.begin() + kInfoASize);
    } else if (!(actions_ & kActMassErase)) {
      actions_ &= ~static_cast<unsigned>(kActKeepInfoA);
    }

    if (actions_ & kActMassErase) {
      Print("Erase\n");
      for (int cycle = 0; cycle < kMassEraseCycles; ++cycle) {
        if (cycle == 1) Print("Additional mass erase cycles...\n");
        // Mass erase is sent with fixed address and length values; the erase cycles stop at the
        // first error code.
        if ((rc = link_.Command(kBslMassErase, 0xFF00, 0xA506, nullptr, nullptr)) != kBslOk) return rc;
      }
    }

    // The password is sent after any erase; passwordStep_ brackets it and the memory offset for
    // Finish.
    if (!(actions_ & kActLoaderRunning)) {
      passwordStep_ = true;
      if ((rc = SendPassword()) != kBslOk) return rc;
      if (Extended() && (rc = MemoryOffset(0)) != kBslOk) return rc;
      passwordStep_ = false;
    }

    ReadLoaderInfo();
    if (actions_ & kActChangeSpeed) ChangeSpeed();

    if ((rc = ProgramImage()) != kBslOk) return rc;

    if (actions_ & kActKeepInfoA) {
      Print("Restore InfoA Segment...\n");
      if (Extended() && (rc = MemoryOffset(0)) != kBslOk) return rc;
      std::size_t skip = 0;
      while (skip < infoA_.size() && infoA_[skip] == 0xFF) ++skip;
      // Leading 0xFF bytes are skipped because the erased segment already holds them. Example: if
      // the first 8 bytes read were 0xFF, 56 bytes go to 0x10C8; a segment that is all 0xFF writes
      // nothing.
      if (skip < infoA_.size()) {
        std::vector<uint8_t> rest(infoA_.begin() + static_cast<std::ptrdiff_t>(skip), infoA_.end());
        // Written with kActProgram only, so the restored bytes are neither erase-checked nor
        // verified.
        if ((rc = Block(kInfoAAddress + static_cast<uint32_t>(skip), rest, kActProgram)) != kBslOk) return rc;
      }
    }

    if (!(actions_ & kActLoaderRunning)) return kBslOk;
    actions_ &= ~static_cast<unsigned>(kActLoaderRunning);
    Print("No Device reset - BSL called from user program ---------------------\n");
  }
}

void Run::ReadLoaderInfo() {
  std::vector<uint8_t> info;
  if (link_.Command(kBslReadBlock, kLoaderInfoAddress, kLoaderInfoSize, nullptr, &info) != kBslOk || info.size() < kLoaderInfoSize)
    return;  // an earlier reading, if any, still holds
  haveInfo_ = true;
  family_ = info[0];
  // Byte 0 is the family used to pick a speed row, and bytes 10 and 11 form the version, high byte
  // first; a version below 0x0111 turns on the link's checksum warning.
  loaderVersion_ = static_cast<uint16_t>((info[10] << 8) | info[11]);
  link_.SetLoaderWarning(loaderVersion_ < 0x0111);
}

void Run::ChangeSpeed() {
  if (!haveInfo_) return;
  int index = options_.speedIndex;
  // An out-of-range index falls back to 0 (9600) and is written back into options_.
  if (index < 0 || index > 2) index = options_.speedIndex = 0;
  const SpeedRow* row = nullptr;
  for (const SpeedRow& candidate : kSpeedTable) {
    // Every row is scanned, so a later row with the same family would win; an unknown family
    // leaves the speed unchanged.
    if (candidate.family == family_) row = &candidate;
  }
  if (row == nullptr) return;
  const uint32_t rate = kRates[index];
  // Nothing is sent when the host is already at the wanted rate.
  if (rate == link_.Baud()) return;
  // A loader that refuses the new speed keeps talking at the old one.
  if (link_.Command(kBslChangeBaud, row->words[index], static_cast<uint32_t>(index), nullptr, nullptr) != kBslOk) return;
  // The host changes rate only after the loader has accepted the command, then pauses 10 ms before
  // the next frame.
  if (link_.SetBaud(rate) != kBslOk) return;
  platform::GetClock().Sleep(10);
}

int Run::ReadBlock(uint32_t address, std::size_t size, std::vector<uint8_t>& out) {
  std::vector<uint8_t> data;
  // Only the low 16 bits go into the frame; in extended mode Block has already set the high part
  // as a memory offset.
  int rc = link_.Command(kBslReadBlock, address & 0xFFFF, static_cast<uint32_t>(size), nullptr, &data);
  if (rc != kBslOk) return rc;
  // The loader reads from an even address, so an odd start has one byte in
  // front of what was asked for.
  const std::size_t lead = address & 1;
  // Example: 3 bytes at 0x1001 arrive as 4 bytes from 0x1000; lead is 1 and out takes bytes 1 to
  // 3.
  if (data.size() < lead + size) return kBslBadReply;
  out.assign(data.begin() + static_cast<std::ptrdiff_t>(lead), data.begin() + static_cast<std::ptrdiff_t>(lead + size));
  return kBslOk;
}

int Run::Block(uint32_t address, const std::vector<uint8_t>& data, unsigned flags) {
  // In extended mode each access is bracketed by a memory offset set to the high part and then
  // reset to 0. For 0x14400 that is offset 1 and frame address 0x4400. A failed offset command
  // becomes kBslBadReply.
  const uint32_t high = address >> 16;
  int rc;
  auto offset = [&](uint32_t value) -> int { return Extended() ? (MemoryOffset(value) == kBslOk ? kBslOk : kBslBadReply) : kBslOk; };

  // The full erase check reads the area back and requires every byte to be 0xFF; the fast check
  // leaves the test to the loader and turns any failure into kBslEraseCheckFailed.
  if (flags & kActEraseCheck) {
    if ((rc = offset(high)) != kBslOk) return rc;
    std::vector<uint8_t> read;
    if ((rc = ReadBlock(address, data.size(), read)) != kBslOk) return rc;
    if ((rc = offset(0)) != kBslOk) return rc;
    for (std::size_t i = 0; i < read.size(); ++i) {
      if (read[i] != 0xFF) {
        std::printf("Erase Check failed at %x (%x)\n", static_cast<unsigned>(address + i), read[i]);
        std::fflush(stdout);
        return kBslEraseCheckFailed;
      }
    }
  } else if (flags & kActFastEraseCheck) {
    if (link_.Command(kBslEraseCheck, address & 0xFFFF, static_cast<uint32_t>(data.size()), nullptr, nullptr) != kBslOk)
      return kBslEraseCheckFailed;
  }

  if (flags & kActProgram) {
    if ((rc = offset(high)) != kBslOk) return rc;
    if ((rc = link_.Command(kBslProgramBlock, address & 0xFFFF, static_cast<uint32_t>(data.size()), data.data(), nullptr)) != kBslOk)
      return rc;
    if ((rc = offset(0)) != kBslOk) return rc;
  }

  // Reads back the same span and reports the first differing byte with its address, the value read
  // and the value expected.
  if (flags & kActVerify) {
    if ((rc = offset(high)) != kBslOk) return rc;
    std::vector<uint8_t> read;
    if ((rc = ReadBlock(address, data.size(), read)) != kBslOk) return rc;
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (read[i] != data[i]) {
        std::printf("Verification failed at %x (%x, %x)\n", static_cast<unsigned>(address + i), read[i], data[i]);
        std::fflush(stdout);
        return kBslVerifyFailed;
      }
    }
    if ((rc = offset(0)) != kBslOk) return rc;
  }
  return kBslOk;
}

int Run::ProgramImage() {
  Print("Programming firmware file\r\n");
  Print("Program & Verify\r\n");
  // Only the erase-check, program and verify bits reach Block.
  const unsigned flags = actions_ & (kActProgram | kActVerify | kActEraseCheck | kActFastEraseCheck);
  std::vector<uint8_t> block;
  uint32_t blockAddress = 0;
  long total = 0;
  int rc = kBslOk;

  // Sends the collected block and adds its size to the total, printing progress only for blocks
  // larger than kBlockLimit; an empty block does nothing.
  auto flush = [&]() -> int {
    if (block.empty()) return kBslOk;
    int result = Block(blockAddress, block, flags);
    if (result != kBslOk) return result;
    total += static_cast<long>(block.size());
    if (block.size() > kBlockLimit) {
      std::printf("\r%05ld bytes ", total);
      std::fflush(stdout);
      if (debug_ != nullptr) std::fprintf(debug_, "\r\n%05ld bytes ", total);
    }
    block.clear();
    return kBslOk;
  };

  for (const ImageSegment& segment : image_.segments) {
    if (segment.size == 0) continue;
    // Walks each segment in 16-byte chunks and appends them to one block while addresses stay
    // contiguous, even across segments. Example: 40 bytes at 0x4000 give chunks of 16, 16 and 8,
    // joined into one 40-byte block; a gap starts a new block.
    for (std::size_t offset = 0; offset < segment.size; offset += kWalkStep) {
      const std::size_t chunk = std::min(kWalkStep, segment.size - offset);
      const uint32_t address = segment.address + static_cast<uint32_t>(offset);
      if (!block.empty() && blockAddress + block.size() != address) {
        if ((rc = flush()) != kBslOk) return rc;
      }
      if (block.empty()) blockAddress = address;
      block.insert(block.end(), segment.bytes + offset, segment.bytes + offset + chunk);
      // Because the check comes after appending, a block is sent at 224 bytes, the first multiple
      // of 16 above 208.
      if (block.size() > kBlockLimit) {
        if ((rc = flush()) != kBslOk) return rc;
      }
    }
  }
  // The last partial block is sent here.
  if ((rc = flush()) != kBslOk) return rc;
  Print("\r \r");
  std::printf("%i bytes programmed\n", static_cast<int>(total));
  std::fflush(stdout);
  return kBslOk;
}

int Run::Finish(int result, bool passwordStep) {
  if (result == kBslOk) {
    // On success in extended mode the memory offset goes back to 0 before any restart, and a
    // failure there becomes the result.
    if (Extended()) result = MemoryOffset(0);
    if (actions_ & kActRestart) link_.Reset(false);
  }
  if (result == kBslOk) {
    if (actions_ & kActProgram)
      Print("Program Completed !!\r\n");
    else if (actions_ & kActVerify)
      Print("Verify Successful !!\r\n");
  } else if (result == kBslEraseCheckFailed) {
    Print("ERROR: Erase check failed!\n");
  } else if (result == kBslVerifyFailed) {
    Print("ERROR: Verification failed!\n");
  } else if (result == kBslNoSync) {
    Print("ERROR: Synchronization failed!\n");
    Print("Device with boot loader connected?\n");
  } else if (result == kBslNak && passwordStep) {
    Print("ERROR: Password not accepted!\n");
  } else {
    std::printf("ERROR: Communication Error %u!\n", static_cast<unsigned>(result));
    std::fflush(stdout);
  }
  if (actions_ & kActWaitKey) {
    Print("----------------------------------------------------------- ");
    Print("Press any key ... ");
    platform::ReadKey(-1);
    Print("\n");
  }
  // The link is closed on every path that reaches here, after the optional key wait.
  link_.Close();
  if (debug_ != nullptr) std::fprintf(debug_, "\r\nError Code = %d\r\n", result);
  // Any error code maps to exit status 1.
  return result == kBslOk ? 0 : 1;
}

}  // namespace

LoaderPassword DefaultPassword(const FirmwareImage& image, bool verifyOnly) {
  LoaderPassword password;
  // All bytes stay 0xFF unless the run is verify-only. In that case each of the 32 bytes at 0xFFE0
  // to 0xFFFF is taken from a segment that covers it, with a later segment overriding an earlier
  // one; bytes that no segment covers stay 0xFF.
  password.fill(0xFF);
  if (!verifyOnly) return password;
  for (const ImageSegment& segment : image.segments) {
    if (segment.size == 0) continue;
    for (uint32_t i = 0; i < password.size(); ++i) {
      uint32_t address = kPasswordAddress + i;
      if (address >= segment.address && address < segment.address + segment.size) password[i] = segment.bytes[address - segment.address];
    }
  }
  return password;
}

bool PasswordFromSetting(LoaderPassword& password) {
  const char* value = std::getenv("CORVANE_BSL_PASSWORD");
  if (value == nullptr || *value == '\0') return true;
  std::string digits;
  for (const char* p = value; *p != '\0'; ++p) {
    // Spaces and colons are skipped as separators, so "FF:FF ..." and "FFFF..." are both accepted;
    // any other non-hex character fails the whole value.
    if (*p == ' ' || *p == ':') continue;
    if (platform::HexDigitValue(*p) < 0) return false;
    digits += *p;
  }
  // Exactly 64 digits are needed, two per byte with the high digit first; every failure returns
  // before password is written.
  if (digits.size() != password.size() * 2) return false;
  for (std::size_t i = 0; i < password.size(); ++i)
    password[i] = static_cast<uint8_t>(platform::HexDigitValue(digits[2 * i]) * 16 + platform::HexDigitValue(digits[2 * i + 1]));
  return true;
}

int RadflashMain(const std::vector<std::string>& args, const FirmwareImage& image) {
  std::printf("%s - %s\n\n", kLoaderTitle, kLoaderVersion);
  std::fflush(stdout);
  RadflashOptions options = ParseCommandLine(args);
  if (options.showUsage) {
    PrintUsage(image.buildName);
    Print("Press any key to exit... ");
    platform::ReadKey(-1);
    // Showing the usage ends the run with status 1 after a key press.
    return 1;
  }
  LoaderPassword password = DefaultPassword(image, options.verifyOnly);
  // A malformed password setting stops the run before the port is opened.
  if (!PasswordFromSetting(password)) {
    Print("ERROR: CORVANE_BSL_PASSWORD must hold 64 hexadecimal digits!\n");
    return 1;
  }
  std::FILE* debug = nullptr;
  // If the trace file cannot be opened, debug stays null and the run goes on without a trace.
  if (options.debug) debug = std::fopen(platform::ResolvePath("vxldbg.txt").c_str(), "w");
  // Run is a temporary, so its link is gone before the trace file is closed.
  int code = Run(options, image, password, debug).Execute();
  if (debug != nullptr) std::fclose(debug);
  return code;
}

}  // namespace radflash
