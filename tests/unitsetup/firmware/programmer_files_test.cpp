// The programmer files of OSRFW read by their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicelink/unit/product_table.h"
#include "tests/unitsetup/firmware/osrfw_fixture.h"
#include "unitsetup/firmware/programmer_files.h"

namespace {

using namespace firmware;

// Each row's expected category, platform, count of prefix version characters and high, normal and
// low speeds; rows 0, 12 and 13 have no speeds.
TEST(ProductTable, TheFirmwareColumnsOfTheRows) {
  struct Case {
    int row;
    int category;
    unsigned platform;
    int kept;
    unsigned high, normal, low;
  };
  for (const Case& c : std::vector<Case>{{0, 1, 797, 0, 0, 0, 0},
                                         {2, 3, 731, 0, 115200, 57600, 38400},
                                         {3, 1, 753, 0, 38400, 19200, 9600},
                                         {8, 2, 764, 0, 38400, 19200, 9600},
                                         {9, 3, 769, 3, 115200, 57600, 38400},
                                         {11, 4, 837, 0, 115200, 57600, 38400},
                                         {12, 4, 0, 0, 0, 0, 0},
                                         {13, 5, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(c.row);
    const devicelink::ProductRow& r = devicelink::ProductAt(c.row);
    EXPECT_EQ(r.category, c.category);
    EXPECT_EQ(r.platform, c.platform);
    EXPECT_EQ(r.prefixVersionChars, c.kept);
    EXPECT_EQ(r.speeds[0], c.high);
    EXPECT_EQ(r.speeds[1], c.normal);
    EXPECT_EQ(r.speeds[2], c.low);
  }
  EXPECT_STREQ(devicelink::CategoryName(5), "Unidentified");
  EXPECT_STREQ(devicelink::CategoryName(0), "");
}

// A version is the text after "_v" without ".exe". Digits become the first digit, a dot, and the
// rest, with one more dot before the last two when four or more follow: 20410 gives 2.04.10,
// 100000 gives 1.000.00, 12abc gives 1.2abc.
TEST(ProgrammerFiles, VersionsFromFileNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TavixRemote_v109", "1.09"},  {"TavixRemote_v275.exe", "2.75"}, {"X_v20410", "2.04.10"},
      {"TavixHost_v19804", "1.98.04"}, {"X_v100000", "1.000.00"},      {"X_v7", "7"},
      {"X_vbeta", "beta"},           {"NoVersion", ""},               {"X_v12abc.exe", "1.2abc"}};
  // A name with no "_v" gives an empty version.
  for (const auto& [name, version] : cases) EXPECT_EQ(VersionFromFileName(name), version) << name;
}

// The prefix matches in any case but "_V" does not, so row 4 stays unfound. Row 9 is the initial
// row, matched by the caller's "TavixHost_v1". The two Abcdef files give one unregistered entry,
// and "_v12" with its empty prefix adds none.
TEST(ProgrammerFiles, ClassificationByPrefix) {
  ProgrammerScan scan;
  for (const char* name : {"TavixRemote_v275", "tavixremotetot_V275.EXE", "TavixHost_v19804", "TavixHost_v30101",
                           "conrelay", "_v12", "Abcdef_v12", "r2aZAD_v101.exe", "Abcdef_v13"})
    ClassifyProgrammer(name, "TavixHost_v1", scan);
  EXPECT_TRUE(scan.Found(3));
  EXPECT_FALSE(scan.Found(4)) << "\"_V\" is not the version mark";
  EXPECT_TRUE(scan.Found(9));
  EXPECT_TRUE(scan.Found(10));
  EXPECT_TRUE(scan.Found(0));
  EXPECT_TRUE(scan.Found(kUnregisteredRow));
  EXPECT_EQ(scan.initialRow, 9);
  EXPECT_EQ(scan.unregistered, (std::vector<std::string>{"Abcdef"}));
}

// The unregistered list stops at 100 entries, but the caller's own Pre1140 is kept as the last
// one, index 99, and chosen.
TEST(ProgrammerFiles, AtMostAHundredUnregisteredPrefixesKeepingTheCallersOwn) {
  fwtest::Osrfw osrfw;
  for (int i = 0; i < 150; ++i) osrfw.Add("Pre" + std::to_string(1000 + i) + "_v10");
  const ProgrammerScan scan = ListProgrammers(osrfw.Path(), "Pre1140");
  ASSERT_EQ(scan.unregistered.size(), 100u);
  EXPECT_EQ(scan.unregistered.front(), "Pre1000");
  EXPECT_EQ(scan.unregistered.back(), "Pre1140");
  EXPECT_EQ(scan.initialRow, kUnregisteredRow);
  EXPECT_EQ(scan.unregisteredChoice, 99);
}

// A missing folder finds nothing rather than failing.
TEST(ProgrammerFiles, EmptyOrMissingFolderFindsNothing) {
  fwtest::Osrfw osrfw;
  EXPECT_EQ(ListProgrammers(osrfw.Path(), "TavixRemote").foundMask, 0u);
  EXPECT_EQ(ListProgrammers(osrfw.File("missing"), "").foundMask, 0u);
  EXPECT_TRUE(ListVersions(osrfw.Path(), "TavixRemote", 3).empty());
}

// Only names where the prefix is followed directly by "_v" count, so the Tot file is left out. A
// version present with and without ".exe" appears once, and versions are listed highest first.
TEST(ProgrammerFiles, VersionListsFollowTheFilePattern) {
  fwtest::Osrfw osrfw;
  for (const char* name : {"TavixRemote_v275", "TavixRemote_v280.exe", "TavixRemoteTot_v275", "TavixRemote_v275.exe",
                           "TavixHost_v19804", "TavixHost_v30101"})
    osrfw.Add(name);
  EXPECT_EQ(ListVersions(osrfw.Path(), "TavixRemote", 3), (std::vector<std::string>{"2.80", "2.75"}));
  EXPECT_EQ(ListVersions(osrfw.Path(), "TavixHost_v1", 9), (std::vector<std::string>{"1.98.04"}));
}

// "-speed" is added only for a nonzero speed. Names starting "r2a" in any case take the
// device-path port form, and a name with quotes and "$(" stays one argument, unchanged.
TEST(ProgrammerFiles, ArgumentsByProgrammer) {
  struct Case {
    std::string file;
    std::string port;
    unsigned speed;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"TavixRemote_v280.exe", "com3 = USB serial ", 38400, {"TavixRemote_v280.exe", "-port", "com3", "-speed", "38400"}},
      {"r2aZAD_v101.exe", "com3", 0, {"r2aZAD_v101.exe", "\\\\.\\com3"}},
      {"R2AZAD_v101.exe", "com12", 0, {"R2AZAD_v101.exe", "\\\\.\\com12"}},
      {"v2iVUDi8_v200.exe", "com3", 0, {"v2iVUDi8_v200.exe", "-port", "com3"}},
      {"a \"b\" $(rm -rf x)_v1.exe", "com3", 0, {"a \"b\" $(rm -rf x)_v1.exe", "-port", "com3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildProgrammerArguments(c.file, c.port, c.speed), c.args) << c.file;
  // The file name joins the prefix, "_v", the version's digits and ".exe"; with no version only
  // ".exe" is added, and with no prefix the name is empty.
  EXPECT_EQ(ProgrammerFileName("TavixHost", "1.98.04"), "TavixHost_v19804.exe");
  EXPECT_EQ(ProgrammerFileName("Abcdef", ""), "Abcdef.exe");
  EXPECT_EQ(ProgrammerFileName("", "1.00"), "");
}

}  // namespace
