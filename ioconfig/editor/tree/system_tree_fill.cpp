// What the system tree shows of the working copy (system_tree_fill.h).
#include "ioconfig/editor/tree/system_tree_fill.h"

#include <map>
#include <utility>

#include "configdb/workingcopy/host_records.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "ioconfig/jobs/firmware_versions.h"

namespace ioconfig {
namespace {

// Base of the trace codes of this file's queries; each query adds its own offset from 1 to 5.
constexpr unsigned kTrace = 41021;

using configdb::IntToStr;

// One tree unit: its label and the firmware that card labels repeat.
struct UnitRow {
  int unitId = 0;
  CString label;
  CString firmwareName;
  CString firmwareVersion;
};

// The base unit (radio) or RTU0 (two-wire) in the first pass, the others in
// the second, in the order the tree shows them.
std::vector<UnitRow> ReadUnits(sqlite3* db, const TreeSystemRow& system, bool basePass) {
  // Host and template units are never read. Radio systems match "BASE" case-insensitively and sort
  // the rest by description; other systems match "RTU0" and sort by W2sID. Only two-wire units get
  // a W2sID prefix. A unit missing its firmware name or version is labelled as partly defined.
  const bool radio = system.systemTypeId == configdb::kSystemTypeRadio;
  CString sql = "SELECT UnitID, ESN, Description, FirmwareName, FirmwareVersion, W2sID FROM TempBaseUnit WHERE SystemID=" +
                IntToStr(system.systemId) + " AND IsHost = 0 AND IsTemplate = 0";
  if (radio) {
    sql += basePass ? " AND upper(Description)='BASE'" : " AND upper(Description)<>'BASE' ORDER BY upper(Description)";
  } else {
    sql += basePass ? " AND upper(Description)='RTU0'" : " AND upper(Description)<>'RTU0' ORDER BY W2sID";
  }
  std::vector<UnitRow> units;
  configdb::SqlRows rows(db, sql, kTrace + 1);
  while (rows.Next()) {
    UnitRow unit;
    unit.unitId = rows.Int(0);
    unit.firmwareName = rows.Text(3);
    unit.firmwareVersion = rows.Text(4);
    const CString prefix = system.systemTypeId == configdb::kSystemTypeTwoWire ? TwoWirePrefix(rows.Int(5)) : CString();
    unit.label = unit.firmwareName.IsEmpty() || unit.firmwareVersion.IsEmpty()
                     ? FormatPartDefinedUnitLabel(rows.Text(2), rows.Text(1), prefix)
                     : FormatUnitLabel(rows.Text(2), CString(), rows.Text(1), CString(), prefix);
    units.push_back(std::move(unit));
  }
  return units;
}

struct CardRow {
  int cardId = 0;
  int cardNumber = 0;
  CString cardType;
};

// One query per system gives every unit's cards, grouped by unit and ordered by card number, so
// the tree needs no query per unit.
std::map<int, std::vector<CardRow>> ReadCards(sqlite3* db, int systemId) {
  std::map<int, std::vector<CardRow>> cards;
  configdb::SqlRows rows(db,
                         "SELECT TempCards.UnitID, CardID, CardType, CardNumber FROM TempCards INNER JOIN TempBaseUnit "
                         "ON TempCards.UnitID = TempBaseUnit.UnitID WHERE TempBaseUnit.SystemID = " +
                             IntToStr(systemId) + " ORDER BY TempCards.UnitID, CardNumber",
                         kTrace + 2);
  while (rows.Next()) cards[rows.Int(0)].push_back({rows.Int(1), rows.Int(3), rows.Text(2)});
  return cards;
}

using IOKey = std::pair<int, int>;  // unit, card

// Keyed by (unit, card) and ordered by I/O number. Labels carry no version, unlike ReadIONodes.
std::map<IOKey, std::vector<LabelNode>> ReadIOs(sqlite3* db, int systemId) {
  std::map<IOKey, std::vector<LabelNode>> ios;
  configdb::SqlRows rows(db,
                         "SELECT TempIOs.UnitID, CardID, IONumber, IOType, IOName FROM TempIOs INNER JOIN TempBaseUnit "
                         "ON TempIOs.UnitID = TempBaseUnit.UnitID WHERE TempBaseUnit.SystemID = " +
                             IntToStr(systemId) + " ORDER BY TempIOs.UnitID, CardID, IONumber",
                         kTrace + 3);
  while (rows.Next()) {
    ios[{rows.Int(0), rows.Int(1)}].push_back({FormatIOLabel(rows.Int(2), rows.Text(3), CString(), rows.Text(4)), {}});
  }
  return ios;
}

}  // namespace

// An empty name returns every system sorted by name; otherwise only the exact name. The inner join
// drops systems whose type id has no SystemTypes row.
std::vector<TreeSystemRow> ReadTreeSystems(sqlite3* db, const CString& systemName) {
  CString sql =
      "SELECT TempSystems.SystemName, TempSystems.BusType, SystemTypes.SystemType, TempSystems.SystemID, "
      "TempSystems.SystemTypeID FROM TempSystems INNER JOIN SysDB.SystemTypes ON TempSystems.SystemTypeID = "
      "SystemTypes.SystemTypeID";
  configdb::SqlParams params;
  if (systemName.IsEmpty()) {
    sql += " ORDER BY TempSystems.SystemName";
  } else {
    sql += " WHERE TempSystems.SystemName = ?";
    params.push_back(systemName);
  }
  std::vector<TreeSystemRow> systems;
  configdb::SqlRows rows(db, sql, kTrace + 4, params);
  while (rows.Next()) systems.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Int(4), rows.Int(3)});
  return systems;
}

// The indexes go first so the parameter search after them runs indexed. The system's host is
// ensured before the host unit is added.
void RepairSystemForTree(sqlite3* db, sqlite3* catalogue, const TreeSystemRow& system) {
  // Without the lookup indexes the search for missing parameters compares
  // every parameter of the working copy with every other: seconds on a
  // system of a few hundred units. They stay on the working copy for the
  // next fill; the save drops them with the other working-copy indexes.
  configdb::AddIoLookupIndexes(db);
  configdb::AddMissingIoParams(db, system.systemId);
  FillMissingFirmwareVersions(db, system.systemId);
  configdb::EnsureSystemHost(db, catalogue, system.name, CString());
  configdb::AddHostUnit(db, system.systemId);
}

// The host label is always the first child, then the base or RTU0 unit, then the others in
// ReadUnits order. A negative card id is looked up under card 0. Units without cards, and cards
// without I/Os, get no children.
LabelNode ReadSystemNode(sqlite3* db, const TreeSystemRow& system) {
  LabelNode node{FormatSystemLabel(system.name, system.busType, system.systemType), {}};
  const std::map<int, std::vector<CardRow>> cards = ReadCards(db, system.systemId);
  const std::map<IOKey, std::vector<LabelNode>> ios = ReadIOs(db, system.systemId);
  node.children.push_back({FormatHostLabel(system.busType), {}});
  for (bool basePass : {true, false}) {
    for (UnitRow& unit : ReadUnits(db, system, basePass)) {
      LabelNode unitNode{unit.label, {}};
      const auto unitCards = cards.find(unit.unitId);
      if (unitCards != cards.end()) {
        for (const CardRow& card : unitCards->second) {
          LabelNode cardNode{FormatCardLabel(card.cardType, card.cardNumber, unit.firmwareName, unit.firmwareVersion), {}};
          const auto cardIos = ios.find({unit.unitId, card.cardId < 0 ? 0 : card.cardId});
          if (cardIos != ios.end()) cardNode.children = cardIos->second;
          unitNode.children.push_back(std::move(cardNode));
        }
      }
      node.children.push_back(std::move(unitNode));
    }
  }
  return node;
}

// A negative card id queries card 0, as the fill does. These labels include the I/O version.
std::vector<LabelNode> ReadIONodes(sqlite3* db, int unitId, int cardId) {
  std::vector<LabelNode> nodes;
  configdb::SqlRows rows(db,
                         "SELECT IONumber, IOType, Version, IOName FROM TempIOs WHERE CardID=" +
                             IntToStr(cardId < 0 ? 0 : cardId) + " AND UnitID=" + IntToStr(unitId) +
                             " ORDER BY IONumber",
                         kTrace + 5);
  while (rows.Next()) nodes.push_back({FormatIOLabel(rows.Int(0), rows.Text(1), rows.Text(2), rows.Text(3)), {}});
  return nodes;
}

}  // namespace ioconfig
