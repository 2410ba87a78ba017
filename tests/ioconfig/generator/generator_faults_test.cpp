// What the generator does with a working copy it cannot read or write, and
// with whatever an import can bring: names with slashes, quotes and line
// breaks, names equal once made file-name safe, orphan map rows.
#include "configdb/utilities/file_utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/state/automation.h"
#include "sysdef/model/system_compiler.h"
#include "tests/ioconfig/generator/generator_fixture.h"
#include "tests/support/userdb/query.h"

namespace generatortest {
namespace {

using testsupport::userdb::kModbusDefault;

// The error text below shows this is the name of the system the fixture builds as system 1.
constexpr const char* kSystem = "Modbus Default";

class GeneratorFaultsTest : public GeneratorTest {
protected:
  // Generates, swaps into place and loads; the loaded model.
  void GenerateAndLoad(const std::string& name, sysdef::SystemCompiler& model) {
    // An empty path or "Thread_Canceled" means nothing was generated, so both stop the test here.
    const CString work = Generate(CString(name));
    ASSERT_FALSE(work.IsEmpty());
    ASSERT_NE(work, "Thread_Canceled");
    // The work folder is swapped into place before the model reads it. The automation sequence is
    // ended and quiet loading is turned off before the load.
    configdb::ReplaceWithTempFolder(work);
    sysdef::EndAutomationSequence();
    sysdef::QuietModelLoad() = false;
    model.systemName = name;
    // The version has to match the stamp of the generated folder for LoadSystem to find the files.
    model.systemVersion = Stamp(name);
    ASSERT_EQ(model.LoadSystem(sysdef::CaptureLink{}), sysdef::kLoaded) << model.loadErrors;
    EXPECT_EQ(model.loadErrors, "");
  }
};

TEST_F(GeneratorFaultsTest, UnitsThatCannotBeReadFailTheGeneration) {
  // With IsHost renamed, the unit query fails, and the generator shows sqlite's own message in one
  // Error box.
  db_.Exec("ALTER TABLE TempBaseUnit RENAME COLUMN IsHost TO WasHost");
  boxes_.Expect("could not be read");
  EXPECT_EQ(Generate(kSystem), "");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, "The units of system Modbus Default could not be read:\nno such column: IsHost");
  EXPECT_EQ(boxes_.Shown()[0].caption, "Error");
  // A failed read leaves no _TEMP folder behind.
  EXPECT_FALSE(platform::FolderExists(VersionFolder(kSystem) + "_TEMP"));
}

TEST_F(GeneratorFaultsTest, AUnitFileThatCannotBeCreatedFailsTheGeneration) {
  // A folder where the Logger's file would go.
  ASSERT_TRUE(platform::CreateFolder(platform::JoinPath(VersionFolder(kSystem) + "_TEMP", "Logger.tavix")));
  boxes_.Expect("Logger.tavix");
  EXPECT_EQ(Generate(kSystem), "");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text,
            "Can't write the file " + platform::JoinPath(VersionFolder(kSystem) + "_TEMP", "Logger.tavix"));
  // The files already written are removed, so the _TEMP folder ends empty.
  EXPECT_EQ(ReadFolder(VersionFolder(kSystem) + "_TEMP").size(), 0u) << "no half set is left";
}

TEST_F(GeneratorFaultsTest, ImportedNamesGiveFilesThatLoadInsideTheSystemsFolder) {
  const std::string name = "South 'yard'\r\n";
  // The name is set in both system tables, so the generator and the loader see the same
  // quote-and-CRLF name.
  db_.Exec("UPDATE TempSystems SET SystemName = 'South ''yard''' || char(13, 10) WHERE SystemID = 1");
  db_.Exec("UPDATE Systems SET SystemName = 'South ''yard''' || char(13, 10) WHERE SystemID = 1");
  // Names equal as they stand, equal once made safe, and the generator's own.
  for (const char* unit : {"Pump/1", "Pump_1", "pump_1", "Host", "Tables", "", "Pump/1", "../up"})
    db_.AddRemoteUnit(kModbusDefault, unit);
  const int quoted = db_.AddRemoteUnit(kModbusDefault, "quoted");
  db_.Exec("UPDATE TempBaseUnit SET Description = 'Pump ''A''' || char(10) || 'CRDESN( 1 )' WHERE UnitID = " +
           std::to_string(quoted));
  // Map rows of parameters that no longer exist.
  db_.Exec("INSERT INTO TempMODBUSMap (IOParamID, Access, Addr) VALUES (999999, 'R', 10100)");
  // These map rows point at a parameter that does not exist and at NULL. Generation and loading
  // must carry on past them.
  db_.Exec("INSERT INTO TempMODBUSMap (IOParamID, Access, Addr) VALUES (NULL, 'W', 5)");

  sysdef::SystemCompiler model;
  GenerateAndLoad(name, model);
  const long long units =
      testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempBaseUnit WHERE IsHost = 0 AND SystemID = 1");
  // Each non-host unit of system 1 is loaded, so no two units ended up sharing a file.
  EXPECT_EQ(static_cast<long long>(model.units.size()), units) << "every unit has a file of its own";

  const std::string version =
      platform::JoinPath(platform::JoinPath(SystemsFolder(), platform::MakeFileNameSafe(name)), Stamp(name));
  const auto files = ReadFolder(version);
  // Names that clash once made safe get " (2)", " (3)" and so on, and the clash ignores case.
  // "Host" and "Tables" give way to the generator's own files. An empty name becomes "Unit".
  // "../up" and the quote-and-line-break description are flattened to single names.
  for (const char* file : {"Pump_1.tavix", "Pump_1 (2).tavix", "Pump_1 (3).tavix", "pump_1 (4).tavix",
                           "Host (2).tavix", "Tables (2).tavix", "Unit.tavix", "Pump 'A'_CRDESN( 1 ).tavix",
                           "Host.tavix", "Tables.tavix", ".._up.tavix"}) {
    EXPECT_EQ(files.count(file), 1u) << file;
  }
  // Nothing outside the systems folder: the program folder holds only what
  // the fixture put there.
  std::vector<platform::FolderEntry> top;
  ASSERT_TRUE(platform::ListFolder(db_.Folder(), "*", top));
  // No .tavix file lands in the program folder.
  for (const platform::FolderEntry& e : top) EXPECT_EQ(e.name.find(".tavix"), std::string::npos) << e.name;
  std::vector<platform::FolderEntry> systems;
  ASSERT_TRUE(platform::ListFolder(SystemsFolder(), "*", systems));
  ASSERT_EQ(systems.size(), 1u);
  // The CR and LF of the system name each become an underscore in its folder name.
  EXPECT_EQ(systems[0].name, "South 'yard'__");
}

TEST_F(GeneratorFaultsTest, ASystemNameThatIsNoFolderNameIsRefused) {
  for (const char* name : {"North/South", "..", "a\\b"}) {
    db_.Exec(std::string("UPDATE TempSystems SET SystemName = '") + name + "' WHERE SystemID = 1");
    boxes_.Expect("cannot be written");
    // Each of these names is refused with a box, and the systems folder is never created.
    EXPECT_EQ(Generate(name), "") << name;
  }
  EXPECT_FALSE(platform::FolderExists(SystemsFolder()));
}

// A stored bus type names no table: the files are written without bus
// addresses, and the text never reaches a statement.
TEST_F(GeneratorFaultsTest, ABusTypeThatIsNoTableNameReachesNoStatement) {
  db_.Exec("UPDATE TempSystems SET BusType = 'MODBUS Map; DROP TABLE TempIOs; --' WHERE SystemID = 1");
  const CString work = Generate(kSystem);
  ASSERT_FALSE(work.IsEmpty());
  // TempIOs still exists, so the bus type text never ran as SQL.
  EXPECT_EQ(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'TempIOs'"), 1);
  std::string remote;
  ASSERT_TRUE(platform::ReadWholeFile(platform::JoinPath(work.str(), "Modbus Default remote.tavix"), remote));
  // With no usable map table, the remote file has values but no IOPMAP lines. The host file
  // repeats the bus type only inside a comment, and CtrlType is left empty.
  EXPECT_EQ(remote.find("IOPMAP"), std::string::npos);
  EXPECT_NE(remote.find("IOPVAL( 0, value, 0 )\r\n"), std::string::npos);
  std::string host;
  ASSERT_TRUE(platform::ReadWholeFile(platform::JoinPath(work.str(), "Host.tavix"), host));
  EXPECT_NE(host.find("// Bus type: MODBUS Map; DROP TABLE TempIOs; --\r\n"), std::string::npos);
  EXPECT_NE(host.find("PARVAL( CtrlType,  )\r\n"), std::string::npos);
}

TEST_F(GeneratorFaultsTest, ASystemWithoutAHostRowStillGetsItsHostFile) {
  // The host row is removed, yet Host.tavix is still written.
  db_.Exec("DELETE FROM TempBaseUnit WHERE IsHost = 1 AND SystemID = 1");
  const CString work = Generate(kSystem);
  ASSERT_FALSE(work.IsEmpty());
  std::string host;
  ASSERT_TRUE(platform::ReadWholeFile(platform::JoinPath(work.str(), "Host.tavix"), host));
  EXPECT_EQ(host.find("SYSDEF"), std::string::npos);
  // The file holds only its head and one empty line, and no SYSDEF entry.
  EXPECT_EQ(host.substr(host.size() - 4), "\r\n\r\n") << "the head and its empty line only";
}

}  // namespace
}  // namespace generatortest
