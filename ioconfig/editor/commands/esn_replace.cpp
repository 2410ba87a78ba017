// The rules of Replace ESN (esn_replace.h).
#include "ioconfig/editor/commands/esn_replace.h"

#include "configdb/statements/nested_transaction.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/commands/structure_edits.h"

namespace ioconfig {
namespace {

// Base of this file's trace ids. The transaction takes offsets 1 to 4, and each query takes its
// own offset from 5 to 7.
constexpr unsigned kTrace = 41220;
constexpr configdb::NestedTransaction::Traces kEsnTraces{kTrace + 1, kTrace + 2, kTrace + 3, kTrace + 4};

using configdb::IntToStr;

}  // namespace

// Builds the number digit by digit over at most three leading characters. A shorter text yields
// what it has, and any non-digit gives 0. Example: "771-B" gives 771, "75" gives 75 and "7x1"
// gives 0.
int CardModel(const CString& text) {
  int model = 0;
  for (int i = 0; i < 3 && i < text.GetLength(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return 0;
    model = model * 10 + (c - '0');
  }
  return model;
}

// Slots with no row stay 0. A CardNumber outside 0..7 is ignored, and when two rows name one slot
// the later one read wins.
CardModels ReadCardModels(sqlite3* db, int unitId) {
  CardModels models{};
  configdb::SqlRows rows(db, "SELECT CardNumber, CardType FROM TempCards WHERE UnitID = " + IntToStr(unitId),
                         kTrace + 5);
  while (rows.Next()) {
    const int slot = rows.Int(0);
    if (slot >= 0 && slot < 8) models[static_cast<std::size_t>(slot)] = CardModel(rows.Text(1));
  }
  return models;
}

CString CardComparisonNote(const CardModels& oldCards, const CardModels& newCards, const CString& newEsn,
                           const CString& oldEsn) {
  // map[i] is the old slot that new slot i is matched to, or -1 for none. used[j] marks old slot j
  // as claimed. Equal models claim their own slot first, and two empty slots count as equal.
  std::array<int, 8> map{};
  std::array<bool, 8> used{};
  int mismatches = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    used[i] = oldCards[i] == newCards[i];
    map[i] = used[i] ? static_cast<int>(i) : -1;
    if (!used[i]) ++mismatches;
  }
  if (mismatches == 0) return CString();
  CString note = "Unit " + newEsn + " is not currently an exact\n replacement for " + oldEsn + " !\n\n";
  // The radio is checked first, so when radio and platform both differ only the radio line is
  // given and no expansion slot is reported.
  if (map[0] == -1) {
    return note + "Incompatible radio cards ! (" + IntToStr(newCards[0]) + " vs " + IntToStr(oldCards[0]) + ")\n";
  }
  if (map[1] == -1) {
    return note + "Incompatible platforms ! (" + IntToStr(newCards[1]) + " vs " + IntToStr(oldCards[1]) + ")\n";
  }
  // A card the connected unit has in another slot is matched with the first
  // unused old slot of its model.
  for (std::size_t i = 2; i < 8; ++i) {
    // Example: old slot 2 holds 771 and old slot 3 is empty, while new slot 2 is empty and new
    // slot 3 holds 771. New slot 3 is matched to old slot 2, and used[2] becomes true.
    if (map[i] != -1 || newCards[i] == 0) continue;
    for (std::size_t j = 2; j < 8; ++j) {
      if (oldCards[j] == newCards[i] && !used[j]) {
        used[j] = true;
        map[i] = static_cast<int>(j);
        break;
      }
    }
  }
  for (std::size_t j = 2; j < 8; ++j) {
    if (map[j] == static_cast<int>(j)) continue;
    const CString slot = IntToStr(static_cast<int>(j));
    const CString line = IntToStr(newCards[j]) + " card in slot " + slot + " of unit " + newEsn;
    // An old card that no new card claimed is reported missing when its slot is now empty or its
    // occupant was matched elsewhere. Otherwise it is reported as the wrong model.
    if (oldCards[j] != 0 && !used[j]) {
      if (newCards[j] == 0 || map[j] != -1) {
        note += IntToStr(oldCards[j]) + " card is missing in slot " + slot + "\n";
      } else {
        note += line + " should be a " + IntToStr(oldCards[j]) + " card\n";
      }
    } else if (newCards[j] != 0) {
      note += line + " is an extra card\n";
    }
    // In the example, slot 3 gets the extra-card line and then "should be in slot 2", while slot 2
    // gets no line.
    if (map[j] != -1) note += line + " should be in slot " + IntToStr(map[j]) + "\n";
  }
  return note;
}

CString ManualReplacementText(const CString& newEsn, const CString& unitLabel, bool playback) {
  CString text = "Unit " + newEsn + " is not a direct replacement\n for " + unitLabel +
                 "!\n\nIf you decide to manually perform this replacement you should:\n"
                 "1. Record any I/O Mapping for the original unit.\n"
                 "   (See the system's \"Mapping List (Order by unit).csv\" file or\n"
                 "    see \"Mapping View\" tab and enable \"Sort by ESN\".)\n"
                 "2. Similarly, record any Direct I/O Mapping for the original unit\n";
  // next() hands out the current number and then advances it. The steps run 3 to 8 with playback
  // and 3 to 7 without, and the last step has no newline.
  int step = 3;
  const auto next = [&step]() { return IntToStr(step++) + ". "; };
  if (playback) text += next() + "If necessary, record any Playback Mapping for the original unit\n";
  text += next() + "Delete the original " + unitLabel + "\n";
  text += next() + "Save and Exit the editor\n";
  text += next() + "Add the new unit " + newEsn +
          " to the system\n   (Click \"Disconnect\" then click \"Connect\"\n    then choose \"Add Unit to Activated "
          "system.)\n";
  text += next() + "Map the replacement unit's I/Os" + (playback ? " and playback" : "") + " as desired\n";
  text += next() + "Route the new unit as required";
  return text;
}

CString ProposedUnitName(const CString& name, const CString& oldEsn, const CString& newEsn) {
  // Counts the trailing characters that the name and the old ESN share, up to the shorter length.
  // Example: name "Tank-5678", old "45678", new "912345" share four characters. The '1' before the
  // new ESN's last four is above '0', so five are taken and the result is "Tank-12345".
  const int longest = name.GetLength() < oldEsn.GetLength() ? name.GetLength() : oldEsn.GetLength();
  int shared = 0;
  while (shared < longest && name[name.GetLength() - 1 - shared] == oldEsn[oldEsn.GetLength() - 1 - shared]) ++shared;
  if (shared < 4) return CString();
  int taken = shared;
  if (newEsn.GetLength() > shared && newEsn[newEsn.GetLength() - shared - 1] > '0') ++taken;
  return name.Left(name.GetLength() - shared) + newEsn.Right(taken);
}

int ReplaceEsnRows(sqlite3* db, const EsnReplacement& r) {
  // A unit id of 0 or below, or a transaction that does not begin, gives 1 and changes no row.
  if (r.unitId <= 0) return 1;
  configdb::NestedTransaction change(db, kEsnTraces);
  if (!change.Began()) return 1;
  const CString unit = IntToStr(r.unitId);
  int errors = configdb::SqlExec(db,
                                 "UPDATE TempBaseUnit SET UnitType = ?, ESN = ?, Description = ?, Version = ? WHERE "
                                 "UnitID = " + unit,
                                 kTrace + 6, {r.unitType, r.esn, r.name, r.version});
  // The card row with CardID 0 takes the type, name and version but not the ESN. The summed error
  // count goes with the transaction to FinishUnitChange, whose result is returned.
  errors += configdb::SqlExec(db,
                              "UPDATE TempCards SET CardType = ?, Description = ?, Version = ? WHERE UnitID = " + unit +
                                  " AND CardID = 0",
                              kTrace + 7, {r.unitType, r.name, r.version});
  return FinishUnitChange(change, db, r.unitId, errors);
}

}  // namespace ioconfig
