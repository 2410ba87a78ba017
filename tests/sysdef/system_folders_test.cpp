// Where a system's folder is found: the exact version, the half-hour tries
// within a day, what each result means; the stamps moved by seconds, the
// folders made on request and the file search of the loader.
#include "tests/sysdef/sysdef_fixture.h"

#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/loader/export_stamp.h"
#include "sysdef/loader/file_search.h"
#include "tests/support/scripted_message_boxes.h"

namespace sysdeftest {
namespace {

// Reads the process's working folder with getcwd into a 4096-byte buffer and gives an empty string
// when getcwd fails; the nearby-versions test compares a read taken before any selection with one
// taken after.
std::string WorkingFolder() {
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? cwd : "";
}

// Each test gets a fresh temporary program folder. home_ is built from program_.Path() in the
// initializer list, which works because program_ is declared first and so is constructed before
// home_.
class FolderTest : public ::testing::Test {
protected:
  FolderTest() : home_(program_.Path()) {}

  // Both helpers fix the system name to Riverside: Make creates the version folder under this
  // test's program folder and returns its path, and Select asks model_ for that system at a
  // version with the create flag off.
  std::string Make(const std::string& version) { return MakeVersionFolder(program_.Path(), "Riverside", version); }
  int Select(const std::string& version) { return model_.SelectSystem("Riverside", version, false); }

  testsupport::TempFolder program_;
  ProgramFolderScope home_;
  sysdef::SystemCompiler model_;
  testsupport::ScriptedMessageBoxes boxes_;  // none expected
};

// The same version is selected twice, so the only difference between the two results is the
// Riverside.tvz file written in between: kVersionFolderFound without it, kVersionFolderWithArchive
// with it.
TEST_F(FolderTest, ExactVersionAndItsArchive) {
  const std::string folder = Make("20240101_120000");
  EXPECT_EQ(Select("20240101_120000"), sysdef::kVersionFolderFound);
  EXPECT_EQ(model_.loadFolder, folder);
  EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, "Riverside.tvz"), "archive"));
  EXPECT_EQ(Select("20240101_120000"), sysdef::kVersionFolderWithArchive) << "*.tvz in any case";
}

// Result 4 goes with loadFolder set to the nearby folder and 3 with loadFolder empty, as the
// loop's check shows. Traced against the wanted 20240101_120000: 20240102_120000 is exactly a day
// later and is found. 20240102_123000 is a day and half an hour away and is not. 20240101_121500
// is only 15 minutes away but falls between half-hour steps, so it is not found either.
TEST_F(FolderTest, NearbyVersionsWithinADay) {
  const std::string cwd = WorkingFolder();
  const std::string current = platform::CurrentFolder();
  struct Case {
    const char* present;
    int result;
  };
  // Wanted 20240101_120000: half an hour later is the first try; a day
  // and a half-hour either side is too far. Later wins over earlier at the
  // same distance.
  const Case cases[] = {{"20240101_123000", 4}, {"20240101_113000", 4}, {"20240102_120000", 4},
                        {"20231231_120000", 4}, {"20240102_123000", 3}, {"20240102_130000", 3},
                        {"20240101_121500", 3}};
  // Each case builds its own program folder, scope and model, so a folder made for one case cannot
  // be picked in another.
  for (const Case& c : cases) {
    testsupport::TempFolder program;
    ProgramFolderScope home(program.Path());
    const std::string folder = MakeVersionFolder(program.Path(), "Riverside", c.present);
    sysdef::SystemCompiler model;
    EXPECT_EQ(model.SelectSystem("Riverside", "20240101_120000", false), c.result) << c.present;
    EXPECT_EQ(model.loadFolder, c.result == 4 ? folder : "") << c.present;
    EXPECT_EQ(model.systemVersion, "20240101_120000") << "the wanted version stays the model's";
  }
  // With folders half an hour before and after the wanted stamp both present, the base name of
  // loadFolder shows which side the search took.
  Make("20240101_113000");
  Make("20240101_123000");
  EXPECT_EQ(Select("20240101_120000"), 4);
  EXPECT_EQ(platform::BaseName(model_.loadFolder), "20240101_123000");
  // The working folder is checked both through getcwd and through platform::CurrentFolder, against
  // values read before any selection ran.
  EXPECT_EQ(WorkingFolder(), cwd) << "nothing changes the current folder";
  EXPECT_EQ(platform::CurrentFolder(), current);
}

TEST_F(FolderTest, AVersionThatIsNoStampFindsOnlyItsOwnFolder) {
  // An unreadable stamp must not turn into some fixed time and pick an
  // unrelated folder.
  Make("20200202_120000");
  // The two folders sit at 20200202_120000, the stamp ShiftStamp returns for unreadable input, and
  // half an hour after it. A version that fell back to that stamp would therefore find one of
  // them.
  Make("20200202_123000");
  EXPECT_EQ(Select("garbage"), sysdef::kVersionFolderMissing);
  EXPECT_EQ(Select("2024x101_120000"), sysdef::kVersionFolderMissing);
  EXPECT_TRUE(model_.loadFolder.empty());
  // Once a folder is named exactly after the unreadable version, the exact-name lookup still finds
  // it.
  Make("garbage");
  EXPECT_EQ(Select("garbage"), sysdef::kVersionFolderFound);
}

TEST_F(FolderTest, WhatEachResultSays) {
  // An empty system name is refused, yet the check below finds Tavix_Systems already created under
  // the program folder.
  EXPECT_EQ(model_.SelectSystem("", "20240101_120000", false), sysdef::kNoSystemName);
  EXPECT_TRUE(platform::FolderExists(platform::JoinPath(program_.Path(), "Tavix_Systems")))
      << "the systems folder is made on the way";
  EXPECT_EQ(model_.SelectSystem("Elsewhere", "20240101_120000", true), sysdef::kSystemFolderMissing)
      << "the create flag makes only the systems folder";
  Make("20240101_120000");
  // Riverside/20240101_120000 exists at this point, so the kVersionFolderMissing for an empty
  // version comes from the version alone.
  EXPECT_EQ(model_.SelectSystem("Riverside", "", false), sysdef::kVersionFolderMissing);
  // Names from outside stay inside the systems folder.
  EXPECT_EQ(model_.SelectSystem("../Riverside", "20240101_120000", false), sysdef::kSystemFolderMissing);
  // Whatever systemFolder holds after the refused name, its parent is the systems folder.
  EXPECT_EQ(platform::DirName(model_.systemFolder), platform::JoinPath(program_.Path(), "Tavix_Systems"));
}

TEST(SystemFolders, NamesWithSeparatorsOrDotsAreRefused) {
  // Names a device reports: one that is no plain folder name is refused even
  // where a folder of its safe form exists, and nothing is made outside the
  // systems folder.
  testsupport::TempFolder program;
  ProgramFolderScope home(program.Path());
  // Found paths are compared against this string, so the expected versionFolder is joined with '/'
  // separators.
  const std::string systems = program.Path() + "/Tavix_Systems";
  MakeVersionFolder(program.Path(), "Farm", "20240101_000000");
  // Farm..North/..20240101 exists to show that a name merely containing dots is accepted. Farm
  // also exists, yet Farm\..\x is still refused.
  MakeVersionFolder(program.Path(), "Farm..North", "..20240101");
  sysdef::SystemCompiler model;
  struct Case {
    const char* name;
    const char* version;
    int located;
  } cases[] = {
      {"..", "20240101_000000", sysdef::kSystemFolderMissing},
      {".", "20240101_000000", sysdef::kSystemFolderMissing},
      {"../../outside", "20240101_000000", sysdef::kSystemFolderMissing},
      {"Farm\\..\\x", "20240101_000000", sysdef::kSystemFolderMissing},
      {"Farm/", "20240101_000000", sysdef::kSystemFolderMissing},
      {"Farm", "..", sysdef::kVersionFolderMissing},
      {"Farm", "../../../outside", sysdef::kVersionFolderMissing},
      {"Farm", "a\\b", sysdef::kVersionFolderMissing},
      {"Farm", "20240101_000000/", sysdef::kVersionFolderMissing},
      {"Farm", "20240101_000000", sysdef::kVersionFolderFound},
      {"Farm..North", "..20240101", sysdef::kVersionFolderFound},  // dots inside a name are fine
  };
  for (const Case& c : cases) {
    // The create flag is on for every case. The checks after the loop can then show that no
    // refused name made a folder: outside and x at the program level, or x inside Tavix_Systems.
    EXPECT_EQ(model.SelectSystem(c.name, c.version, true), c.located) << c.name << " " << c.version;
    if (c.located == sysdef::kVersionFolderFound) {
      EXPECT_EQ(model.versionFolder, systems + "/" + c.name + "/" + c.version);
      EXPECT_EQ(model.loadFolder, model.versionFolder);
    } else {
      // A refused name leaves both versionFolder and loadFolder empty on the shared model; the two
      // found cases come last in the table.
      EXPECT_TRUE(model.versionFolder.empty()) << c.name << " " << c.version;
      EXPECT_TRUE(model.loadFolder.empty()) << c.name << " " << c.version;
    }
  }
  EXPECT_FALSE(platform::FolderExists(program.Path() + "/outside"));
  EXPECT_FALSE(platform::FolderExists(program.Path() + "/x"));
  EXPECT_FALSE(platform::FolderExists(systems + "/x"));
}

// Worked values: 1800 seconds forward moves 12:00:00 to 12:30:00, and 1800 back from midnight of
// 20240101 crosses into 20231231 at 23:30:00. An hour after 20240228_233000 lands on 20240229, the
// leap day of 2024. Text that is no stamp yields the fixed 20200202_120000.
TEST(ExportStamps, ShiftedBySeconds) {
  EXPECT_EQ(sysdef::ShiftStamp("20240101_120000", 1800), "20240101_123000");
  EXPECT_EQ(sysdef::ShiftStamp("20240101_000000", -1800), "20231231_233000");
  EXPECT_EQ(sysdef::ShiftStamp("20240228_233000", 3600), "20240229_003000");
  EXPECT_EQ(sysdef::ShiftStamp("not a stamp", 1800), "20200202_120000");
}

TEST(SystemFolders, MakeFolderPathBelowTheProgramFolder) {
  testsupport::TempFolder program;
  ProgramFolderScope home(program.Path());
  // MakeFolderPath takes a path relative to the program folder, accepts '\' as well as '/', and
  // creates every missing level, here four deep.
  EXPECT_TRUE(sysdef::SystemCompiler::MakeFolderPath("Tavix_Systems\\Riverside\\Reports\\Hailers"));
  EXPECT_TRUE(platform::FolderExists(program.File("Tavix_Systems/Riverside/Reports/Hailers")));
  EXPECT_TRUE(sysdef::SystemCompiler::MakeFolderPath("Tavix_Systems/Riverside")) << "existing folders are fine";
  // A path that climbs out of the program folder through '..' returns false and creates nothing
  // there.
  EXPECT_FALSE(sysdef::SystemCompiler::MakeFolderPath("Tavix_Systems/../../outside"));
  EXPECT_FALSE(platform::FolderExists(program.File("../outside")));

  // A file in the way: the box, and false.
  EXPECT_TRUE(platform::WriteFileAtomic(program.File("Blocked"), "x"));
  // The box is scripted before the call. Creating Reports under the file Blocked fails, and
  // MakeFolderPath shows that message and returns false.
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("Can't create directory for Tavix Systems");
  EXPECT_FALSE(sysdef::SystemCompiler::MakeFolderPath("Blocked/Reports"));
}

TEST(SystemFolders, FileSearchIgnoresCaseAndEndsClosed) {
  testsupport::TempFolder folder;
  for (const char* name : {"Host.tavix", "pump.TAVIX", "notes.txt"})
    EXPECT_TRUE(platform::WriteFileAtomic(folder.File(name), "x"));
  EXPECT_TRUE(platform::CreateFolder(folder.File("sub.tavix")));
  std::vector<std::string> found;
  std::string name;
  // The first call opens a search with a wildcard pattern and returns the first match. Each later
  // call with an empty pattern continues it, and a 0 return ends the loop. The folder sub.tavix
  // matches the pattern but is left out, and notes.txt does not match.
  for (int more = sysdef::FindFileNext(folder.File("*.tavix"), &name); more; more = sysdef::FindFileNext("", &name))
    found.push_back(name);
  EXPECT_EQ(found, (std::vector<std::string>{"Host.tavix", "pump.TAVIX"})) << "files only, in name order";
  EXPECT_EQ(sysdef::FindFileNext("", &name), 0) << "the search closed after its last file";
  // An exact name given in another case still finds the file and reports its stored spelling.
  EXPECT_EQ(sysdef::FindFileNext(folder.File("HOST.TAVIX"), &name), 1);
  EXPECT_EQ(name, "Host.tavix");
  // Continuing after the only match of that exact name returns 0, with a null name pointer as well
  // as with a real one.
  EXPECT_EQ(sysdef::FindFileNext("", nullptr), 0);
  EXPECT_EQ(sysdef::FindFileNext("", &name), 0) << "closed";
  // A pattern inside a folder that does not exist returns 0.
  EXPECT_EQ(sysdef::FindFileNext(folder.File("missing/*.tavix"), &name), 0);
}

}  // namespace
}  // namespace sysdeftest
