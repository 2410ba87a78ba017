#pragma once
// What one compile of a system shares between its files: the connected
// host's version the compile is told, the unit image buffer and option word,
// the per-class statistics, and the card variants and I/O types the loads
// have used (kept while the program runs, so a later capture lists them
// too). The model that compiles owns it.
#include <array>
#include <cstdint>
#include <string>

#include "sysdef/catalogue/card_catalogue.h"

namespace sysdef {

constexpr std::size_t kImageBufferSize = 2048;
constexpr uint16_t kImageOptionWord = 0x0003;
constexpr int kIoClassCount = 13;

struct CompileState {
  // The connected host's firmware version text ("v3.10", "2.15", or empty
  // when no host is known). Set by whoever starts the compile; each capture
  // build sets it to the host it is built for.
  std::string hostVersion;

  // The image serialised last.
  std::array<uint8_t, kImageBufferSize> imageBuffer{};
  uint16_t imageOptionWord = kImageOptionWord;
  // Why the last unit image failed, as written to the debug log.
  std::string buildMessage;

  // The highest parameter count of an I/O seen per class; serial arrays and
  // serial I/O blocks share one count. The template does not count.
  std::array<uint8_t, kIoClassCount> highestParameterCount{};

  std::array<bool, kCardVariantCount> variantInUse{};
  std::array<bool, kIoTypeCount> ioTypeInUse{};

  // Numbers every output node a compile makes.
  uint16_t nextOutputSerial = 0;

  uint8_t& HighestParameterCount(int ioClass) {
    return highestParameterCount[static_cast<std::size_t>(ioClass == kClassSerialIoBlock ? kClassSerialArray : ioClass)];
  }
};

}  // namespace sysdef
