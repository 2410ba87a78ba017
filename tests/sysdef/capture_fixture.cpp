#include "tests/sysdef/capture_fixture.h"

#include "platform/paths.h"

namespace sysdeftest {

void CompileFixtureSystem(Load& load, const FixtureSystemOptions& options) {
  sysdef::SystemCompiler& m = load.model;
  if (options.units) {
    for (const char* name : {"Base.tavix", "Pump North.tavix", "Pump West.tavix"})
      EXPECT_EQ(load.AddUnit(name, Fixture(name)), 0) << name;
  }
  if (options.links) {
    // Link 1: Link A's first DI drives its own DO and Link B's.
    auto unit = [](const std::string& esn, const std::vector<std::string>& lines) {
      std::vector<std::string> all = {"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CRDESN( " + esn + " )",
                                      "IO_DEC( II, 0 )", "CARDEC( CARD_753, v2 )"};
      all.insert(all.end(), lines.begin(), lines.end());
      return JoinLines(all);
    };
    EXPECT_EQ(load.AddUnit("Link A.tavix", unit("7420000000000021", {"IOPLNK( 0, value, 1 )", "IOPLNK( 2, desired, 1 )"})), 0);
    EXPECT_EQ(load.AddUnit("Link B.tavix", unit("7420000000000022", {"IOPLNK( 2, desired, 1 )"})), 0);
  }
  for (const auto& [name, text] : options.moreUnits) EXPECT_EQ(load.AddUnit(name, text), 0) << name;
  m.SortAndCountLinks();
  if (options.tables) {
    load.Write("Tables.tavix", Fixture("tables/Tables.tavix"));
    EXPECT_EQ(m.ParseTablesFile("Tables.tavix"), 0);
  }
  if (!options.archive.empty()) m.archive.Assign(options.archiveName, options.archive);
  m.systemName = "Riverside";
  m.systemVersion = kFixtureStamp;
  m.loadExportStamp = "Corvane Version v3.26.52";
  // The files are compiled: the load folder only names the version now.
  m.loadFolder = platform::JoinPath(load.folder.Path(), kFixtureStamp);
}

VerifiedCapture CaptureOf(sysdef::SystemCompiler& model, const std::string& hostVersion, bool connected, int* result) {
  sysdef::CaptureLink link;
  link.hostVersion = hostVersion;
  link.hostConnected = connected;
  const int rc = model.RebuildCapture(link);
  if (result) *result = rc;
  VerifiedCapture capture = VerifyCapture(model.capturePackets);
  if (rc >= 0) {
    EXPECT_EQ(rc, capture.blocks);
  }
  return capture;
}

std::vector<uint8_t> TextBytes(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

}  // namespace sysdeftest
