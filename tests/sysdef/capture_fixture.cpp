/*
 * Builds the "Riverside" system from fixture files and reads back its capture.
 * CompileFixtureSystem writes the host, the nonDCP and base files, and the units the options pick,
 * into a version folder below the load's folder, then has the model load them quietly. CaptureOf
 * rebuilds the capture for a given host, verifies the packets, and checks that the returned count
 * matches the verified block count.
 */
#include "tests/sysdef/capture_fixture.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/state/automation.h"

namespace sysdeftest {

int CompileFixtureSystem(Load& load, const FixtureSystemOptions& options) {
  // The files as an export leaves them, in a version folder below the
  // load's own program folder; the loader does the rest.
  const std::string folder = MakeVersionFolder(load.folder.Path(), "Riverside", kFixtureStamp);
  // Each failed write is reported with its file name, and the remaining files are still written.
  auto write = [&](const std::string& name, const std::string& text) {
    EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, name), text)) << name;
  };
  // An empty hostText falls back to the fixture's own host file.
  write("Host.tavix", options.hostText.empty() ? Fixture("Host.tavix") : options.hostText);
  write("nonDCP.tavix", Fixture("nonDCP.tavix"));
  write("Base.tavix", Fixture("Base.tavix"));
  if (options.units) {
    for (const char* name : {"Pump North.tavix", "Pump West.tavix"}) write(name, Fixture(name));
  }
  if (options.links) {
    // Link 1: Link A's first DI drives its own DO and Link B's.
    auto unit = [](const std::string& esn, const std::vector<std::string>& lines) {
      // Each linked unit begins with the same header lines; only its ESN and link lines differ.
      std::vector<std::string> all = {"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CRDESN( " + esn + " )",
                                      "IO_DEC( II, 0 )", "CARDEC( CARD_753, v2 )"};
      all.insert(all.end(), lines.begin(), lines.end());
      return JoinLines(all);
    };
    write("Link A.tavix", unit("7420000000000021", {"IOPLNK( 0, value, 1 )", "IOPLNK( 2, desired, 1 )"}));
    write("Link B.tavix", unit("7420000000000022", {"IOPLNK( 2, desired, 1 )"}));
  }
  // Written after the built-in units, so a name that matches an earlier file replaces its text.
  for (const auto& [name, text] : options.moreUnits) write(name, text);
  if (options.tables) write("Tables.tavix", Fixture("tables/Tables.tavix"));
  // The archive bytes are written as a string of the same bytes, under options.archiveName.
  if (!options.archive.empty())
    write(options.archiveName, std::string(options.archive.begin(), options.archive.end()));

  sysdef::SystemCompiler& m = load.model;
  // Holds the load's folder as the program folder until this function returns, covering the whole
  // load.
  ProgramFolderScope home(load.folder.Path());
  m.systemName = "Riverside";
  m.systemVersion = kFixtureStamp;
  // Set to true so the load asks no questions. It is not reset afterwards.
  sysdef::QuietModelLoad() = true;
  const int state = m.LoadSystem(sysdef::CaptureLink{});
  EXPECT_EQ(m.loadErrors, "");
  return state;
}

// A negative RebuildCapture result skips the block-count check but still returns the verified
// capture. The raw result goes to result when one is given.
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

// Appends a terminating zero, so "ab" becomes 'a', 'b', 0.
std::vector<uint8_t> TextBytes(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

}  // namespace sysdeftest
