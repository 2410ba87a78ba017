// Systems parked under temporary names, the active mark and the removal of
// a system from the working copy.
#include <gtest/gtest.h>

#include "ioconfig/editor/window/system_records.h"
#include "platform/files.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/support/scripted_message_boxes.h"

namespace {

using namespace ioconfig;
using editortest::Column;

// Three systems are built in order, so A, B and C get SystemIDs 1, 2 and 3; the tests address B
// and C by those ids.
class SystemRecords : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.Build({editortest::Radio("A", "MODBUS", 1), editortest::Radio("B", "MODBUS", 1),
                   editortest::Radio("C", "IVC 64", 1)});
  }
  // The table name is pasted into the SQL, so callers pass only the fixed names "Systems" or
  // "TempSystems". Ordering by SystemID lists rows in id order, which puts an inserted id 9 after
  // the built ones.
  std::vector<std::string> Names(const char* table) {
    return Column(folder_.User(), std::string("SELECT SystemName FROM ") + table + " ORDER BY SystemID");
  }
  editortest::ProgramFolder folder_;
};

// The false argument runs the restore on the saved Systems table, with no deletion callback
// expected.
TEST_F(SystemRecords, SavedSystemsGetTheirNamesBackOrAreMarkedForDeletion) {
  sqlite3* db = folder_.User();
  // B parked, and a parked copy of A whose plain name exists.
  sqlite3_exec(db,
               "UPDATE Systems SET SystemName = 'B-AutoRenamedForChildImport!' WHERE SystemID = 2; INSERT INTO Systems "
               "(SystemID, SystemName, BusType) VALUES (9, 'A-AutoRenamedForChildImport!', 'MODBUS')",
               nullptr, nullptr, nullptr);
  std::vector<std::string> deleted;
  // B has no plain-named twin, so it gets "B" back. A already exists, so the parked copy with id 9
  // is not deleted here; it is renamed with "-DeleteThis" put before its suffix.
  RestoreAutoRenamedSystems(db, false, [&](const CString& name) { deleted.push_back(name.str()); });
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(Names("Systems"), (std::vector<std::string>{"A", "B", "C", "A-DeleteThis-AutoRenamedForChildImport!"}));
  // A second pass only shortens the marked row's final suffix.
  RestoreAutoRenamedSystems(db, false, {});
  // An empty std::function is passed as the callback; the test expects this pass only to strip the
  // trailing "-AutoRenamedForChildImport!" from the marked row.
  EXPECT_EQ(Names("Systems").back(), "A-DeleteThis");
}

// The true argument runs the restore on the working copy. Here a name already marked
// "-DeleteThis-" is handed to the callback, and a parked name with no twin (C) is restored.
TEST_F(SystemRecords, TheWorkingCopyDeletesParkedCopiesWhoseNameExists) {
  sqlite3* db = folder_.User();
  sqlite3_exec(db,
               "UPDATE TempSystems SET SystemName = 'C-AutoRenamedForChildImport!' WHERE SystemID = 3; "
               "UPDATE TempSystems SET SystemName = 'B-DeleteThis-AutoRenamedForChildImport!' WHERE SystemID = 2",
               nullptr, nullptr, nullptr);
  std::vector<std::string> deleted;
  // The restore only reports the name; this callback does the removal itself and checks that
  // DeleteSystemByName, given a null second argument, returns 0.
  auto remove = [&](const CString& name) {
    deleted.push_back(name.str());
    EXPECT_EQ(DeleteSystemByName(db, nullptr, name), 0);
  };
  RestoreAutoRenamedSystems(db, true, remove);
  EXPECT_EQ(deleted, (std::vector<std::string>{"B-DeleteThis-AutoRenamedForChildImport!"}));
  EXPECT_EQ(Names("TempSystems"), (std::vector<std::string>{"A", "C"}));
  // The deleted system took its units, cards, I/Os, parameters and host rows along.
  for (const char* sql : {"SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = 2",
                          "SELECT COUNT(*) FROM TempHost WHERE SystemID = 2",
                          "SELECT COUNT(*) FROM TempCards WHERE UnitID NOT IN (SELECT UnitID FROM TempBaseUnit)",
                          "SELECT COUNT(*) FROM TempIOParams WHERE IOID NOT IN (SELECT IOID FROM TempIOs)"}) {
    // The failing query is streamed into the message, so a leftover row points to its table.
    EXPECT_EQ(Column(db, sql).at(0), "0") << sql;
  }
  // The cascade must stay with system 2: C (id 3) keeps its units.
  EXPECT_NE(Column(db, "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = 3").at(0), "0");
}

TEST_F(SystemRecords, MarkingTheActiveSystem) {
  sqlite3* db = folder_.User();
  MarkActiveSystem(db, "B");
  EXPECT_EQ(Column(db, "SELECT SystemName FROM Systems WHERE Description = 'Active'"), std::vector<std::string>{"B"});
  // An unknown name still clears the old mark, leaving no system marked Active.
  MarkActiveSystem(db, "nobody's");
  EXPECT_TRUE(Column(db, "SELECT SystemName FROM Systems WHERE Description = 'Active'").empty());
  ActivateRequestedSystem(db, "C");
  EXPECT_EQ(Column(db, "SELECT SystemName FROM Systems WHERE Description = 'Active'"), std::vector<std::string>{"C"});
  // ActivateRequestedSystem, unlike MarkActiveSystem, keeps the existing mark when the name is
  // unknown.
  ActivateRequestedSystem(db, "missing");
  EXPECT_EQ(Column(db, "SELECT SystemName FROM Systems WHERE Description = 'Active'"), std::vector<std::string>{"C"});
}

TEST_F(SystemRecords, LeftoverTemporaryFilesGoOneOfEachKindAtATime) {
  // The names cover two kinds of leftovers ("…TVX}" and "{…}.expv3") and one name, keep.TVX, that
  // matches neither kind and must survive.
  for (const char* name : {"a.TVX}", "b.TVX}", "{Fake1}.expv3", "keep.TVX"}) {
    // ASSERT stops the test if a file cannot be written, before DeleteTempDbFiles runs on a
    // half-made folder.
    ASSERT_TRUE(platform::WriteFileAtomic(folder_.Path() + "/" + name, "x"));
  }
  DeleteTempDbFiles(folder_.Path().c_str());
  EXPECT_FALSE(platform::FileExists(folder_.Path() + "/a.TVX}"));
  // After one call, one of the two "TVX}" files is still there: a single call removes at most one
  // file of each kind.
  EXPECT_TRUE(platform::FileExists(folder_.Path() + "/b.TVX}"));
  EXPECT_FALSE(platform::FileExists(folder_.Path() + "/{Fake1}.expv3"));
  EXPECT_TRUE(platform::FileExists(folder_.Path() + "/keep.TVX"));
}

}  // namespace
