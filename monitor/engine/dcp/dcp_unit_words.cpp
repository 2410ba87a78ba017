// The words of a "show units" line beyond its structure (dcp_unit_words.h):
// option, second option and set-up words, reset reason, drops, "cd=" and
// " H", the build text "dt<" with its configuration code "cc<", the image
// base "im=" and the whole state word. The category reader folds them into
// DcpUnitFacts and the unit's status record.
#include "monitor/engine/dcp/dcp_unit_words.h"

#include <algorithm>

#include "monitor/engine/common/line_fields.h"

namespace monitor {

namespace {

// The field that starts at `pos`: up to the next blank or the line's end.
std::string_view FieldAt(std::string_view line, std::size_t pos) {
  if (pos > line.size()) return {};
  const std::size_t end = line.find(' ', pos);
  return line.substr(pos, end == kNoPos ? kNoPos : end - pos);
}

std::optional<uint16_t> Hex4(std::string_view line, std::size_t pos) {
  const std::optional<unsigned> v = HexAt(line, pos, 4);
  return v ? std::optional<uint16_t>(static_cast<uint16_t>(*v)) : std::nullopt;
}

std::optional<uint16_t> Word(std::optional<long> n) {
  return n && *n >= 0 && *n <= 0xFFFF ? std::optional<uint16_t>(static_cast<uint16_t>(*n)) : std::nullopt;
}

}  // namespace

bool ReportsConfigCode(uint16_t firmware) {
  const int f = firmware % 2560;
  return f > 802 || (f >= 586 && f <= 767);
}

std::string SpacedBuildText(std::string_view text) {
  std::size_t k = 0;
  if (const std::size_t first = text.find(':'); first != kNoPos) {
    const std::size_t next = text.find(':', first + 1);
    if (next != kNoPos) k = next + 3;
  } else if (const std::size_t j = text.find('_'); j != kNoPos && j >= 1) {
    const std::optional<long> n = NumberAt(text, j + 5);
    k = n && *n > 0 ? j + 7 : j + 5;
  }
  std::string out(text);
  if (k != 0 && k < out.size()) out.insert(k, 1, ' ');
  return out;
}

DcpUnitLineWords ReadUnitLineWords(std::string_view line) {
  DcpUnitLineWords w;
  if (const std::size_t f = Find(line, " f="); f != kNoPos) {
    const std::size_t at = f + 3;
    w.option = Hex4(line, at);
    const std::string_view field = FieldAt(line, at);
    if (const std::size_t dot = field.find('.'); dot != kNoPos) w.secondOption = Hex4(line, at + dot + 1);
    if (const std::size_t colon = field.find(':'); colon != kNoPos) w.setup = Hex4(line, at + colon + 1);
  }
  if (const std::size_t rs = Find(line, "rs="); rs != kNoPos) w.resetReason = Hex4(line, rs + 3);
  if (const std::size_t d = Find(line, " d="); d != kNoPos) w.drops = Word(NumberAt(line, d + 3));
  if (const std::size_t cd = Find(line, "cd="); cd != kNoPos) {
    w.configuration = Hex4(line, cd + 3);
    if (const std::size_t h = Find(line, " H", cd + 3); h != kNoPos) w.hibernation = Hex4(line, h + 2);
  }
  if (const std::size_t dt = Find(line, "dt<"); dt != kNoPos) {
    std::string_view text = line.substr(dt + 3);
    text = text.substr(0, std::min(text.find('>'), kBuildTextChars));
    w.buildText = SpacedBuildText(text);
  }
  if (const std::size_t cc = Find(line, "cc<"); cc != kNoPos) w.configCode = Word(NumberAt(line, cc + 3));
  if (const std::size_t im = Find(line, "im="); im != kNoPos) {
    const std::string_view field = FieldAt(line, im + 3);
    if (const std::size_t colon = field.find(':'); colon != kNoPos) {
      const std::optional<unsigned> base = HexAt(line, im + 3 + colon + 1, 6);
      if (base) w.imageBase = *base;
    }
  }
  w.state = Word(NumberAfter(line, "state="));
  return w;
}

}  // namespace monitor
