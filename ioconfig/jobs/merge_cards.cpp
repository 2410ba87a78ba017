/*
 * Works out the card list of one merged unit from a reference unit and a subsidiary unit.
 * LoadUnitCards fills a fixed ten-slot CardTable per unit, indexed by card number. MatchCards then
 * pairs reference and subsidiary positions through the partner field in passes: equal types, then
 * swaps, then moves, then the catalogue's partner-card variants, then gap and leftover codes. It
 * writes each position's comment into the result table. ReconcileCards picks one of three
 * outcomes: copy the reference cards, copy the subsidiary cards, or build each position from its
 * pairing. It hands every inserted card to MergeSession::RecordCard, and AppendCardRows writes one
 * report row per position.
 */
#include "ioconfig/jobs/merge_cards.h"

#include <algorithm>
#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/jobs/merge_text.h"
#include "ioconfig/jobs/merge_transfer.h"

// Partner codes. On a reference slot i the subsidiary position paired with
// it, on a subsidiary slot j the reference position; negative codes, as
// (reference, subsidiary): -1/-1 no card in either ("Gap in Cards"), -2/-3 a
// subsidiary card where the reference has none ("Card added"), -3/-2 a
// reference card the subsidiary lacks ("Card missing"), -4/-4 different
// cards that found no partner ("Card mismatch"); -3 on a subsidiary slot
// whose reference card was paired elsewhere ("Card added").

namespace ioconfig {
namespace {

// Base of the trace ids passed with each statement; the statements below use kTrace + 1 to kTrace
// + 6.
constexpr unsigned kTrace = 106200;
using configdb::IntToStr;

// Appended directly after a comment that contains "mis" (Card missing, Card mismatch, Card Type
// mismatch), which is why its text starts with the colon.
const char* const kLost = ": mapping and I/Os may have been lost";
const char* const kVersionChanged = "Card version changed: mapping and I/Os may have been lost";

// Back to default slots: unitId 0 marks each slot free for LoadUnitCards, and cardNumber and
// partner -1 mean no card and no partner.
void ResetTable(CardTable& table) { table.fill(CardSlot{}); }

// True when some used slot (card number 0 or more) carries the type; an unused slot never counts,
// even for an empty type.
bool TypeFitted(const CardTable& table, const CString& type) {
  return std::any_of(table.begin(), table.end(),
                     [&](const CardSlot& s) { return s.cardNumber >= 0 && s.cardType == type; });
}

// "Card added" only for a unit whose reference card 0 has a type.
CString CardAdded(const CardTable& ref) { return ref[0].cardType.IsEmpty() ? CString() : CString("Card added"); }

// Acts only for a partner-card pair of the platform named by reference card 1 whose partner card
// is fitted in exactly one of the two units. Subsidiary cards of the pair's type are marked
// versionChanged and commented. Every reference card of that type gets one common version: the
// subsidiary card's, else that of another catalogue variant whose partner the subsidiary has, else
// the first partner-less version by descending Version, else the reference card's own.
void PartnerVariants(MergeSession& session, CardTable& ref, CardTable& sub, CardTable& res) {
  const CString platform = ref[1].cardType;
  struct Pair {
    CString type, partner;
  };
  std::vector<Pair> pairs;
  {
    configdb::SqlRows rows(session.Catalogue(),
                           "SELECT DISTINCT CardType, PartnerCard FROM ExtCardsView WHERE PartnerCard IS NOT NULL "
                           "AND Platform = ?",
                           kTrace + 1, {platform});
    while (rows.Next()) pairs.push_back({rows.Text(0), rows.Text(1)});
  }
  for (const Pair& pair : pairs) {
    // Same presence on both sides (fitted in both or in neither) leaves the pair alone.
    if (TypeFitted(ref, pair.partner) == TypeFitted(sub, pair.partner)) continue;
    CString v;
    for (int j = 0; j < kMergeCardPositions; ++j) {
      if (sub[j].cardNumber < 0 || sub[j].cardType != pair.type) continue;
      sub[j].versionChanged = true;
      // With several matching subsidiary cards, v ends as the version of the last one.
      v = sub[j].version;
      // A swap or move comment set earlier is kept.
      if (res[j].description.IsEmpty()) res[j].description = kVersionChanged;
    }
    // No subsidiary card of this type: take a variant of the type whose own partner is fitted in
    // the subsidiary; with several such rows the last one read wins.
    if (v.IsEmpty()) {
      configdb::SqlRows rows(session.Catalogue(),
                             "SELECT PartnerCard, Version FROM ExtCardsView WHERE PartnerCard IS NOT NULL AND "
                             "PartnerCard <> ? AND CardType = ? AND Platform = ?",
                             kTrace + 2, {pair.partner, pair.type, platform});
      while (rows.Next()) {
        if (TypeFitted(sub, rows.Text(0))) v = rows.Text(1);
      }
    }
    for (CardSlot& slot : ref) {
      if (slot.cardNumber < 0 || slot.cardType != pair.type) continue;
      // Once set, v is reused for every later reference card of the type, so this query runs at
      // most once per pair.
      if (v.IsEmpty()) {
        v = slot.version;
        const CString first = configdb::SqlQueryText(session.Catalogue(),
                                                     "SELECT Version FROM ExtCardsView WHERE Platform = ? AND "
                                                     "CardType = ? AND PartnerCard IS NULL ORDER BY Version DESC",
                                                     kTrace + 3, {platform, pair.type});
        // No partner-less variant in the catalogue: the reference card keeps its own version.
        if (!first.IsEmpty()) v = first;
      }
      slot.version = v;
    }
  }
}

// Inserts every used slot below count as a card of the new unit with its I/Os.
int CopyCardSet(MergeSession& session, const CardTable& source, int newUnitId, int count, bool fromReference,
                CardTable& res) {
  // Sum of the failure results of the inserts and of RecordCard; positions at or past
  // kMergeCardPositions are never read, even if count is larger.
  int failed = 0;
  for (int i = 0; i < count && i < kMergeCardPositions; ++i) {
    const CardSlot& slot = source[i];
    if (slot.cardNumber < 0) continue;
    // A source card with id 0 keeps id 0; any other takes the session's next card id.
    const int newId = slot.cardId == 0 ? 0 : session.NextCardId();
    failed += configdb::SqlExec(session.Db(),
                                "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) "
                                "VALUES (?, ?, ?, ?, ?, ?)",
                                kTrace + 4,
                                {IntToStr(newId), IntToStr(newUnitId), IntToStr(slot.cardNumber), slot.cardType,
                                 slot.description, slot.version});
    // The result table mirrors the inserted card, so the report's result column shows it.
    res[i].cardId = newId;
    res[i].unitId = newUnitId;
    res[i].cardNumber = slot.cardNumber;
    res[i].cardType = slot.cardType;
    res[i].version = slot.version;
    // Recorded so that MergeSession::CopyRecordedCards can copy the source card's I/Os onto the
    // new card.
    CardCopy copy;
    copy.srcUnitId = slot.unitId;
    copy.srcCardId = slot.cardId;
    copy.fromReference = fromReference;
    copy.newUnitId = newUnitId;
    copy.newCardId = newId;
    failed += session.RecordCard(copy);
  }
  return failed;
}

}  // namespace

// Expects a table of free slots (unitId 0). A card number outside 0 to 9 is dropped, and a
// repeated number keeps its first row. Example: cards 0, 1 and 3 give 4, with slot 2 left empty.
int LoadUnitCards(MergeSession& session, int unitId, CardTable& table) {
  if (unitId == -1) return 0;
  configdb::SqlRows rows(session.Db(),
                         "SELECT CardID, CardNumber, CardType, Description, Version FROM TempCards WHERE UnitID = ? "
                         "ORDER BY CardNumber",
                         kTrace + 5, {IntToStr(unitId)});
  int count = 0;
  while (rows.Next()) {
    const int number = rows.Int(1);
    if (number < 0 || number >= kMergeCardPositions || table[number].unitId != 0) continue;
    CardSlot& slot = table[number];
    slot.cardId = rows.Int(0);
    slot.unitId = unitId;
    slot.cardNumber = number;
    slot.cardType = rows.Text(2);
    slot.description = rows.Text(3);
    slot.version = rows.Text(4);
    count = std::max(count, number + 1);
  }
  return count;
}

// Starts at 0, so a table without cards gives 0, the same as a table holding only card 0.
int HighestCardNumber(const CardTable& table) {
  int highest = 0;
  for (const CardSlot& slot : table) highest = std::max(highest, slot.cardNumber);
  return highest;
}

// True when any position below count does not hold that card number. Example: cards 0, 1 and 3
// with count 4 fail at position 2.
bool HasCardGap(const CardTable& table, int count) {
  for (int p = 0; p < count && p < kMergeCardPositions; ++p) {
    if (table[p].cardNumber != p) return true;
  }
  return false;
}

CString CardTypeCell(const CardTable& table, int count, int position) {
  if (position >= count) return "---";
  if (!table[position].cardType.IsEmpty()) return table[position].cardType;
  return position == 1 ? "???" : "---";
}

void AppendCardRows(const CardTable& ref, const CardTable& sub, const CardTable& res, int refCount, int subCount,
                    int resCount, CString& text) {
  // At least one row is written, since HighestCardNumber never goes below 0; res is read at the
  // same positions.
  const int rows = std::max(HighestCardNumber(ref), HighestCardNumber(sub)) + 1;
  for (int p = 0; p < rows; ++p) {
    text += ReportLine(CString::Printf("Card %d", p), CardTypeCell(ref, refCount, p), CardTypeCell(sub, subCount, p),
                       CardTypeCell(res, resCount, p), res[p].description) +
            "\r\n";
  }
}

// Each pass skips positions paired by an earlier one, so positional equality beats swaps and swaps
// beat moves.
void MatchCards(MergeSession& session, CardTable& ref, CardTable& sub, CardTable& res) {
  for (int i = 0; i < kMergeCardPositions; ++i) {
    const bool same = ref[i].cardType == sub[i].cardType;
    // Equal types pair a position with itself, including two empty slots.
    ref[i].partner = sub[i].partner = same ? i : -1;
    res[i].description.Empty();
  }
  // Swaps: two positions whose cards changed places.
  for (int i = 0; i + 1 < kMergeCardPositions; ++i) {
    if (ref[i].partner >= 0) continue;
    for (int j = i + 1; j < kMergeCardPositions; ++j) {
      // The sum is -2 only when both are -1, so both crossed positions must still be unpaired.
      // Example: reference 2=A, 3=B and subsidiary 2=B, 3=A pair 2 with 3 both ways.
      if (sub[j].partner < 0 && ref[i].cardType == sub[j].cardType && ref[j].partner + sub[i].partner == -2 &&
          ref[j].cardType == sub[i].cardType) {
        ref[i].partner = j;
        ref[j].partner = i;
        sub[j].partner = i;
        sub[i].partner = j;
        res[i].description = CString::Printf("Cards %d & %d swapped", i, j);
        res[j].description = CString::Printf("Cards %d & %d swapped", j, i);
        break;
      }
    }
  }
  // Moves. A reference card takes one partner: pairing it with every further
  // unpaired subsidiary card of its type would give several merged cards its
  // name and I/Os.
  for (int i = 0; i < kMergeCardPositions; ++i) {
    if (ref[i].partner >= 0) continue;
    for (int j = 0; j < kMergeCardPositions; ++j) {
      // The first unpaired subsidiary position of the type is taken, whether it lies before or
      // after i.
      if (sub[j].partner < 0 && ref[i].cardType == sub[j].cardType) {
        ref[i].partner = j;
        sub[j].partner = i;
        res[j].description = CString::Printf("Card moved from %d to %d", i, j);
        // The old position gets the same text unless a swap comment already sits there.
        if (res[i].description.IsEmpty()) res[i].description = res[j].description;
        break;
      }
    }
  }
  // Runs before the gap pass, so that pass may still replace the comments it writes.
  PartnerVariants(session, ref, sub, res);
  // Gaps and leftovers; a comment set here replaces an earlier one.
  for (int p = 0; p < kMergeCardPositions; ++p) {
    if (ref[p].cardType.IsEmpty()) {
      if (sub[p].cardType.IsEmpty()) {
        ref[p].partner = sub[p].partner = -1;
        res[p].description = "Gap in Cards";
      } else if (sub[p].partner < 0) {
        ref[p].partner = -2;
        sub[p].partner = -3;
        res[p].description = CardAdded(ref);
      } else {
        // The subsidiary card here is paired with another reference position, so the empty
        // reference slot is only marked as no card.
        ref[p].partner = -1;
      }
    } else if (ref[p].partner < 0) {
      if (!sub[p].cardType.IsEmpty()) {
        ref[p].partner = sub[p].partner = -4;
        res[p].description = "Card mismatch";
      } else {
        ref[p].partner = -3;
        sub[p].partner = -2;
        res[p].description = "Card missing";
      }
    } else if (sub[p].partner < 0 && !sub[p].cardType.IsEmpty()) {
      sub[p].partner = -3;
      res[p].description = CardAdded(ref);
    }
  }
}

// With no subsidiary unit, the reference cards are copied as they are. Otherwise the whole
// subsidiary card set becomes the result if card 0 differs in type or version. For a non-host
// unit, platform card 1 also switches to the subsidiary set when the reference names a different
// type or has a different non-empty version. In every other case, each position below the larger
// count is built from its pairing.
int ReconcileCards(MergeSession& session, int refUnitId, int subUnitId, int newUnitId, CString& text, bool isHost,
                   bool& cardsChanged) {
  CardTable ref, sub, res;
  ResetTable(ref);
  ResetTable(sub);
  ResetTable(res);
  const int r = LoadUnitCards(session, refUnitId, ref);
  const int s = LoadUnitCards(session, subUnitId, sub);
  const int m = std::max(r, s);
  int failed = 0;
  if (subUnitId == -1) {
    failed += CopyCardSet(session, ref, newUnitId, r, true, res);
    // Result count r, so the report's result column repeats the reference cards.
    AppendCardRows(ref, sub, res, r, s, r, text);
    return failed;
  }
  MatchCards(session, ref, sub, res);
  bool fromSubsidiary = false;
  if (ref[0].cardType != sub[0].cardType) {
    // With refUnitId -1 the mismatch is expected, so no comment is written, but the subsidiary set
    // is still used.
    if (refUnitId != -1) res[0].description = "Card Type mismatch";
    fromSubsidiary = true;
  }
  if (ref[0].version != sub[0].version) fromSubsidiary = true;
  if (!isHost) {
    if (ref[1].cardType != sub[1].cardType) {
      if (ref[1].cardType.IsEmpty()) {
        // A reference without card 1 takes the platform from the subsidiary without switching
        // sets; the comment stays empty when reference card 0 has no type either.
        res[1].description = ref[0].cardType.IsEmpty() ? CString() : CString("Platform defined from subsidiary");
      } else {
        if (refUnitId != -1) res[1].description = "Card Type mismatch";
        fromSubsidiary = true;
      }
    }
    if (ref[1].version != sub[1].version && !ref[1].version.IsEmpty()) fromSubsidiary = true;
  }
  if (fromSubsidiary) {
    cardsChanged = true;
    // The gap note goes on position 0's comment; CopyCardSet inserts the card numbers as they are,
    // gaps included.
    if (HasCardGap(sub, s)) AppendSentence(res[0].description, "Cards are not consecutive in subsidiary system");
    failed += CopyCardSet(session, sub, newUnitId, s, false, res);
    AppendCardRows(ref, sub, res, r, s, s, text);
    return failed;
  }
  for (int p = 0; p < m; ++p) {
    // Position 0 always takes card id 0; every other position takes the session's next id.
    const int newId = p == 0 ? 0 : session.NextCardId();
    const int rp = ref[p].partner;
    const int sp = sub[p].partner;
    CardSlot& out = res[p];
    if (rp != p) {
      cardsChanged = true;
      // Only comments containing "mis" from index 1 on get the loss warning, and rp -1 marks a
      // gap. Example: "Card missing" becomes "Card missing: mapping and I/Os may have been lost".
      if (rp != -1 && out.description.Find("mis", 1) >= 0) out.description += kLost;
    }
    out.cardId = newId;
    out.unitId = newUnitId;
    // The merged card sits at the subsidiary's position. With no subsidiary card there, cardNumber
    // is -1 and the row is reported but not inserted.
    out.cardNumber = sub[p].cardNumber;
    // A paired card is inserted with the reference card's description, and an unpaired one with
    // the subsidiary's.
    const CString name = sp < 0 ? sub[p].description : ref[sp].description;
    // A moved or swapped card takes the reference partner's type. It also takes that partner's
    // version, unless PartnerVariants marked the subsidiary card.
    if (sp >= 0 && sp != p) {
      out.cardType = ref[sp].cardType;
      if (sub[p].versionChanged) {
        out.version = sub[p].version;
        AppendSentence(out.description, kVersionChanged);
      } else {
        out.version = ref[sp].version;
      }
    } else {
      out.cardType = sub[p].cardType;
      out.version = sub[p].version;
    }
    if (out.cardNumber < 0) continue;
    failed += configdb::SqlExec(session.Db(),
                                "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) "
                                "VALUES (?, ?, ?, ?, ?, ?)",
                                kTrace + 6,
                                {IntToStr(newId), IntToStr(newUnitId), IntToStr(out.cardNumber), out.cardType, name,
                                 out.version});
    // The reference partner, when there is one, is the recorded source, so its I/Os are the ones
    // copied; otherwise the subsidiary card's.
    const CardSlot& source = sp < 0 ? sub[p] : ref[sp];
    failed += session.RecordCard(
        {source.unitId, source.cardId, sp >= 0, newUnitId, newId, sub[p].versionChanged, out.cardType, out.version});
  }
  // Result count m covers every position built above.
  AppendCardRows(ref, sub, res, r, s, m, text);
  for (int p = 2; p < r; ++p) {
    // Reference cards marked missing (-3) or mismatched (-4) from position 2 on also count as a
    // change.
    if (ref[p].partner < -2) cardsChanged = true;
  }
  return failed;
}

}  // namespace ioconfig
