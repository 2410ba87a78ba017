// The export of a saved system on the shaped fixture systems: the version
// folder's files and the pipeline's order, route extraction, cancel, a
// generator error, and EnsureTvzBackup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/transfer/export/export_pipeline.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/ioconfig/generator/generator_fixture.h"
#include "tests/support/userdb/query.h"

namespace {

using namespace ioconfig;
using generatortest::RecordingWorker;
using testsupport::QueryInt;
namespace userdb = testsupport::userdb;

// Tests ExportSystemFiles and EnsureTvzBackup on the shaped fixture systems, each run through an
// ExportSetup built by SetupFor. SetupFor points the export at the fixture's three connections,
// the systems folder and the user folder. It also swaps the route and text exporters for lambdas
// that only record each call into routeCalls and elgalCalls, so tests can count and inspect those
// calls. A RecordingWorker, when one is given, collects the status lines in order, and its
// cancelAtStep makes a run cancel partway.
class ExportPipelineTest : public generatortest::GeneratorTest {
protected:
  ExportSetup SetupFor(GeneratorWorker* worker) {
    ExportSetup setup;
    setup.db = {db_.Catalogue(), db_.User(), db_.Scratch()};
    setup.systemsFolder = SystemsFolder();
    setup.userFolder = db_.Folder();
    setup.userFileName = "TavixIOUser.TVX";
    setup.worker = worker;
    // The recorder joins name and folder with a bar, as in "IVC Mux|<version folder>_TEMP", so one
    // string comparison checks both arguments; an empty folder gives "IVC Mux|", as in route
    // extraction.
    setup.exportRoute = [this](const CString& name, const CString& folder) {
      routeCalls.push_back(name.str() + "|" + folder.str());
    };
    setup.exportElgalTexts = [this](const CString& name) { elgalCalls.push_back(name.str()); };
    return setup;
  }
  std::vector<std::string> routeCalls;
  std::vector<std::string> elgalCalls;
};

// For each of the four systems, the export must return the version folder and leave no _TEMP
// staging folder behind. It must also leave the six expected files, emit the four key statuses in
// order, and call the route exporter exactly once with the staging folder.
TEST_F(ExportPipelineTest, EachSystemFillsItsVersionFolderInOrder) {
  for (const char* name : {"Modbus Default", "IVC Mux", "Elgal", "Parallel"}) {
    SCOPED_TRACE(name);
    // The recorders are fixture members that outlive each pass of the loop, so they are emptied
    // per system.
    routeCalls.clear();
    elgalCalls.clear();
    RecordingWorker worker;
    const CString folder = ExportSystemFiles(SetupFor(&worker), name);
    EXPECT_EQ(folder.str(), VersionFolder(name));
    EXPECT_FALSE(platform::FolderExists(VersionFolder(name) + "_TEMP"));
    const auto files = ReadFolder(folder.str());
    for (const std::string& file : {std::string("Host.tavix"), std::string(name) + " IOParams.csv",
                                   std::string(name) + " Map Direct.csv", std::string(name) + ".TVZ",
                                   std::string(name) + " Map by addr.csv", std::string(name) + " Map by unit.csv"}) {
      EXPECT_EQ(files.count(file), 1u) << file;
    }
    const std::vector<std::string> order = {"Exporting Route File...", "Exporting Mappings...",
                                            "Exporting IO Parameters...", "Creating TVZ File..."};
    std::vector<std::string> seen;
    // Other statuses may come in between. Filtering worker.statuses down to the wanted ones and
    // comparing with order checks their relative order, and a repeated status makes seen longer
    // and fails.
    for (const std::string& status : worker.statuses) {
      for (const std::string& wanted : order) {
        if (status == wanted) seen.push_back(status);
      }
    }
    EXPECT_EQ(seen, order);
    ASSERT_EQ(routeCalls.size(), 1u);
    EXPECT_EQ(routeCalls[0], std::string(name) + "|" + VersionFolder(name) + "_TEMP");
    // Only the system named Elgal reaches the text exporter.
    EXPECT_EQ(elgalCalls, std::string(name) == "Elgal" ? std::vector<std::string>{"Elgal"} : std::vector<std::string>{});
  }
}

// With routeExtraction set, the result is empty and the route exporter gets an empty folder. The
// system's row leaves TempSystems, and no folder is made for it.
TEST_F(ExportPipelineTest, RouteExtractionExportsOnlyTheRouteAndDropsTheSystem) {
  ExportSetup setup = SetupFor(nullptr);
  setup.routeExtraction = true;
  EXPECT_EQ(ExportSystemFiles(setup, "IVC Mux").str(), "");
  EXPECT_EQ(routeCalls, std::vector<std::string>{"IVC Mux|"});
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM TempSystems WHERE SystemName = 'IVC Mux'"), 0);
  EXPECT_FALSE(platform::FolderExists(platform::JoinPath(SystemsFolder(), "IVC Mux")));
}

TEST_F(ExportPipelineTest, AGeneratorErrorStopsThePipeline) {
  // A system named ".." is how this test gets a generator error. The message box the failing run
  // shows is registered with boxes_ first, and no route export and no CSV or TVZ file in the user
  // folder may follow.
  db_.Exec("UPDATE TempSystems SET SystemName = '..' WHERE SystemName = 'Modbus Default'");
  boxes_.Expect("..");
  EXPECT_EQ(ExportSystemFiles(SetupFor(nullptr), "..").str(), "");
  EXPECT_TRUE(routeCalls.empty());
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(db_.Folder(), "*", entries));
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.name.find(".csv"), std::string::npos) << entry.name;
    EXPECT_EQ(entry.name.find(".TVZ"), std::string::npos) << entry.name;
  }
}

// The first call cancels at the worker's third step and must return kThreadCanceled, with no route
// export and no version folder. The second call exports and writes the archive, and the third
// finds the archive and returns empty.
TEST_F(ExportPipelineTest, EnsureTvzBackupExportsOnceAndUndoesACancel) {
  int saves = 0;
  const SaveSystemFn save = [&saves](int) { ++saves; return CString(); };
  const CString stamp = CString(Stamp("IVC Mux"));

  RecordingWorker cancelling;
  cancelling.cancelAtStep = 3;
  EXPECT_EQ(EnsureTvzBackup(SetupFor(&cancelling), save, "IVC Mux", stamp).str(), kThreadCanceled);
  EXPECT_TRUE(routeCalls.empty());
  EXPECT_FALSE(platform::FolderExists(VersionFolder("IVC Mux")));

  EXPECT_EQ(EnsureTvzBackup(SetupFor(nullptr), save, "IVC Mux", stamp).str(), VersionFolder("IVC Mux"));
  EXPECT_TRUE(platform::FileExists(VersionFolder("IVC Mux") + "/IVC Mux.TVZ"));
  // Two saves after the cancelled and the finished call: each of those two calls ran the save
  // function once.
  EXPECT_EQ(saves, 2);
  // With its archive in place nothing is saved or written again.
  EXPECT_EQ(EnsureTvzBackup(SetupFor(nullptr), save, "IVC Mux", stamp).str(), "");
  EXPECT_EQ(saves, 2);
  // Only the finished run exported a route; the cancelled run made no route call and the third run
  // skipped the export.
  EXPECT_EQ(routeCalls.size(), 1u);
}

}  // namespace
