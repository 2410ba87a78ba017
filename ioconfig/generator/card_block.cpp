/*
 * Writes a unit's card block into an open file. The cards of the unit are read from TempCards,
 * each with its catalogue predefined flag and the DCP flag of the unit's card 1 platform. Each
 * card is then written in card number order. A predefined card gets its declaration text and
 * WritePredefinedCardParams. Any other card gets a definition line and WriteIoDeclarations. Before
 * a card numbered below kFirstUngappedCard, an ABSENT definition fills each skipped number.
 */
#include "ioconfig/generator/card_block.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/generator/io_block.h"
#include "ioconfig/generator/predefined_params.h"
#include "sysdef/writer/config_lines.h"
#include "sysdef/writer/file_head.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 81270;
constexpr int kFirstUngappedCard = 8;

// Only a non-empty run of the digits 0-9 counts, so a sign, blank or decimal point makes the
// version a non-number.
bool IsNumber(const CString& text) {
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text.GetAt(i) < '0' || text.GetAt(i) > '9') return false;
  return true;
}

}  // namespace

// Example: version "2" gives "..., v2 )" and version "B" gives "...,B )". Any null pointer yields
// an empty line, so the caller still writes a line for that card.
CString CardDeclarationText(const StatementKeywords& kw, const CString* type, const CString* version,
                            const CString* description) {
  if (type == nullptr || version == nullptr || description == nullptr) return CString();
  return kw.cardDec + "( " + kw.cardPrefix + *type + "," + (IsNumber(*version) ? " v" : "") + *version + " )\t\t//" +
         *description;
}

void WriteCardDeclarations(const WriterContext& context, std::FILE* file, int unitId) {
  const StatementKeywords& kw = context.kw;
  // Card number 1 takes its predefined flag from SysDB.Platform and the others from SysDB.Cards.
  // The last column is the DCP of the unit's card 1 platform, the same value on every row.
  const CString sql =
      "SELECT c.CardID, c.CardNumber, c.CardType, c.Version, c.Description, CASE WHEN c.CardNumber = 1 THEN (SELECT "
      "p.PreDefined FROM SysDB.Platform AS p WHERE p.CardType = c.CardType AND p.Version = c.Version LIMIT 1) ELSE "
      "(SELECT k.PreDefined FROM SysDB.Cards AS k WHERE k.CardType = c.CardType AND k.Version = c.Version LIMIT 1) "
      "END, (SELECT p.DCP FROM TempCards AS one JOIN SysDB.Platform AS p ON p.CardType = one.CardType AND p.Version = "
      "one.Version WHERE one.UnitID = c.UnitID AND one.CardNumber = 1 LIMIT 1) FROM TempCards AS c WHERE c.UnitID = ? "
      "AND c.CardID > 0 ORDER BY c.CardNumber";
  struct Card {
    int id;
    int number;
    bool predefined;
    bool dcpUnit;
    CString declaration;
    CString definition;
  };
  std::vector<Card> cards;
  {
    WriterRows rows(*context.userStatements, sql, kTrace + 1, {configdb::IntToStr(unitId)});
    if (!rows.Prepared()) {
      context.ReportStatement(sql, sqlite3_errmsg(context.db.user));
      return;
    }
    while (rows.Next()) {
      // A NULL column gives nullptr, which empties the declaration. Otherwise out receives the
      // LineSafe text and its address is returned.
      auto text = [&rows](int column, CString& out) -> const CString* {
        if (rows.IsNull(column)) return nullptr;
        out = sysdef::LineSafe(rows.Text(column));
        return &out;
      };
      CString type, version, description;
      const CString* t = text(2, type);
      const CString* v = text(3, version);
      const CString* d = text(4, description);
      // The definition uses the type even when the declaration is empty. A NULL or empty type
      // becomes UNKNOWN.
      Card card{rows.Int(0), rows.Int(1), rows.Int(5) != 0, rows.Int(6) != 0, CardDeclarationText(kw, t, v, d),
                kw.cardDef + "( " + kw.cardPrefix + (type.IsEmpty() ? CString("UNKNOWN") : type) + " )"};
      cards.push_back(card);
    }
  }
  // The card queries run after the card list is read, so no statement of
  // the user connection stays open across them.
  int expected = 1;
  for (const Card& card : cards) {
    // Example: cards 1, 4 and 9. After card 1, expected is 2. Card 4 writes ABSENT for 2 and 3 and
    // sets expected to 5. Card 9 is not below 8, so 5 to 8 are never filled.
    if (card.number < kFirstUngappedCard) {
      for (; expected < card.number; ++expected) sysdef::WriteLine(file, kw.cardDef + "( " + kw.cardPrefix + "ABSENT )");
      expected = card.number + 1;
    }
    // The predefined flag comes from column 5, so a card with no catalogue match is written as a
    // definition with its IO declarations.
    if (card.predefined) {
      sysdef::WriteLine(file, card.declaration);
      WritePredefinedCardParams(context, file, card.id, unitId, card.dcpUnit);
    } else {
      sysdef::WriteLine(file, card.definition);
      WriteIoDeclarations(context, file, card.id, unitId);
    }
  }
}

}  // namespace ioconfig
