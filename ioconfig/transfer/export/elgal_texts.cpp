// The Elgal card and map text files of a system (elgal_texts.h).
#include "ioconfig/transfer/export/elgal_texts.h"

#include <cctype>
#include <ctime>
#include <vector>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 49000;

// The defaults are what ReadCard returns for an unknown type: no points, one unit, known false.
struct CardCounts {
  int digitalOut = 0;
  int digitalIn = 0;
  int units = 1;
  bool known = false;
};

// Only the first row matching the type, compared without regard to case, is used. A Unit of 0 or
// less counts as 1.
CardCounts ReadCard(sqlite3* catalogue, const CString& cardType) {
  CardCounts counts;
  configdb::SqlRows rows(catalogue, "SELECT DO, DI, Unit FROM ELGALCard WHERE lower(CardType) = lower(?)", kTrace + 1,
                         {cardType});
  if (!rows.Next()) return counts;
  counts.known = true;
  counts.digitalOut = rows.Int(0);
  counts.digitalIn = rows.Int(1);
  counts.units = rows.Int(2) > 0 ? rows.Int(2) : 1;
  return counts;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A digital card with DO 2 and DI 1 writes "relay 0", "relay 1" and "din 0", each followed by " =
// 0:0:0". digital24 writes only relay24 lines. crtu repeats its rtudo and rtudi lines for every
// unit. Any other type writes nothing.
void PointLines(std::string& out, sqlite3* catalogue, const CString& cardType) {
  const std::string type = Lower(cardType.str());
  const CardCounts card = ReadCard(catalogue, cardType);
  auto line = [&out](const std::string& text) { out += text + " = 0:0:0\r\n"; };
  if (type == "digital") {
    for (int i = 0; i < card.digitalOut; ++i) line("relay " + std::to_string(i));
    for (int i = 0; i < card.digitalIn; ++i) line("din " + std::to_string(i));
  } else if (type == "digital24") {
    for (int i = 0; i < card.digitalOut; ++i) line("relay24 " + std::to_string(i));
  } else if (type == "crtu") {
    for (int u = 0; u < card.units; ++u) {
      const std::string unit = "Unit " + std::to_string(u);
      for (int i = 0; i < card.digitalOut; ++i) line(unit + " rtudo " + std::to_string(i));
      for (int i = 0; i < card.digitalIn; ++i) line(unit + " rtudi " + std::to_string(i));
    }
  }
}

// The slots as the working copy has them: a change not yet saved counts.
std::string CardFile(const Connections& db, int systemId) {
  struct Slot {
    int slot;
    CString type;
  };
  std::vector<Slot> slots;
  {
    // Read from the working copy's Temp table in slot order, so the empty-card filling below sees
    // rising slot numbers.
    configdb::SqlRows rows(db.user, "SELECT Slot, CardType FROM TempELGALCards WHERE SystemID = ? ORDER BY Slot",
                           kTrace + 2, {configdb::IntToStr(systemId)});
    while (rows.Next()) slots.push_back({rows.Int(0), rows.Text(1)});
  }
  int lines = 8;
  for (const Slot& s : slots) lines += CountElgalCardLines(db.catalogue, s.type);
  std::string out = "Lines to follow = " + std::to_string(lines) + "\r\n";
  // Slots count from 1 and cards from 0. With slots 1 and 3, the output is "Card 0 is …", its
  // points, "Card 1 is empty", then "Card 2 is …".
  int card = 1;
  for (const Slot& s : slots) {
    for (; card < s.slot; ++card) out += "Card " + std::to_string(card - 1) + " is empty\r\n";
    const std::string type = Lower(s.type.str());
    // An analog card is listed as empty, and PointLines writes no points for it.
    out += "Card " + std::to_string(card - 1) + (type == "analog" ? std::string(" is empty") : " is " + type) + "\r\n";
    PointLines(out, db.catalogue, s.type);
    ++card;
  }
  return out;
}

std::string MapFile(const Connections& db, int systemId) {
  std::string out = "Tavix Elgal config\r\n\r\nNetwork 1\r\n";
  // For a DO with Addr 3, CardTypeID 2, Slot 1 and Unit 2, the address is 3 + 16384 + 4096 + 0 + 4
  // = 20487, giving "Elgal Output 20487". An Addr of 0 becomes NULL through NULLIF, so the line
  // reads "Unused".
  const std::string sql =
      "SELECT CASE WHEN u.IsBase = 1 THEN 'Network 2 (from Network 1, Unit ' || u.ESN || ')' END, 'Unit ' || u.ESN, "
      "'Card ' || c.CardNumber || ' - ' || c.CardType, 'I/O ' || ip.IONumber || ' [' || ip.IOType || '] = ' || "
      "IFNULL('Elgal ' || CASE WHEN ip.IOType = 'DI' THEN 'In' ELSE 'Out' END || 'put ' || (NULLIF(em.Addr,0) + CASE "
      "WHEN ip.IOType = 'DI' THEN 0 ELSE (1<<14) END + (IFNULL(em.CardTypeID,0) << 11) + ((em.Slot-1) << 8) + "
      "((em.Unit-1) << 2)) ,'Unused') FROM TempBaseUnit AS u JOIN TempCards AS c USING (UnitID) LEFT JOIN (TempIOs AS "
      "i JOIN TempIOParams AS p ON (i.IOID = p.IOID AND ((i.iotype = 'DI' AND p.ParamName = 'value') OR (i.iotype = "
      "'DO' AND p.ParamName = 'desired'))) ) AS ip USING (UnitID, CardID) LEFT JOIN (TempElgalMap JOIN "
      "TempElgalCards USING (CardID) LEFT JOIN (SELECT CardType, CardID AS CardTypeID FROM SysDB.ElgalCard) USING "
      "(CardType) ) AS em USING (SystemID,IOParamID) WHERE SystemID = ? AND u.IsBase IN (0,1) ORDER BY u.IsBase DESC, "
      "c.UnitID, c.CardNumber";
  configdb::SqlRows rows(db.user, sql.c_str(), kTrace + 3, {configdb::IntToStr(systemId)});
  std::string network;
  std::string unit;
  std::string card;
  while (rows.Next()) {
    const std::string rowNetwork = rows.Text(0).str();
    // A network line is written only when the value changes, and it is the previous row's value
    // that goes out. A base unit's "Network 2 …" line therefore comes after that unit's rows.
    if (rowNetwork != network && !network.empty()) out += network + "\r\n";
    network = rowNetwork;
    const std::string rowUnit = rows.Text(1).str();
    if (rowUnit != unit) {
      out += rowUnit + "\r\n";
      unit = rowUnit;
      // A card is compared within its own unit: the next unit's card of the
      // same number and type still gets its line.
      card.clear();
    }
    const std::string rowCard = rows.Text(2).str();
    if (rowCard != card) {
      out += rowCard + "\r\n";
      card = rowCard;
    }
    // A card with no DI or DO parameter row gets a NULL fourth column from the LEFT JOIN, so only
    // its card line is written.
    if (!rows.IsNull(3)) out += rows.Text(3).str() + "\r\n";
  }
  return out + "End\r\n";
}

// Local date as "%Y%m%d", 8 characters.
std::string Today() {
  const std::tm local = platform::LocalTimeNow();
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

}  // namespace

// With Unit 2, DO 4 and DI 4, the count is 2 × (4 + 4) = 16.
int CountElgalCardLines(sqlite3* catalogue, const CString& cardType) {
  const CardCounts card = ReadCard(catalogue, cardType);
  return card.known ? card.units * (card.digitalOut + card.digitalIn) : 0;
}

CString WriteElgalTexts(const Connections& db, const std::string& folder, const CString& systemName,
                        const std::string& date) {
  const int systemId = configdb::GetSystemId(db.user, systemName);
  // An empty date falls back to today's date, and the whole stem is made safe for a file name.
  const std::string stem = platform::MakeFileNameSafe(systemName.str() + "_" + (date.empty() ? Today() : date));
  const std::string cardPath = platform::JoinInside(folder, stem + "_ElgalCard.TXT");
  const std::string mapPath = platform::JoinInside(folder, stem + "_ElgalMap.TXT");
  if (cardPath.empty() || !platform::WriteFileAtomic(cardPath, CardFile(db, systemId))) {
    return "Cannot create the Elgal card file of \"" + systemName + "\"";
  }
  if (mapPath.empty() || !platform::WriteFileAtomic(mapPath, MapFile(db, systemId))) {
    return "Cannot create the Elgal map file of \"" + systemName + "\"";
  }
  // An empty text means both files were written.
  return CString();
}

}  // namespace ioconfig
