#pragma once
// The words of a v3 host's "show units" line beyond its structure: option
// and set-up words, reset reason, drops, the unit's configuration and
// hibernation settings, the firmware's build text and configuration code,
// the image base and the state. Read without touching the model; a field
// the line does not hold, or holds garbled, comes back empty.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// Unit option flags the set-up word gives (DcpUnitFacts::optionFlags).
constexpr uint16_t kUnitCapacitorFault = 0x200;
constexpr uint16_t kUnitAnalogueError = 0x400;
// The charger card the unit should have (bit 13 of the set-up word).
constexpr uint16_t kUnitChargerCard = 0x2000;
// No configuration code.
constexpr uint16_t kNoConfigCode = 65534;
// The build text is cut to this many characters.
constexpr std::size_t kBuildTextChars = 39;

struct DcpUnitLineWords {
  std::optional<uint16_t> option;        // " f=" 4 hex digits
  std::optional<uint16_t> secondOption;  // after '.' of that field
  std::optional<uint16_t> setup;         // after ':' of that field
  std::optional<uint16_t> resetReason;   // "rs="
  std::optional<uint16_t> drops;         // " d="
  std::optional<uint16_t> configuration; // "cd=", as the line has it (bytes not swapped)
  std::optional<uint16_t> hibernation;   // " H" after "cd=", as the line has it
  std::optional<std::string> buildText;  // "dt<" up to '>', with its blank
  std::optional<uint16_t> configCode;    // "cc<"
  std::optional<uint32_t> imageBase;     // "im=": 6 hex digits after ':'
  std::optional<uint16_t> state;         // "state=", the whole reported value
};
DcpUnitLineWords ReadUnitLineWords(std::string_view line);

// The build text as the monitor shows it: a blank goes in after the time
// part (two places after a second ':') or after the part that follows a
// '_' (five places on, seven when a number stands there).
std::string SpacedBuildText(std::string_view text);

// The firmware generations that report a configuration code ("cc<").
bool ReportsConfigCode(uint16_t firmware);

// Swaps the two bytes of a word as the unit sends them.
constexpr uint16_t SwapBytes(uint16_t word) { return static_cast<uint16_t>((word & 0xFF) << 8 | word >> 8); }

}  // namespace monitor
