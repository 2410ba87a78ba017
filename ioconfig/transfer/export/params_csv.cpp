// The "IOParams.csv" file of every parameter of a system (params_csv.h).
#include "ioconfig/transfer/export/params_csv.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "configdb/lookups/record_lookups.h"
#include "configdb/statements/row_values.h"
#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_reuse.h"
#include "configdb/text_utils.h"
#include "ioconfig/transfer/export/csv_cells.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

using configdb::RowValue;

constexpr unsigned kTrace = 49020;

constexpr const char* kHeader =
    "ESN,Unit Name,Unit Type,Card Number,Card Type,CardVersion,IO Number,IO Name,IOType,IOVersion,Parameter,"
    "Param Name,Param Value,Target Card Number, Target Card Type,Target IO Number,Target IO Type,Target Parameter";

// The rows are read by plain SELECTs and joined here: joining and sorting
// them in one statement cost several times the reading. The join follows
// SQL's: values match as "=" matches them (NULL matches nothing), a
// duplicate key gives a row per match, and a parameter without a target I/O
// or card keeps its row with empty target cells.

struct Unit {
  RowValue esn, description;
  std::string id;
};
struct Card {
  RowValue number, type, version;
  std::string unitId, cardId;
};
struct Io {
  RowValue number, name, type, version;
  std::string ioId, unitId, cardId;
};
// A parameter's cells from "Parameter" on, written as the parameter is read
// (its target is known by then), so that only the text is kept until the
// lines are sorted.
struct ParamCells {
  uint32_t io;  // the slot of the parameter's IOID
  int64_t rowid;
  std::size_t begin, end;  // in Tables::cells
};

using Index = std::unordered_multimap<std::string, std::size_t>;

// Two keys as one; "" (no match) when either is NULL's.
std::string Pair(const std::string& a, const std::string& b) {
  return a.empty() || b.empty() ? "" : std::to_string(a.size()) + ":" + a + b;
}

// Indexes of the rows under `key`, in the order they were read.
std::vector<std::size_t> Matches(const Index& index, const std::string& key) {
  std::vector<std::size_t> found;
  if (key.empty()) return found;
  auto [first, last] = index.equal_range(key);
  for (auto at = first; at != last; ++at) found.push_back(at->second);
  std::sort(found.begin(), found.end());
  return found;
}

bool IsHostCard(const RowValue& type) { return type.type == SQLITE_TEXT && type.text == "769"; }

void AppendCell(std::string& out, const std::string& value) { out += CsvCell(CString(value)).str(); }

struct Tables {
  std::vector<Unit> units;
  std::vector<Card> cards;
  std::vector<Io> ios;
  Index cardsByUnit, cardsByIdAndUnit, iosByUnitAndCard, iosById;
  std::unordered_map<std::string, std::string> platformOfCardType;  // first row of a card type
  std::unordered_map<std::string, std::string> cardOneTypeOfUnit;   // the first card 1's type key
  std::unordered_map<std::string, int> unitsWithId;
  std::unordered_map<std::string, uint32_t> ioSlots;  // the IOIDs of the system's I/Os
  std::string cells;
  std::vector<ParamCells> params;              // by I/O slot, then as read
  std::vector<std::size_t> firstParamOfSlot;  // one past the last slot too

  void Read(const Connections& db, int systemId);
  void ReadParams(const Connections& db);
  // The unit type column: "Host" on a host card, else the platform of the
  // unit's card 1, "PartDef" without one.
  const std::string& UnitType(const Unit& unit, const Card& card) const;
};

void Tables::Read(const Connections& db, int systemId) {
  configdb::SqlRows unitRows(db.user, "SELECT UnitID, ESN, Description FROM TempBaseUnit WHERE SystemID = ?1",
                             kTrace + 1, {configdb::IntToStr(systemId)});
  while (unitRows.Next()) {
    sqlite3_stmt* row = unitRows.Statement();
    Unit unit{RowValue::Read(row, 1), RowValue::Read(row, 2), RowValue::Read(row, 0).JoinKey()};
    if (unit.id.empty()) continue;
    ++unitsWithId[unit.id];
    units.push_back(std::move(unit));
  }
  configdb::SqlRows platformRows(db.user, "SELECT CardType, PlatformType FROM SysDB.Platform", kTrace + 2);
  while (platformRows.Next()) {
    const std::string type = RowValue::Read(platformRows.Statement(), 0).JoinKey();
    const RowValue platform = RowValue::Read(platformRows.Statement(), 1);
    if (!type.empty()) platformOfCardType.emplace(type, platform.IsNull() ? "PartDef" : platform.text);
  }
  configdb::SqlRows cardRows(db.user, "SELECT UnitID, CardID, CardNumber, CardType, Version FROM TempCards",
                             kTrace + 3);
  while (cardRows.Next()) {
    sqlite3_stmt* row = cardRows.Statement();
    Card card{RowValue::Read(row, 2), RowValue::Read(row, 3), RowValue::Read(row, 4), RowValue::Read(row, 0).JoinKey(),
              RowValue::Read(row, 1).JoinKey()};
    if (card.unitId.empty()) continue;
    if (card.number.JoinKey() == "i1") cardOneTypeOfUnit.emplace(card.unitId, card.type.JoinKey());
    cardsByUnit.emplace(card.unitId, cards.size());
    if (!card.cardId.empty()) cardsByIdAndUnit.emplace(Pair(card.cardId, card.unitId), cards.size());
    cards.push_back(std::move(card));
  }
  configdb::SqlRows ioRows(db.user, "SELECT IOID, CardID, UnitID, IONumber, IOName, IOType, Version FROM TempIOs",
                           kTrace + 4);
  while (ioRows.Next()) {
    sqlite3_stmt* row = ioRows.Statement();
    Io io{RowValue::Read(row, 3), RowValue::Read(row, 4), RowValue::Read(row, 5), RowValue::Read(row, 6), "", "", ""};
    io.ioId = RowValue::Read(row, 0).JoinKey();
    io.unitId = RowValue::Read(row, 2).JoinKey();
    io.cardId = RowValue::Read(row, 1).JoinKey();
    if (io.ioId.empty()) continue;
    const std::string unitAndCard = Pair(io.unitId, io.cardId);
    if (!unitAndCard.empty()) iosByUnitAndCard.emplace(unitAndCard, ios.size());
    if (unitsWithId.count(io.unitId) != 0) ioSlots.emplace(io.ioId, static_cast<uint32_t>(ioSlots.size()));
    iosById.emplace(io.ioId, ios.size());
    ios.push_back(std::move(io));
  }
  ReadParams(db);
}

// Only the parameters of the system's own I/Os are kept.
void Tables::ReadParams(const Connections& db) {
  static const RowValue kNull;
  configdb::SqlRows rows(
      db.user, "SELECT rowid, IOID, ParamName, Description, Value, TargetIOID, TargetIOParam FROM TempIOParams",
      kTrace + 5);
  while (rows.Next()) {
    sqlite3_stmt* row = rows.Statement();
    const auto slot = ioSlots.find(RowValue::Read(row, 1).JoinKey());
    if (slot == ioSlots.end()) continue;
    const int64_t rowid = sqlite3_column_int64(row, 0);
    const RowValue name = RowValue::Read(row, 2), description = RowValue::Read(row, 3), value = RowValue::Read(row, 4);
    const RowValue targetParam = RowValue::Read(row, 6);
    const auto addLine = [&](const Io* target, const Card* targetCard) {
      const std::size_t begin = cells.size();
      for (const RowValue* cell : {&name, &description, &value, targetCard ? &targetCard->number : &kNull,
                                   targetCard ? &targetCard->type : &kNull, target ? &target->number : &kNull,
                                   target ? &target->type : &kNull}) {
        AppendCell(cells, cell->text);
        cells += ',';
      }
      AppendCell(cells, targetParam.text);
      params.push_back({slot->second, rowid, begin, cells.size()});
    };
    const std::vector<std::size_t> targets = Matches(iosById, RowValue::Read(row, 5).JoinKey());
    if (targets.empty()) addLine(nullptr, nullptr);
    for (std::size_t t : targets) {
      const std::vector<std::size_t> targetCards = Matches(cardsByIdAndUnit, Pair(ios[t].cardId, ios[t].unitId));
      if (targetCards.empty()) addLine(&ios[t], nullptr);
      for (std::size_t c : targetCards) addLine(&ios[t], &cards[c]);
    }
  }
  std::stable_sort(params.begin(), params.end(),
                   [](const ParamCells& a, const ParamCells& b) { return a.io < b.io; });
  firstParamOfSlot.assign(ioSlots.size() + 1, params.size());
  for (std::size_t at = params.size(); at-- > 0;) firstParamOfSlot[params[at].io] = at;
  for (std::size_t slot = ioSlots.size(); slot-- > 0;) {
    firstParamOfSlot[slot] = std::min(firstParamOfSlot[slot], firstParamOfSlot[slot + 1]);
  }
}

const std::string& Tables::UnitType(const Unit& unit, const Card& card) const {
  static const std::string kHost = "Host", kPartDef = "PartDef";
  if (IsHostCard(card.type)) return kHost;
  const auto cardOne = cardOneTypeOfUnit.find(unit.id);
  if (cardOne == cardOneTypeOfUnit.end() || cardOne->second.empty()) return kPartDef;
  const auto platform = platformOfCardType.find(cardOne->second);
  return platform == platformOfCardType.end() ? kPartDef : platform->second;
}

struct Line {
  const Unit* unit;
  const Card* card;
  const Io* io;
  const ParamCells* param;
};

// ORDER BY unit name, card number, I/O number, parameter insert order.
bool Before(const Line& a, const Line& b) {
  if (int c = configdb::CompareForOrder(a.unit->description, b.unit->description)) return c < 0;
  if (int c = configdb::CompareForOrder(a.card->number, b.card->number)) return c < 0;
  if (int c = configdb::CompareForOrder(a.io->number, b.io->number)) return c < 0;
  return a.param->rowid < b.param->rowid;
}

std::vector<Line> JoinLines(const Tables& t) {
  std::vector<Line> lines;
  for (const Unit& unit : t.units) {
    // The unit's platform row joins once per unit of the system with its ID.
    const int copies = t.unitsWithId.at(unit.id);
    for (int copy = 0; copy < copies; ++copy) {
      for (std::size_t c : Matches(t.cardsByUnit, unit.id)) {
        const Card& card = t.cards[c];
        for (std::size_t i : Matches(t.iosByUnitAndCard, Pair(card.unitId, card.cardId))) {
          const Io& io = t.ios[i];
          const auto slot = t.ioSlots.find(io.ioId);
          if (slot == t.ioSlots.end()) continue;
          for (std::size_t p = t.firstParamOfSlot[slot->second]; p < t.firstParamOfSlot[slot->second + 1]; ++p) {
            lines.push_back({&unit, &card, &io, &t.params[p]});
          }
        }
      }
    }
  }
  std::stable_sort(lines.begin(), lines.end(), Before);
  return lines;
}

}  // namespace

std::string ExportParamsCsv(const Connections& db, const std::string& folder, int systemId, CString* problem) {
  configdb::StatementReuse reuseUser(db.user), reuseCatalogue(db.catalogue), reuseScratch(db.scratch);
  const CString name = configdb::GetSystemName(db.user, systemId);
  const std::string path = platform::JoinInside(folder, platform::MakeFileNameSafe(name.str() + " IOParams.csv"));
  if (path.empty()) {
    if (problem != nullptr) *problem = "No file for the parameters of \"" + name + "\" in " + CString(folder);
    return "";
  }
  Tables tables;
  tables.Read(db, systemId);
  std::string text = std::string(kHeader) + "\r\n";
  for (const Line& line : JoinLines(tables)) {
    text += CsvTextCell(CString(line.unit->esn.text)).str();
    const std::string* cells[] = {&line.unit->description.text, &tables.UnitType(*line.unit, *line.card),
                                  &line.card->number.text,      &line.card->type.text,
                                  &line.card->version.text,     &line.io->number.text,
                                  &line.io->name.text,          &line.io->type.text,
                                  &line.io->version.text};
    for (const std::string* cell : cells) {
      text += ',';
      AppendCell(text, *cell);
    }
    text += ',';
    text.append(tables.cells, line.param->begin, line.param->end - line.param->begin);
    text += "\r\n";
  }
  if (!platform::WriteFileAtomic(path, text)) {
    if (problem != nullptr) *problem = "Cannot create " + CString(path);
    return "";
  }
  return path;
}

}  // namespace ioconfig
