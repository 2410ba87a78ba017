// The file set of each export system and its files against golden files
// written by hand from the statement forms.
#include <algorithm>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/ioconfig/generator/generator_fixture.h"
#include "tests/support/userdb/query.h"

namespace generatortest {
namespace {

// A golden file as the generator must write it: CR LF line ends and the
// version folder in its Path line.
std::string Golden(const std::string& system, const std::string& file, const std::string& versionFolder) {
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(std::string(CORVANE_GOLDEN_DIR) + "/" + system + "/" + file, text)) << file;
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  const std::string mark = "{VERSION_FOLDER}";
  const std::size_t at = out.find(mark);
  if (at != std::string::npos) out.replace(at, mark.size(), versionFolder);
  return out;
}

class GoldenFilesTest : public GeneratorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenFilesTest, EveryFileEqualsItsGoldenFile) {
  const std::string system = GetParam();
  RecordingWorker worker;
  const CString work = Generate(CString(system), &worker);
  ASSERT_EQ(work.str(), VersionFolder(system) + "_TEMP");

  std::vector<platform::FolderEntry> golden;
  ASSERT_TRUE(platform::ListFolder(std::string(CORVANE_GOLDEN_DIR) + "/" + system, "*.tavix", golden));
  std::map<std::string, std::string> files = ReadFolder(work.str());
  for (const platform::FolderEntry& g : golden) {
    ASSERT_EQ(files.count(g.name), 1u) << g.name << " was not written";
    EXPECT_EQ(files[g.name], Golden(system, g.name, VersionFolder(system))) << g.name;
    files.erase(g.name);
  }
  // Besides the configuration files only the stamp, without a line end, and
  // the database copy.
  EXPECT_EQ(files["DateTime.txt"], Stamp(system));
  files.erase("DateTime.txt");
  ASSERT_EQ(files.count("TavixIOUser.TVX"), 1u);
  EXPECT_EQ(files["TavixIOUser.TVX"].substr(0, 15), "SQLite format 3");
  files.erase("TavixIOUser.TVX");
  EXPECT_TRUE(files.empty()) << files.begin()->first;

  // The unit files in description order, then the template; one step each
  // and three more.
  const long long units = testsupport::QueryInt(
      db_.User(), "SELECT COUNT(*) FROM TempBaseUnit u JOIN TempSystems s ON s.SystemID = u.SystemID WHERE "
                  "u.IsHost = 0 AND s.SystemName = '" + system + "'");
  std::vector<std::string> names = {"Base", "Logger", system + " remote"};
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"Generating Tavix Files......"};
  for (const std::string& name : names) expected.push_back("Generating " + name + " file......");
  expected.push_back("Generating nonDCP file......");
  expected.push_back("");
  EXPECT_EQ(worker.statuses, expected);
  EXPECT_EQ(worker.steps, units + 3);
  EXPECT_FALSE(worker.cancellable);
}

INSTANTIATE_TEST_SUITE_P(ExportSystems, GoldenFilesTest, ::testing::Values("Modbus Default", "IVC Mux", "Elgal"));

}  // namespace
}  // namespace generatortest
