// The system tree's items read from a real working copy, and every item
// resolved back to its system, unit, card and I/O.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "configdb/lookups/record_lookups.h"
#include "ioconfig/editor/tree/system_tree_fill.h"
#include "ioconfig/editor/tree/tree_identity.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "ioconfig/jobs/firmware_versions.h"
#include "ioconfig/jobs/unit_type_counts.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using namespace ioconfig;
using editortest::Column;

class SystemTree : public ::testing::Test {
protected:
  void SetUp() override {
    // The runs of spaces in the name are kept, so labels and lookups must carry the name exactly
    // as stored.
    editortest::SystemShape radio = editortest::Radio("North  field    pumps", "MODBUS", 3);
    radio.cardsPerUnit = 3;
    folder_.Build({radio, editortest::TwoWire("O'Hara two wire", "IVC PRO", 2)});
  }
  // Reads the one system row with this name and builds its label tree. If none is found, the
  // EXPECT reports it and a default LabelNode is returned, so the calling test fails on its checks
  // instead of crashing.
  LabelNode Node(const CString& name) {
    const std::vector<TreeSystemRow> systems = ReadTreeSystems(folder_.User(), name);
    EXPECT_EQ(systems.size(), 1u);
    return systems.empty() ? LabelNode{} : ReadSystemNode(folder_.User(), systems[0]);
  }
  std::string LatestRemote() {
    return Column(folder_.User(),
                  "SELECT Version FROM SysDB.Firmwares WHERE Name = 'TavixRemote' ORDER BY ReleaseDate DESC LIMIT 1")
        .at(0);
  }
  std::string LowestRemote() {
    // MIN on the text column picks the lowest version by text order, the value the repairs write
    // over placeholders.
    return Column(folder_.User(), "SELECT MIN(Version) FROM SysDB.Firmwares WHERE Name = 'TavixRemote'").at(0);
  }
  editortest::ProgramFolder folder_;
};

// Flattens one level of nodes into their label texts; children are not visited.
std::vector<std::string> Labels(const std::vector<LabelNode>& nodes) {
  std::vector<std::string> labels;
  for (const LabelNode& node : nodes) labels.push_back(node.label.str());
  return labels;
}

// The system label is the name, four spaces, the bus type and " (2-Wire System)". Units follow a
// childless host item and show "( __n )" ids in id order.
TEST_F(SystemTree, TwoWireUnitsShowTheirIdsAndComeInIdOrder) {
  const LabelNode system = Node("O'Hara two wire");
  EXPECT_EQ(system.label, "O'Hara two wire    IVC PRO (2-Wire System)");
  const std::vector<std::string> units = Labels(system.children);
  ASSERT_EQ(units.size(), 4u);  // the host item, then RTU0 first
  EXPECT_EQ(units[0], "Host    IVC PRO");
  EXPECT_TRUE(system.children[0].children.empty());
  EXPECT_NE(units[1].find("    ( __0 ) RTU0"), std::string::npos) << units[1];
  EXPECT_NE(units[2].find("    ( __1 ) RTU1"), std::string::npos) << units[2];
  EXPECT_NE(units[3].find("    ( __2 ) RTU2"), std::string::npos) << units[3];
  // RTU0's first card carries the two-wire firmware in its label and holds eight I/Os, listed as
  // "IOn: kind    name".
  const LabelNode& card = system.children[1].children.at(0);
  EXPECT_EQ(card.label, "797 Card 0 Firmware 2-WireRTU v1.00");
  EXPECT_EQ(Labels(card.children).at(0), "IO1: DI    DI1");
  EXPECT_EQ(card.children.size(), 8u);
}

// Radio systems list the host first, then the base, then the RTUs by name. Only card 0 of an RTU
// shows a firmware label.
TEST_F(SystemTree, RadioSystemsShowTheBaseFirstThenTheUnitsByName) {
  const LabelNode system = Node("North  field    pumps");
  const std::vector<std::string> units = Labels(system.children);
  ASSERT_EQ(units.size(), 5u);
  EXPECT_EQ(units[0], "Host    MODBUS");
  EXPECT_TRUE(system.children[0].children.empty());
  EXPECT_NE(units[1].find("    Base"), std::string::npos);
  EXPECT_NE(units[2].find("    RTU1"), std::string::npos);
  EXPECT_EQ(Labels(system.children[2].children),
            (std::vector<std::string>{"742 Card 0 Firmware TavixRemote v" + LatestRemote(), "753 Card 1", "758 Card 2"}));
}

// Every item of both systems resolves back to the rows it was made from,
// also with a memory total after a unit's name; the host item to the
// system's host unit, never to a unit of the same name.
TEST_F(SystemTree, EveryItemResolvesToItsSystemUnitCardAndIO) {
  sqlite3* db = folder_.User();
  int ios = 0;
  for (const char* name : {"North  field    pumps", "O'Hara two wire"}) {
    const LabelNode system = Node(name);
    const int systemId = configdb::GetSystemId(db, name);
    ASSERT_FALSE(system.children.empty());
    // Paths start with the root label "Systems", then the system label, then the unit label. The
    // host item's label must resolve to a host unit of this same system.
    const ItemPath hostPath{"Systems", system.label, system.children[0].label};
    const int hostId = UnitIdOfPath(db, hostPath);
    ASSERT_GT(hostId, 0);
    EXPECT_TRUE(configdb::IsHostUnit(db, hostId));
    EXPECT_EQ(configdb::GetUnitSystemId(db, hostId), systemId);
    // A path that stops at a unit has no card, so CardIdOfPath returns -1.
    EXPECT_EQ(CardIdOfPath(db, hostPath), -1);
    for (std::size_t at = 1; at < system.children.size(); ++at) {
      const LabelNode& unit = system.children[at];
      // Each unit is resolved twice, the second time with a memory-total suffix that the lookup
      // must ignore.
      for (const CString& unitLabel : {unit.label, unit.label + " (total 96 bytes)"}) {
        const ItemPath unitPath{"Systems", system.label, unitLabel};
        EXPECT_EQ(SystemNameOfPath(unitPath), name);
        const int unitId = UnitIdOfPath(db, unitPath);
        ASSERT_GT(unitId, 0) << unitLabel.str();
        EXPECT_FALSE(configdb::IsHostUnit(db, unitId)) << unitLabel.str();
        EXPECT_EQ(configdb::GetUnitSystemId(db, unitId), systemId);
        // The ESN parsed from the label, looked up within this system, must lead to the same unit
        // description as the id resolved from the path.
        EXPECT_EQ(UnitDescriptionByEsn(db, ParseUnitLabel(unitLabel).esn, systemId),
                  configdb::GetUnitDescription(db, unitId));
        EXPECT_EQ(CardIdOfPath(db, unitPath), -1);
        for (const LabelNode& card : unit.children) {
          ItemPath cardPath = unitPath;
          cardPath.push_back(card.label);
          const int cardId = CardIdOfPath(db, cardPath);
          // The card id from the path must name exactly one card row of this unit, so a card of a
          // same-numbered card in another unit would fail.
          EXPECT_EQ(Column(db, "SELECT CardNumber FROM TempCards WHERE UnitID = " + std::to_string(unitId) +
                                   " AND CardID = " + std::to_string(cardId))
                        .size(),
                    1u)
              << card.label.str();
          for (const LabelNode& io : card.children) {
            ItemPath ioPath = cardPath;
            ioPath.push_back(io.label);
            const int ioId = IOIdOfPath(db, ioPath);
            ASSERT_GT(ioId, 0) << io.label.str();
            // The I/O number parsed from a label like "IO1: DI    DI1" must equal the stored
            // IONumber of the resolved IOID.
            EXPECT_EQ(Column(db, "SELECT IONumber FROM TempIOs WHERE IOID = " + std::to_string(ioId)).at(0),
                      std::to_string(IONumberOfLabel(io.label)));
            ++ios;
          }
        }
      }
    }
  }
  // Guards against the loops passing without ever reaching an I/O.
  EXPECT_GT(ios, 40);
  EXPECT_EQ(SystemNameOfPath({"Systems"}), "");
  EXPECT_EQ(UnitIdOfPath(db, {"Systems", "x    MODBUS (Tavix System)"}), -1);
  // A label no unit has resolves to nothing, also one with a quote in it.
  EXPECT_EQ(UnitIdOfPath(db, {"Systems", "O'Hara two wire    IVC PRO (2-Wire System)", "Unit 1' OR '1'='1    x"}), 0);
}

TEST_F(SystemTree, ReadingOneCardsIOsAgain) {
  sqlite3* db = folder_.User();
  // Reads RTU2 of system 1, the radio system, and its card 1.
  const std::string unit = Column(db, "SELECT UnitID FROM TempBaseUnit WHERE Description = 'RTU2' AND SystemID = 1").at(0);
  const std::string card = Column(db, "SELECT CardID FROM TempCards WHERE CardNumber = 1 AND UnitID = " + unit).at(0);
  EXPECT_EQ(Labels(ReadIONodes(db, std::stoi(unit), std::stoi(card))),
            (std::vector<std::string>{"IO1: DI    DI1", "IO2: DI    DI2", "IO3: DO    DO3"}));
}

// Each case resets RTU1's firmware and deletes system 1's host row, then one repair must restore
// both.
TEST_F(SystemTree, RepairsFillMissingFirmwareVersionsAndTheHostRecord) {
  sqlite3* db = folder_.User();
  // A placeholder below "0.1" (byte order) or none gets the lowest release;
  // "0.1" itself and a real version are kept.
  const struct {
    const char* stored;
    std::string expected;
  } cases[] = {{"0.05", LowestRemote()}, {"", LowestRemote()}, {"0.00", LowestRemote()}, {"0.1", "0.1"},
               {"2.52", "2.52"}};
  for (const auto& c : cases) {
    sqlite3_exec(db, ("UPDATE TempBaseUnit SET FirmwareVersion = '" + std::string(c.stored) +
                      "' WHERE Description = 'RTU1' AND SystemID = 1; DELETE FROM TempHost WHERE SystemID = 1")
                         .c_str(),
                 nullptr, nullptr, nullptr);
    const TreeSystemRow system = ReadTreeSystems(db, "North  field    pumps").at(0);
    RepairSystemForTree(db, nullptr, system);
    EXPECT_EQ(Column(db, "SELECT FirmwareVersion FROM TempBaseUnit WHERE Description = 'RTU1' AND SystemID = 1").at(0),
              c.expected)
        << c.stored;
    EXPECT_EQ(Column(db, "SELECT COUNT(*) FROM TempHost WHERE SystemID = 1").at(0), "1");
  }
  // With every version already filled by the loop, nothing is left and the call returns 0.
  EXPECT_EQ(FillMissingFirmwareVersions(db, 1), 0);
}

TEST_F(SystemTree, UnitTypeCountsByPlatform) {
  sqlite3* db = folder_.User();
  // Units are counted by the CardType of their card 1, so three units give "753=3".
  EXPECT_EQ(UnitTypeCountsText(db, 1), "753=3");
  sqlite3_exec(db, "UPDATE TempCards SET CardType = '' WHERE CardNumber = 1 AND UnitID = (SELECT UnitID FROM "
                   "TempBaseUnit WHERE Description = 'RTU3' AND SystemID = 1)",
               nullptr, nullptr, nullptr);
  // Clearing RTU3's card 1 type moves that unit to "Part def", and the other two units stay "753".
  EXPECT_EQ(UnitTypeCountsText(db, 1), "Part def=1, 753=2");
  // An unknown system id gives an empty text.
  EXPECT_EQ(UnitTypeCountsText(db, 99), "");
}

// The repairs of a fill on the standard user database (a prepared file).
// Filling the tree again must cost a read, not a write, when nothing is
// missing; a missing parameter still comes back.
class TreeRepairs : public ::testing::Test {
protected:
  // Finds the standard system's name by id, reads its tree row and runs the repair with both the
  // user and the catalogue connection.
  void Repair(int systemId) {
    const CString name = testsupport::userdb::StandardSystemOf(systemId).name;
    RepairSystemForTree(db_.User(), db_.Catalogue(), ReadTreeSystems(db_.User(), name).at(0));
  }
  // Changes committed to the file by any other connection move this.
  long long FileVersion() { return testsupport::QueryInt(reader_, "PRAGMA data_version"); }
  long long Count(const std::string& sql) { return testsupport::QueryInt(db_.User(), sql); }

  // reader_ is a second, read-only connection. Its data_version changes only when another
  // connection, here db_.User(), commits to the file.
  void SetUp() override {
    ASSERT_EQ(sqlite3_open_v2(db_.UserPath().c_str(), &reader_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(reader_); }

  testsupport::UserDbFixture db_;
  sqlite3* reader_ = nullptr;
};

// The statements run on a connection that write parameter rows, each once.
class ParamWrites {
public:
  // SQLITE_TRACE_STMT calls Seen as each statement starts. The destructor removes the trace, so
  // the recording ends when the object leaves scope.
  explicit ParamWrites(sqlite3* db) : db_(db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &ParamWrites::Seen, this); }
  ~ParamWrites() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  const std::set<std::string>& Statements() const { return statements_; }

private:
  // For statement traces the pointer argument is the sqlite3_stmt. sqlite3_sql gives its prepared
  // text, so repeated runs of one statement enter the set once.
  static int Seen(unsigned, void* self, void* stmt, void*) {
    const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    // rfind(prefix, 0) == 0 tests only the start, so a statement that begins with whitespace or
    // WITH is not counted as a write.
    const bool writes = sql.rfind("INSERT", 0) == 0 || sql.rfind("UPDATE", 0) == 0 || sql.rfind("DELETE", 0) == 0;
    if (writes && sql.find("TempIOParams") != std::string::npos) static_cast<ParamWrites*>(self)->statements_.insert(sql);
    return 0;
  }
  sqlite3* db_;
  std::set<std::string> statements_;
};

TEST_F(TreeRepairs, ACompleteSystemIsOnlyRead) {
  // The first repair may write, and it leaves the lookup indexes behind.
  Repair(testsupport::userdb::kModbusDefault);  // the first fill makes the lookup indexes
  const long long version = FileVersion();
  const int changes = sqlite3_total_changes(db_.User());
  ParamWrites writes(db_.User());
  Repair(testsupport::userdb::kModbusDefault);
  Repair(testsupport::userdb::kModbusDefault);
  // data_version catches commits from this file's writer, and total_changes catches row changes
  // made on that same connection, so both views of the file must stay still.
  EXPECT_EQ(FileVersion(), version);
  EXPECT_EQ(sqlite3_total_changes(db_.User()), changes);
  EXPECT_EQ(writes.Statements(), std::set<std::string>{});
  // Kept for the next fill.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TempIOParams_ByIOAndName'"), 1);
}

TEST_F(TreeRepairs, AMissingParameterComesBackOnTheNextFill) {
  Repair(testsupport::userdb::kModbusDefault);
  const int value = db_.ParamId(testsupport::userdb::kModbusDefault, "DI", "value");
  const std::string io = std::to_string(db_.IoId(testsupport::userdb::kModbusDefault, "DI"));
  const std::string row = "SELECT ParamName, DataType, Access, Storage, Value FROM TempIOParams WHERE IOID = " + io +
                          " AND ParamName = 'value'";
  const std::vector<std::string> before = testsupport::QueryRows(db_.User(), row);
  ASSERT_EQ(before.size(), 1u);
  const long long params = Count("SELECT COUNT(*) FROM TempIOParams");
  // The restored row must get an id above this maximum, not reuse the deleted one.
  const long long highest = Count("SELECT MAX(IOParamID) FROM TempIOParams");
  db_.Exec("DELETE FROM TempIOParams WHERE IOParamID = " + std::to_string(value));
  const long long version = FileVersion();

  Repair(testsupport::userdb::kModbusDefault);
  EXPECT_EQ(testsupport::QueryRows(db_.User(), row), before);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempIOParams"), params);
  // A fresh id, after every other.
  EXPECT_GT(Count("SELECT IOParamID FROM TempIOParams WHERE IOID = " + io + " AND ParamName = 'value'"), highest);
  // The file version moves, showing that the repair committed a write.
  EXPECT_NE(FileVersion(), version);
}

// Repairing the MODBUS system must leave the IVC MUX system's missing parameter alone; only that
// system's own repair restores it, adding one row.
TEST_F(TreeRepairs, AParameterMissingInAnotherSystemIsLeftToItsOwnFill) {
  db_.Exec("DELETE FROM TempIOParams WHERE IOParamID = " +
           std::to_string(db_.ParamId(testsupport::userdb::kIvcMux, "DI", "value")));
  const long long params = Count("SELECT COUNT(*) FROM TempIOParams");
  {
    ParamWrites writes(db_.User());
    Repair(testsupport::userdb::kModbusDefault);
    EXPECT_EQ(writes.Statements(), std::set<std::string>{});
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempIOParams"), params);
  Repair(testsupport::userdb::kIvcMux);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TempIOParams"), params + 1);
}

}  // namespace
