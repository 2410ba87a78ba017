// The system tree's items read from a real working copy, and every item
// resolved back to its system, unit, card and I/O.
#include <gtest/gtest.h>

#include "configdb/record_lookups.h"
#include "ioconfig/editor/system_tree_fill.h"
#include "ioconfig/editor/tree_identity.h"
#include "ioconfig/editor/tree_labels.h"
#include "ioconfig/jobs/firmware_versions.h"
#include "ioconfig/jobs/unit_type_counts.h"
#include "tests/ioconfig/editor/editor_test_support.h"

namespace {

using namespace ioconfig;
using editortest::Column;

class SystemTree : public ::testing::Test {
protected:
  void SetUp() override {
    editortest::SystemShape radio = editortest::Radio("North  field    pumps", "MODBUS", 3);
    radio.cardsPerUnit = 3;
    folder_.Build({radio, editortest::TwoWire("O'Hara two wire", "IVC PRO", 2)});
  }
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
  editortest::ProgramFolder folder_;
};

std::vector<std::string> Labels(const std::vector<LabelNode>& nodes) {
  std::vector<std::string> labels;
  for (const LabelNode& node : nodes) labels.push_back(node.label.str());
  return labels;
}

TEST_F(SystemTree, TwoWireUnitsShowTheirIdsAndComeInIdOrder) {
  const LabelNode system = Node("O'Hara two wire");
  EXPECT_EQ(system.label, "O'Hara two wire    IVC PRO (2-Wire System)");
  const std::vector<std::string> units = Labels(system.children);
  ASSERT_EQ(units.size(), 3u);  // RTU0 first; the host never shows
  EXPECT_NE(units[0].find("    ( __0 ) RTU0"), std::string::npos) << units[0];
  EXPECT_NE(units[1].find("    ( __1 ) RTU1"), std::string::npos) << units[1];
  EXPECT_NE(units[2].find("    ( __2 ) RTU2"), std::string::npos) << units[2];
  const LabelNode& card = system.children[0].children.at(0);
  EXPECT_EQ(card.label, "797 Card 0 Firmware 2-WireRTU v1.00");
  EXPECT_EQ(Labels(card.children).at(0), "IO1: DI    DI1");
  EXPECT_EQ(card.children.size(), 8u);
}

TEST_F(SystemTree, RadioSystemsShowTheBaseFirstThenTheUnitsByName) {
  const LabelNode system = Node("North  field    pumps");
  const std::vector<std::string> units = Labels(system.children);
  ASSERT_EQ(units.size(), 4u);
  EXPECT_NE(units[0].find("    Base"), std::string::npos);
  EXPECT_NE(units[1].find("    RTU1"), std::string::npos);
  EXPECT_EQ(Labels(system.children[1].children),
            (std::vector<std::string>{"742 Card 0 Firmware TavixRemote v" + LatestRemote(), "753 Card 1", "758 Card 2"}));
}

// Every item of both systems resolves back to the rows it was made from,
// also with a memory total after a unit's name.
TEST_F(SystemTree, EveryItemResolvesToItsSystemUnitCardAndIO) {
  sqlite3* db = folder_.User();
  int ios = 0;
  for (const char* name : {"North  field    pumps", "O'Hara two wire"}) {
    const LabelNode system = Node(name);
    const int systemId = configdb::GetSystemId(db, name);
    for (const LabelNode& unit : system.children) {
      for (const CString& unitLabel : {unit.label, unit.label + " (total 96 bytes)"}) {
        const ItemPath unitPath{"Systems", system.label, unitLabel};
        EXPECT_EQ(SystemNameOfPath(unitPath), name);
        const int unitId = UnitIdOfPath(db, unitPath);
        ASSERT_GT(unitId, 0) << unitLabel.str();
        EXPECT_EQ(configdb::GetUnitSystemId(db, unitId), systemId);
        EXPECT_EQ(UnitDescriptionByEsn(db, ParseUnitLabel(unitLabel).esn, systemId),
                  configdb::GetUnitDescription(db, unitId));
        EXPECT_EQ(CardIdOfPath(db, unitPath), -1);
        for (const LabelNode& card : unit.children) {
          ItemPath cardPath = unitPath;
          cardPath.push_back(card.label);
          const int cardId = CardIdOfPath(db, cardPath);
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
            EXPECT_EQ(Column(db, "SELECT IONumber FROM TempIOs WHERE IOID = " + std::to_string(ioId)).at(0),
                      std::to_string(IONumberOfLabel(io.label)));
            ++ios;
          }
        }
      }
    }
  }
  EXPECT_GT(ios, 40);
  EXPECT_EQ(SystemNameOfPath({"Systems"}), "");
  EXPECT_EQ(UnitIdOfPath(db, {"Systems", "x    MODBUS (Tavix System)"}), -1);
  // A label no unit has resolves to nothing, also one with a quote in it.
  EXPECT_EQ(UnitIdOfPath(db, {"Systems", "O'Hara two wire    IVC PRO (2-Wire System)", "Unit 1' OR '1'='1    x"}), 0);
}

TEST_F(SystemTree, ReadingOneCardsIOsAgain) {
  sqlite3* db = folder_.User();
  const std::string unit = Column(db, "SELECT UnitID FROM TempBaseUnit WHERE Description = 'RTU2' AND SystemID = 1").at(0);
  const std::string card = Column(db, "SELECT CardID FROM TempCards WHERE CardNumber = 1 AND UnitID = " + unit).at(0);
  EXPECT_EQ(Labels(ReadIONodes(db, std::stoi(unit), std::stoi(card))),
            (std::vector<std::string>{"IO1: DI    DI1", "IO2: DI    DI2", "IO3: DO    DO3"}));
}

TEST_F(SystemTree, RepairsFillMissingFirmwareVersionsAndTheHostRecord) {
  sqlite3* db = folder_.User();
  sqlite3_exec(db, "UPDATE TempBaseUnit SET FirmwareVersion = '0.1' WHERE Description = 'RTU1' AND SystemID = 1; "
                   "DELETE FROM TempHost WHERE SystemID = 1",
               nullptr, nullptr, nullptr);
  const TreeSystemRow system = ReadTreeSystems(db, "North  field    pumps").at(0);
  RepairSystemForTree(db, nullptr, system);
  EXPECT_EQ(Column(db, "SELECT FirmwareVersion FROM TempBaseUnit WHERE Description = 'RTU1' AND SystemID = 1").at(0),
            LatestRemote());
  EXPECT_EQ(Column(db, "SELECT COUNT(*) FROM TempHost WHERE SystemID = 1").at(0), "1");
  EXPECT_EQ(FillMissingFirmwareVersions(db, 1), 0);
}

TEST_F(SystemTree, UnitTypeCountsByPlatform) {
  sqlite3* db = folder_.User();
  EXPECT_EQ(UnitTypeCountsText(db, 1), "753=3");
  sqlite3_exec(db, "UPDATE TempCards SET CardType = '' WHERE CardNumber = 1 AND UnitID = (SELECT UnitID FROM "
                   "TempBaseUnit WHERE Description = 'RTU3' AND SystemID = 1)",
               nullptr, nullptr, nullptr);
  EXPECT_EQ(UnitTypeCountsText(db, 1), "Part def=1, 753=2");
  EXPECT_EQ(UnitTypeCountsText(db, 99), "");
}

}  // namespace
