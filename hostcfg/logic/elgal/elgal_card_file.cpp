// The Elgal card file (elgal_card_file.h).
#include "hostcfg/logic/elgal/elgal_card_file.h"

#include "hostcfg/logic/reply_tokens.h"
#include "hostcfg/logic/text_format.h"

namespace hostcfg {

// Counts one card line for every slot, null or not, plus each card's point lines; with one card of
// 40 points and seven cards without points, the header says 48.
int ElgalFileLineCount(const ElgalCardTable& cards) {
  int lines = kElgalSlots;
  for (const auto& card : cards)
    if (card) lines += card->PointCount();
  return lines;
}

bool SaveElgalCardFile(std::ostream& file, const ElgalCardTable& cards) {
  // The header goes out before any card is checked, so a save that stops early still leaves a
  // header and some card lines in the stream.
  WriteElgalFileLine(file, FormatText("Lines to follow = %d", ElgalFileLineCount(cards)));
  if (!file) return false;
  for (const auto& card : cards)
    if (!card || card->SaveToFile(file) != 0) return false;
  file.flush();
  return static_cast<bool>(file);
}

ElgalFileHeader ReadElgalCardFileHeader(std::istream& file) {
  std::string line;
  if (!ReadElgalFileLine(file, line)) return ElgalFileHeader::Empty;
  // Tokens 0 to 3 must be the keywords "Lines", "to", "follow" and "=" in that order, by their
  // index in this list, and token 4 only has to be a number: its value is not checked.
  const std::vector<ReplyToken> t = SplitReply(line, {"Lines", "to", "follow", "=", "Card", "is"});
  if (t.size() < 5) return ElgalFileHeader::NotHeader;
  for (int k = 0; k < 4; ++k)
    if (t[static_cast<std::size_t>(k)].keyword != k) return ElgalFileHeader::NotHeader;
  return t[4].number ? ElgalFileHeader::Header : ElgalFileHeader::NotHeader;
}

namespace {

// "Card <slot> is <kind>" for the expected slot: the kind, or -1.
int CardLineKind(const std::string& line, int slot) {
  const std::vector<ReplyToken> t = SplitReply(line, {"Card", "is"});
  // The number must equal the slot being loaded, so card lines out of order are refused like a
  // missing line.
  if (t.size() < 4 || t[0].keyword != 0 || !t[1].number || t[1].value != static_cast<uint32_t>(slot) ||
      t[2].keyword != 1 || t[3].number)
    return -1;
  return ElgalKindFromName(t[3].text);
}

}  // namespace

bool LoadElgalCardFile(std::istream& file, ElgalCardTable& cards, ElgalLinkLists& lists,
                       devicelink::DeviceType linkType, ElgalProgress* progress) {
  bool error = false;
  for (int slot = 0; slot < kElgalSlots; ++slot) {
    std::string line;
    // Once an error is set, no further line is read, and every slot after it becomes an empty
    // card.
    const int kind = error || !ReadElgalFileLine(file, line) ? -1 : CardLineKind(line, slot);
    if (kind < 0) {
      error = true;
      CreateElgalCard(kElgalEmpty, slot, cards, lists, linkType);
      continue;
    }
    // Not null here, because ElgalKindFromName gives only 0..4 or -1 and -1 was handled above. A
    // point line that breaks off keeps this card's points but empties all later slots.
    ElgalCard* card = CreateElgalCard(kind, slot, cards, lists, linkType);
    if (card->LoadFromFile(file, progress) != 0) error = true;
  }
  return !error;
}

}  // namespace hostcfg
