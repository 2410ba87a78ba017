// The generated files of each export system, swapped into place as the
// version folder, loaded by the system loader: no errors, no question, and
// every unit of the system but the host in the model and the capture.
#include "configdb/utilities/file_utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/state/automation.h"
#include "sysdef/model/system_compiler.h"
#include "tests/ioconfig/generator/generator_fixture.h"
#include "tests/sysdef/capture_verifier.h"
#include "tests/support/userdb/query.h"

namespace generatortest {
namespace {

using testsupport::QueryInt;
using testsupport::QueryText;

// The parameter is a SystemID of TempSystems, and its name is looked up from that.
class RoundTripTest : public GeneratorTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoundTripTest, TheGeneratedFolderLoadsWithEveryUnit) {
  const int systemId = GetParam();
  const std::string name = QueryText(db_.User(), "SELECT SystemName FROM TempSystems WHERE SystemID = " +
                                                     std::to_string(systemId));
  const CString work = Generate(CString(name));
  ASSERT_FALSE(work.IsEmpty());
  // Swaps the generated files into place, as a saved system would have them, before the loader
  // reads them.
  const CString version = configdb::ReplaceWithTempFolder(work);
  ASSERT_EQ(version.str(), VersionFolder(name));

  // Loader settings are set here before each load, so nothing is left over from an earlier test.
  // With quiet loading off, the empty-boxes check below can see a question from the loader.
  sysdef::EndAutomationSequence();
  sysdef::QuietModelLoad() = false;
  sysdef::SystemCompiler model;
  model.systemName = name;
  // The version is the same stamp that names the version folder, so the loader reads the folder
  // just swapped into place.
  model.systemVersion = Stamp(name);
  sysdef::CaptureLink link;
  link.hostVersion = "v3.10";
  ASSERT_EQ(model.LoadSystem(link), sysdef::kLoaded) << model.loadErrors;
  EXPECT_EQ(model.loadErrors, "");
  EXPECT_TRUE(boxes_.Shown().empty()) << boxes_.Shown().front().text;

  // Every unit but the host, each by its file, ESN and card kinds.
  const std::string sys = std::to_string(systemId);
  const long long unitCount =
      QueryInt(db_.User(), "SELECT COUNT(*) FROM TempBaseUnit WHERE IsHost = 0 AND SystemID = " + sys);
  // The host is not in the model, so the count leaves out IsHost rows.
  ASSERT_EQ(static_cast<long long>(model.units.size()), unitCount);
  // Each loaded unit is matched to its database row by description, and its ESN is compared as
  // text.
  for (const sysdef::UnitRecord& unit : model.units) {
    const std::string esn = QueryText(db_.User(), "SELECT ESN FROM TempBaseUnit WHERE SystemID = " + sys +
                                                      " AND Description = '" + unit.name + "'");
    EXPECT_EQ(unit.esnText, esn) << unit.name;
    const long long cards = QueryInt(db_.User(), "SELECT COUNT(*) FROM TempCards c JOIN TempBaseUnit u ON u.UnitID = "
                                                 "c.UnitID WHERE c.CardNumber > 0 AND u.SystemID = " +
                                                     sys + " AND u.Description = '" + unit.name + "'");
    // Slot 0 is skipped, so slot n holds card n. This matches the database count, which takes only
    // CardNumber > 0.
    int loaded = 0;
    for (std::size_t slot = 1; slot < unit.cards.size(); ++slot)
      if (unit.cards[slot].cardKind != 0) ++loaded;
    EXPECT_EQ(loaded, cards) << unit.name;
  }
  const sysdeftest::VerifiedCapture capture = sysdeftest::VerifyCapture(model.capturePackets);
  ASSERT_TRUE(capture.faults.empty()) << capture.faults.front();
  // Asks for unit sections at index 0, 1, 2 and so on until one is missing. With three units,
  // indexes 0 to 2 are found and 3 is not, which gives a count of 3.
  int unitSections = 0;
  while (capture.Find(sysdef::kSectionUnit, unitSections) != nullptr) ++unitSections;
  EXPECT_EQ(unitSections, unitCount);
}

INSTANTIATE_TEST_SUITE_P(ExportSystems, RoundTripTest,
                         ::testing::Values(testsupport::userdb::kModbusDefault, testsupport::userdb::kIvcMux,
                                           testsupport::userdb::kElgal));

}  // namespace
}  // namespace generatortest
