// The two-wire RTU setup's rules (rtu_setup_rules.h).
#include "unitsetup/twowire/rtu_setup_rules.h"

#include <bit>
#include <cstdlib>

#include "devicelink/unit/unit_version.h"

namespace unitsetup {

namespace {

constexpr unsigned kRtuX8Bits[kRtuOutputBoxes] = {0x1,  0x100,  0x2,  0x200,  0x4,  0x400,  0x8,  0x800,
                                                  0x10, 0x1000, 0x20, 0x2000, 0x40, 0x4000, 0x80, 0x8000};

int HighestBitRow(int mask) {
  // Gives the index of the highest set bit, or −1 for a zero or negative mask; for example, 0b101
  // gives bit_width 3, so the result is 2.
  return mask <= 0 ? -1 : static_cast<int>(std::bit_width(static_cast<unsigned>(mask))) - 1;
}

// A whole decimal number of the text, or none (an empty text or other
// characters).
std::optional<int> WholeNumber(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  const std::string trimmed = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // At most nine digits, so atoi's result (at most 999999999) always fits in an int. With no '-'
  // accepted, the number is never negative.
  if (trimmed.empty() || trimmed.size() > 9) return std::nullopt;
  for (char c : trimmed)
    if (c < '0' || c > '9') return std::nullopt;
  return std::atoi(trimmed.c_str());
}

int HexDigit(char c) {
  // Returns −1 for any character that is not a hexadecimal digit, which makes the parser reject
  // the word.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool HasOpenCircuitFeature(const RtuSetupUnit& unit) {
  return devicelink::VersionAtLeast(unit.versionText, unit.rtuX8 ? "v3.11" : "v1.60");
}

std::string UsedIdsLabel(int rtuId, int count, int idsFitted, int inUseMask) {
  // Range checks come first. After them, each set bit k lists id rtuId + 2k and ids above 127 show
  // as '#': id 10 with mask 0b11 gives "10,12", and id 126 gives "126,#".
  if (rtuId < 0 || rtuId > kHighestRtuId || count < 1 || count > idsFitted) return "(Invalid settings)";
  std::string ids;
  bool anyValid = false;
  for (int bit = 0; bit <= HighestBitRow(inUseMask); ++bit) {
    if ((inUseMask & (1 << bit)) == 0) continue;
    const int id = rtuId + 2 * bit;
    if (!ids.empty()) ids += ',';
    if (id <= kHighestRtuId) {
      ids += std::to_string(id);
      anyValid = true;
    } else {
      ids += '#';
    }
  }
  if (!anyValid) return "(No valid unit IDs)";
  return " (Uses IDs  " + ids + ")";
}

int LowestSetBits(int fittedMask, int count) {
  int mask = 0;
  // Only bits 0 to 30 are scanned, and a count of zero or less gives 0; fitted 0b1101 with count 2
  // gives 0b0101.
  for (int bit = 0; bit < 31 && count > 0; ++bit) {
    if ((fittedMask & (1 << bit)) == 0) continue;
    mask |= 1 << bit;
    --count;
  }
  return mask;
}

// Rows up to the highest in-use bit are counted, including unused rows below it: mask 0b100 gives
// 3 rows and mask 0 gives none.
int OutputRows(bool openCircuit, int inUseMask) { return openCircuit ? HighestBitRow(inUseMask) + 1 : 0; }

unsigned OutputBit(bool rtuX8, int box) {
  // A box outside 0 to 15 has no bit; on a plain RTU box n is bit n.
  if (box < 0 || box >= kRtuOutputBoxes) return 0;
  return rtuX8 ? kRtuX8Bits[box] : 1u << box;
}

std::optional<unsigned> ParseOpenCircuitWord(const std::string& line, bool rtuX8) {
  std::size_t at = std::string::npos;
  if (rtuX8) {
    const std::size_t mark = line.find("Cfg:");
    if (mark == std::string::npos) return std::nullopt;
    const std::size_t comma = line.find(',', mark);
    if (comma == std::string::npos) return std::nullopt;
    at = comma + 1;
  } else {
    const std::size_t mark = line.find("Cf:");
    if (mark == std::string::npos) return std::nullopt;
    at = mark + 3;
  }
  // Exactly four hexadecimal digits must follow the position; a shorter line or any other
  // character gives none.
  if (at + 4 > line.size()) return std::nullopt;
  unsigned word = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const int digit = HexDigit(line[i]);
    if (digit < 0) return std::nullopt;
    word = word * 16 + static_cast<unsigned>(digit);
  }
  // Swaps the two bytes of an RTUx8 word, so the digits "1234" become 0x3412.
  if (rtuX8) word = ((word & 0xFF) << 8) | (word >> 8);
  return word;
}

std::vector<bool> TickedOutputs(unsigned word, bool rtuX8, int inUseMask) {
  std::vector<bool> ticked(kRtuOutputBoxes, false);
  for (int box = 0; box < kRtuOutputBoxes; ++box) {
    const bool rowInUse = (inUseMask & (1 << (box / 2))) != 0;
    // For example, a plain RTU word 0xFFFE with mask 1 ticks only box 0, since only bit 0 is clear
    // and only row 0 is in use.
    ticked[static_cast<std::size_t>(box)] = rowInUse && (word & OutputBit(rtuX8, box)) == 0;
  }
  return ticked;
}

OutputWords OutputWordsOf(const std::vector<bool>& ticked, bool rtuX8, int inUseMask) {
  OutputWords words;
  // Only boxes up to the highest in-use row are placed. Boxes of unused rows below it go to
  // unticked, and rows above it appear in neither word; mask 0b101 covers boxes 0 to 5, with boxes
  // 2 and 3 unticked.
  const int boxes = 2 * (HighestBitRow(inUseMask) + 1);
  for (int box = 0; box < boxes && box < kRtuOutputBoxes; ++box) {
    const bool rowInUse = (inUseMask & (1 << (box / 2))) != 0;
    const bool on = static_cast<std::size_t>(box) < ticked.size() && ticked[static_cast<std::size_t>(box)];
    (rowInUse && on ? words.ticked : words.unticked) |= OutputBit(rtuX8, box);
  }
  return words;
}

std::optional<RtuEntryRefusal> CheckRtuEntries(const RtuSetupUnit& unit, const std::string& idText,
                                               const std::string& countText, int inUseMask) {
  const std::optional<int> id = WholeNumber(idText);
  // The id must be a whole number from 0 to 127; a refused id is reported before anything else is
  // checked.
  if (!id || *id > kHighestRtuId) return RtuEntryRefusal{"Invalid RTU ID", "Error"};
  if (unit.rtuX8) {
    // On an RTUx8 the count text is not read, only the mask it produced. Id 120 with mask 0b1111
    // ends at 126 and is accepted; mask 0b11111 ends at 128 and is refused.
    const int lastId = *id + 2 * HighestBitRow(inUseMask);
    if (inUseMask <= 0 || lastId > kHighestRtuId)
      return RtuEntryRefusal{"Cannot have that many IDs starting from ID " + std::to_string(*id) +
                                 ".\n\nReduce RTU ID or number of IDs",
                             "Invalid IDs"};
    return std::nullopt;
  }
  const std::optional<int> preempt = WholeNumber(countText);
  // A plain RTU's pre-empt must be a whole number from 0 to 255.
  if (!preempt || *preempt > 255) return RtuEntryRefusal{"Invalid Pre-empt value", "Error"};
  return std::nullopt;
}

}  // namespace unitsetup
