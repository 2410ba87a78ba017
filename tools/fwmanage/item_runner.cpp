/*
 * Decides whether an item may run, then either programs an image into the unit through its
 * bootloader or interprets a script. RunItem refuses an item that is out of range, corrupted,
 * hidden (unless forced) or above the acceptable danger level. Otherwise it loads the item's data
 * through ItemTable::Load and hands off to ProgramImage or RunScript. Scripts call back into
 * RunItem for nested items and into CallFunction for built-ins. The members stepsLeft_ and
 * scriptDepth_ carry the step budget and nesting depth across those nested calls; RunScript only
 * ever decrements stepsLeft_. All unit traffic goes through BootLink, and all messages go to its
 * Messages stream.
 */
#include "tools/fwmanage/item_runner.h"

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "tools/fwmanage/page_codec.h"

namespace fwmanage {
namespace {

const char* KindWord(const Descriptor& d) { return d.IsImage() ? "Image" : d.IsScript() ? "Script" : "Unknown"; }

// Builds a bootloader command from a letter and two hex digits of the number's low byte, for
// example ('c', 5) gives "c05" and ('W', 0x1AB) gives "WAB".
std::string Command(char letter, int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%02X", letter, number & 0xFF);
  return text;
}

}  // namespace

int ItemRunner::RunItem(int index, bool force) {
  if (index < 0 || index >= table_.Count()) {
    // Indexes are shown 1-based, so the first number is index + 1 and the second is the item
    // count.
    std::fprintf(Out(), "Illegal Image Selected (%d > %d)\n", index + 1, table_.Count());
    return -1;
  }
  const Descriptor& d = table_.At(index).descriptor;
  const char* kind = KindWord(d);
  if (d.flags & kFlagCorrupted) {
    std::fprintf(Out(), "%s %d Corrupted\n", kind, index + 1);
    return -1;
  }
  if ((d.flags & kFlagHidden) && !force) {
    std::fprintf(Out(), "%s %d Not Available\n", kind, index + 1);
    return -1;
  }
  if (d.Danger() > acceptableDanger_) {
    std::fprintf(Out(), "%s %d (%s) is too dangerous (%d > %d)\n", kind, index + 1, d.name.c_str(), d.Danger(),
                 acceptableDanger_);
    return -1;
  }
  if (table_.Load(index, Out()) != 0) return -1;
  if (d.IsImage()) {
    // A foreign image is loaded but never programmed; RunItem just reports failure.
    if (d.flags & kFlagForeignImage) return -1;
    return ProgramImage(index);
  }
  if (d.IsScript()) return RunScript(index);
  return -1;
}

int ItemRunner::CallFunction(int number, std::vector<uint8_t>& stack) {
  // Only function 0 is implemented. ValidateScript already marks scripts that name other function
  // numbers as corrupted, and RunItem refuses corrupted items.
  if (number == 0) return EraseEepromPage(stack);
  return -1;
}

int ItemRunner::RunScript(int index) {
  const Descriptor& d = table_.At(index).descriptor;
  const std::array<uint8_t, 16> actions = d.actions;
  // The stack is a copy of the item's data, so pops made during one run leave the loaded data
  // intact for later runs.
  std::vector<uint8_t> stack = table_.At(index).data;
  bool error = false;
  unsigned skip = 0;
  int pos = 0;
  // The budget is the run's, not each script's: scripts that call a looping
  // script again and again would otherwise multiply it at every level.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } nesting(scriptDepth_);
  while (pos < kActionCount) {
    if (stepsLeft_ <= 0) {
      // Only the script the run started names itself: the run as a whole
      // does not end.
      if (scriptDepth_ == 1) std::fprintf(Out(), "Script %d does not end\n", index + 1);
      return -1;
    }
    --stepsLeft_;
    const uint8_t action = actions[static_cast<std::size_t>(pos)];
    const int code = action & 0x7F;
    // An action's top bit says which error state it belongs to. It acts only when that bit equals
    // the current error flag; otherwise it is passed over, but it still uses up one step.
    if (((action & 0x80) != 0) != error) {
      ++pos;
      continue;
    }
    if (code == 0) return error ? -1 : 0;
    if (code < 112) {
      // Codes 1..63 are absolute item indexes, rewritten by ValidateScript, and run with force so
      // hidden items can be used. Codes 64..111 call built-in function code - 64.
      const int g = code < 64 ? RunItem(code, true) : CallFunction(code - 64, stack);
      error = g < 0;
      // The result sets both the error flag and the skip count. Success g skips g later actions,
      // while failure skips ~g actions: -1 gives 0 and -2 gives 1. So a signature mismatch or an
      // empty stack skips one action.
      skip = error ? static_cast<unsigned>(~g) : static_cast<unsigned>(g);
      ++pos;
    } else if (code == 127) {
      skip = 0;
      ++pos;
    } else if (skip != 0) {
      --skip;
      ++pos;
    } else if (code == 112) {
      error = !error;
      ++pos;
    } else {
      // A jump moves forward and wraps within the 16 actions. For example, at position 14, code
      // 115 gives (14 + 1 + 3) % 16 = 2. Code 113 skips the next action.
      pos = (pos + 1 + code - 112) % kActionCount;
    }
  }
  // Reached when an action at position 15 advances past the end; the result then follows the error
  // flag.
  return error ? -1 : 0;
}

int ItemRunner::EraseEepromPage(std::vector<uint8_t>& stack) {
  // Returning -2 here makes a calling script skip one action.
  if (stack.empty()) return -2;
  const int block = stack.back();
  stack.pop_back();
  if (!link_.SendCommand(Command('W', block))) return -1;
  const std::string fill(64, 'F');
  // The 64 'F' characters are the page data sent after the 'W' command.
  if (link_.WritePort(fill.data(), fill.size()) != static_cast<int>(fill.size())) {
    std::fprintf(Out(), "\nEEPROM[%02X] Data Failed\n", block);
    return -1;
  }
  platform::GetClock().Sleep(110);
  const int response = link_.WaitResponse();
  if (response == 1) std::fprintf(Out(), "\nEEPROM[%02X] Erase Failed\n", block);
  // A response of 1 prints a message. Any response other than 0 counts as failure.
  return response == 0 ? 0 : -1;
}

int ItemRunner::ReadPageCrc(int page) {
  const char* line = link_.SendCommand(Command('c', page));
  if (!line) return -1;
  unsigned value = 0;
  // The reply must be a newline followed by four hex digits. The line is consumed before the final
  // response is awaited.
  if (line[0] != '\n' || std::sscanf(line + 1, "%4X", &value) != 1) {
    std::fprintf(Out(), "CRC not found\n");
    return -1;
  }
  link_.ConsumeLine();
  const int response = link_.WaitResponse();
  if (response == 1) std::fprintf(Out(), "Verify Command Error\n");
  return response == 0 ? static_cast<int>(value) : -1;
}

bool ItemRunner::Synchronise() {
  platform::Clock& clock = platform::GetClock();
  std::fprintf(Out(), "Synchronising.\n");
  // Sends "#" up to three times. Each attempt waits for a line starting "\nok", an empty line, or
  // the silence limit.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (link_.EchoText("#", 0) != 1) std::fprintf(Out(), "Echo Write Failed\n");
    const uint32_t start = clock.TickCount();
    for (;;) {
      const char* line = link_.GetReplyLine(false);
      if (!line) {
        std::fprintf(Out(), "get_line failed\n");
        return false;
      }
      if (std::strncmp(line, "\nok", 3) == 0) {
        // Answers to an earlier "#" that came late must not be taken for
        // the echo of the next command.
        while (link_.ReadAvailable(BootLink::kPollMs) > 0) {
        }
        link_.ClearBuffer();
        return true;
      }
      // A unit that keeps a partial line open counts as silent after a while.
      if (line[0] == '\0' || clock.TickCount() - start >= BootLink::kReplySilenceMs) break;
      clock.Sleep(BootLink::kPollMs);
    }
  }
  std::fprintf(Out(), "Synchronisation failed\n");
  return false;
}

int ItemRunner::WritePage(int page, const uint8_t* bytes, std::size_t size) {
  if (!link_.SendCommand(Command('f', page))) return -1;
  const std::string encoded = EncodePage(bytes, size);
  if (link_.WritePort(encoded.data(), encoded.size()) != static_cast<int>(encoded.size())) {
    std::fprintf(Out(), "\nPage Write Failed\n");
    return -1;
  }
  const int response = link_.WaitResponse();
  if (response == 1) std::fprintf(Out(), "\nProgram Failed\n");
  return response == 0 ? 0 : -1;
}

int ItemRunner::ProgramImage(int index) {
  const Item& item = table_.At(index);
  const Descriptor& d = item.descriptor;
  const Chip* chip = link_.chip();
  bool fits = false;
  // The image fits only when a chip is known and one of its signatures equals the device
  // signature.
  for (uint16_t sig : d.signatures) fits = fits || (chip && sig == link_.DeviceSignature());
  if (!fits) {
    std::fprintf(Out(), "Firmware signature doesn't match device signature %X\n", link_.DeviceSignature());
    return kSignatureMismatch;
  }
  if (!Synchronise()) return -1;
  const uint32_t bootStart = link_.BootStart();
  const uint32_t pageSize = chip->pageSize;
  const uint32_t length = static_cast<uint32_t>(item.data.size());
  // The fill up to the boot section would be negative: the image would
  // overwrite the bootloader.
  if (length > bootStart) {
    std::fprintf(Out(), "Image too long for the device (0x%X > 0x%X)\n", length, bootStart);
    return -1;
  }
  std::vector<uint8_t> image(item.data);
  // Padding with 0xFF up to the boot start makes every page below the bootloader either written or
  // checked.
  image.resize(bootStart, 0xFF);
  // The integer division drops a partial page; for example, boot start 0x7000 with 128-byte pages
  // gives 224 pages.
  const int pages = static_cast<int>(bootStart / pageSize);
  const std::vector<uint8_t> erased(pageSize, 0xFF);
  const int erasedCrc = PageCrc(erased.data(), erased.size());
  std::fprintf(Out(), "Programming.\n");
  for (int j = 0; j < pages; ++j) {
    std::fprintf(Out(), "\rPage %3d of %d", j + 1, pages);
    const uint8_t* page = image.data() + static_cast<std::size_t>(j) * pageSize;
    const bool beyond = static_cast<uint32_t>(j) * pageSize >= length;
    // A page at or past the end of the image data is written only if its CRC differs from that of
    // an erased page. After writing, it is read back to confirm the erase.
    if (beyond && ReadPageCrc(j) == erasedCrc) continue;
    if (WritePage(j, page, pageSize) != 0) return -1;
    if (beyond) {
      const int crc = ReadPageCrc(j);
      if (crc < 0) return -1;
      if (crc != PageCrc(page, pageSize)) {
        std::fprintf(Out(), "\nPage Erase Failed\n");
        return -1;
      }
    }
  }
  std::fprintf(Out(), "\nVerifying.\n");
  // Rounds up to whole pages, for example length 300 with 128-byte pages gives 299 / 128 + 1 = 3.
  // A zero length cannot occur here, because Read marks zero-length images corrupted and RunItem
  // refuses them.
  const int dataPages = static_cast<int>((length - 1) / pageSize + 1);
  for (int j = 0; j < dataPages; ++j) {
    std::fprintf(Out(), "\rPage %3d of %d", j + 1, dataPages);
    const int crc = ReadPageCrc(j);
    if (crc < 0) return -1;
    if (crc != PageCrc(image.data() + static_cast<std::size_t>(j) * pageSize, pageSize)) {
      std::fprintf(Out(), "\nCRC Mismatch\n");
      return -1;
    }
  }
  std::fprintf(Out(), "\nRestarting ");
  // Success is reported only after the unit restarts and its bootloader is identified again.
  if (link_.IdentifyBootloader() != 0) return -1;
  std::fprintf(Out(), "\n*** Device Programming Successful\n\n");
  return 0;
}

}  // namespace fwmanage
