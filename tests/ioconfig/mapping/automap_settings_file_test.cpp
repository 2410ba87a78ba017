// The AutoMap settings file as text: what an export writes, the seal a
// reader checks, the readings of group lines and of bad input, and how a
// file's lines rearrange the group table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ioconfig/mapping/automap/automap_planner.h"
#include "ioconfig/mapping/automap/automap_settings_file.h"

namespace {

using ioconfig::AutoMapFileCheck;
using ioconfig::AutoMapGroupRecord;
using ioconfig::AutoMapGroupTable;

// The catalogue's groups as the tab holds them after a fresh build, without
// the database: display, name, default kind.
AutoMapGroupTable CatalogueLikeTable() {
  struct Row {
    const char* display;
    const char* name;
    int kind;
  };
  // Positions 0 to 6 in this order are what the parse cases expect, e.g. DI Value at 3 and DI
  // Count at 6.
  const Row rows[] = {{"DO  Desired", "DOutDesired", 0}, {"DO  Actual", "DOutActual", 1},
                      {"Any  Error", "AnyError", 1},     {"DI  Value", "DInValue", 1},
                      {"Drilldown", "Drilldown", 4},     {"AI  Value", "AInValue", 5},
                      {"DI  Count", "DInCount", 5}};
  AutoMapGroupTable table;
  for (const Row& row : rows) {
    AutoMapGroupRecord g;
    g.display = row.display;
    g.name = row.name;
    g.rangeKind = row.kind;
    // Each group gets 2 IOs, with 16 bits for kinds 4 and above and 1 bit otherwise, so minimums
    // are 32 and 2 bits.
    g.numIos = 2;
    g.dataBits = row.kind >= 4 ? 16 : 1;
    g.minSizeBits = 2 * g.dataBits;
    table.groups.push_back(g);
  }
  // Numbering comes before planning here, as in the tests that reorder the table, so the plan's
  // texts are ready for an export.
  ioconfig::RenumberAutoMapGroups(table);
  ioconfig::PlanAutoMapLayout(table, ioconfig::AutoMapRanges::Defaults());
  return table;
}

// A sealed text of the given body lines.
std::string Sealed(const std::string& body) {
  // The body sits between a header line and the marker line. The Generated line ends in a space so
  // the check value can follow it directly.
  std::string text = "AutoMap Settings for Test\n\n" + body + "\n" + ioconfig::kAutoMapMarkerLine + "\n" +
                     "  Generated 20261213 01:00:00 1765587600 ";
  // The check value is computed over all text up to and including that space, then appended with a
  // newline.
  return text + ioconfig::AutoMapCheckValue(text).str() + "\n";
}

// Fixes TZ so the Generated line's local time is predictable. had_ separates an unset TZ from an
// empty one, so TearDown can restore whichever it found.
class AutoMapSettingsInTimeZone : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? tz : "";
    had_ = tz != nullptr;
    setenv("TZ", "Pacific/Auckland", 1);
  }
  void TearDown() override {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(AutoMapSettingsInTimeZone, ExportTextHasItsLinesAndOneMomentAndIsSealed) {
  AutoMapGroupTable table = CatalogueLikeTable();
  // A fixed start of 10050 on DI Value and a disabled DO Actual make the export show "10050" and
  // "No" in the Map column.
  table.groups[3].followOn = false;
  table.groups[3].startAddress = 10050;
  table.groups[1].enabled = false;
  ioconfig::PlanAutoMapLayout(table, ioconfig::AutoMapRanges::Defaults());
  const auto text = ioconfig::ComposeAutoMapSettingsText("North Farm", table, 1765587600);
  ASSERT_TRUE(text.has_value());
  // Display names lose their double space and every column is padded to a fixed width.
  EXPECT_TRUE(text->starts_with("AutoMap Settings for North Farm\n\n DO Desired         | Auto  | Bit Write  | Min  \n"
                                " DO Actual          | No    | Bit Read   | Min  \n"))
      << *text;
  EXPECT_NE(text->find(" DI Value           | 10050 | Bit Read   | Min  \n"), std::string::npos);
  // 1765587600 is 2025-12-13 01:00 UTC, 14:00 in Auckland (daylight time).
  const std::size_t generated = text->find("\n\n* This file can only be edited using Corvane software.\n"
                                           "  Generated 20251213 14:00:00 1765587600 ");
  ASSERT_NE(generated, std::string::npos);
  // The text ends in 12 hex characters and a newline, so the seal is the 12 characters before the
  // last one.
  const std::string check = text->substr(text->size() - 13, 12);
  EXPECT_EQ(check.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // The seal covers exactly the text before it, matching how Sealed builds its own files.
  EXPECT_EQ(check, ioconfig::AutoMapCheckValue(std::string_view(*text).substr(0, text->size() - 13)).str());
  EXPECT_EQ(ioconfig::CheckAutoMapSettingsText(*text), AutoMapFileCheck::kValid);
  // ToDiskText gives CR LF line ends, and FromDiskText turns them back into the identical LF text.
  EXPECT_EQ(ioconfig::ToDiskText(*text).substr(ioconfig::ToDiskText(*text).size() - 2), "\r\n");
  EXPECT_EQ(ioconfig::FromDiskText(ioconfig::ToDiskText(*text)), *text);
}

TEST(AutoMapSettingsFile, TheSealRefusesEveryChangeAndOverlongText) {
  const std::string text = Sealed(" DI Value | Auto | Bit Read | Min\n");
  ASSERT_EQ(ioconfig::CheckAutoMapSettingsText(text), AutoMapFileCheck::kValid);
  // Every character before the seal is altered in turn; swapping x and y ensures each position
  // really changes.
  for (std::size_t at = 0; at + 13 < text.size(); ++at) {
    std::string changed = text;
    changed[at] = changed[at] == 'x' ? 'y' : 'x';
    ASSERT_NE(ioconfig::CheckAutoMapSettingsText(changed), AutoMapFileCheck::kValid) << "character " << at;
  }
  std::string withNul = text;
  // A NUL inside the text counts as invalid, not as an early end of the text.
  withNul[30] = '\0';
  EXPECT_EQ(ioconfig::CheckAutoMapSettingsText(withNul), AutoMapFileCheck::kInvalid);
  // Dropping the Generated line, or adding a trailing newline, both break the seal.
  EXPECT_EQ(ioconfig::CheckAutoMapSettingsText(text.substr(0, text.find("  Generated"))), AutoMapFileCheck::kInvalid);
  EXPECT_EQ(ioconfig::CheckAutoMapSettingsText(text + "\n"), AutoMapFileCheck::kInvalid);
  // A 2048-character body gives kTooLong, a result distinct from kInvalid.
  const std::string longBody(2048, 'x');
  EXPECT_EQ(ioconfig::CheckAutoMapSettingsText(Sealed(longBody)), AutoMapFileCheck::kTooLong);
  // A file read with CR LF line ends is sealed over its LF form.
  EXPECT_EQ(ioconfig::CheckAutoMapSettingsText(ioconfig::FromDiskText(ioconfig::ToDiskText(text))),
            AutoMapFileCheck::kValid);
}

TEST(AutoMapSettingsFile, GroupLinesReadAsTheToolWroteThem) {
  const AutoMapGroupTable table = CatalogueLikeTable();
  struct Case {
    const char* line;
    int position, start, kind, size;
  };
  // Columns read as: position is the index in the table, -1 when the name is unknown. Start is -1
  // for Auto, 0 for No, -3 when unreadable (also for 0) and -4 when out of range. Kind is 0 for
  // Bit Write, 1 for Bit Read and 5 for Word Read. Size is in bits with -1 for Min, so 4 words
  // give 64 and 12 bits stay 12. Case, spacing and an extra column are ignored.
  const Case cases[] = {
      {"DI Value | 123 | Word Read | 4", 3, 123, 5, 64},
      {" dI vALUE|auto|bit read|min", 3, -1, 1, -1},
      {"DO Desired | No | Bit Write | 12", 0, 0, 0, 12},
      {"DO Desired | 0 | Bit Write | Min", 0, -3, 0, -1},
      {"DO Desired | words | Bit Write | Min", 0, -3, 0, -1},
      {"DO Desired | 70001 | Bit Write | Min", 0, -4, 0, -1},
      {"Nothing Such | Auto | Bit Write | Min", -1, -1, 0, -1},
      {"DI Count | Auto | Word Read | 3 | extra", 6, -1, 5, 48},
  };
  for (const Case& c : cases) {
    const ioconfig::AutoMapFileContent content = ioconfig::ParseAutoMapSettingsText(c.line, table);
    ASSERT_EQ(content.lines.size(), 1u) << c.line;
    EXPECT_EQ(content.missingLine, 0) << c.line;
    const ioconfig::AutoMapFileLine& line = content.lines[0];
    EXPECT_EQ(line.position, c.position) << c.line;
    EXPECT_EQ(line.start, c.start) << c.line;
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.size, c.size) << c.line;
  }
}

TEST(AutoMapSettingsFile, BadLinesNameWhereDataIsMissing) {
  const AutoMapGroupTable table = CatalogueLikeTable();
  struct Case {
    const char* text;
    int line, column;
  };
  const Case cases[] = {
      {"Header\n\n| Auto | Bit Read | Min\n", 3, 1},
      {"DI Value | Auto\n", 1, 3},
      {"DI Value |  | Bit Read | Min\n", 1, 2},
      {"DI Value | Auto | Bit Read |\n", 1, 4},
  };
  for (const Case& c : cases) {
    const ioconfig::AutoMapFileContent content = ioconfig::ParseAutoMapSettingsText(c.text, table);
    EXPECT_EQ(content.missingLine, c.line) << c.text;
    EXPECT_EQ(content.missingColumn, c.column) << c.text;
  }
  // An unknown range name refuses the whole file instead of naming a missing column.
  EXPECT_TRUE(ioconfig::ParseAutoMapSettingsText("DI Value | Auto | Sideways | Min\n", table).refused);
  // Byte ranges are never offered: the map step could not place them.
  EXPECT_TRUE(ioconfig::ParseAutoMapSettingsText("DI Value | Auto | Byte Read | Min\n", table).refused);
}

TEST(AutoMapSettingsFile, SizesBeyondARangesAddressesRefuseTheFile) {
  const AutoMapGroupTable table = CatalogueLikeTable();
  struct Case {
    const char* line;
    bool refused;
    int size;  // in bits, when read
  };
  // Word Read sizes are in words, so 10000 words are read as 160000 bits while 10001 is refused. A
  // Bit Write size of 10000 bits is kept as is.
  const Case cases[] = {
      {"DI Value | Auto | Word Read | 10000", false, 160000},
      {"DI Value | Auto | Word Read | 10001", true, 0},
      {"DI Value | Auto | Word Read | 134217728", true, 0},  // beyond an int in bits
      {"DO Desired | 5 | Bit Write | 10000", false, 10000},
      {"DO Desired | 5 | Bit Write | 2147483647", true, 0},  // beyond the planner's addresses
      {"DO Desired | 5 | Bit Write | 99999999999999999999", true, 0},
      {"DO Desired | 5 | Bit Write | -2147483648", true, 0},
  };
  for (const Case& c : cases) {
    // A valid DI Value line comes first in each text, so the line under test is always lines[1].
    const std::string text = std::string("DI Value | Auto | Bit Read | Min\n") + c.line + "\n";
    const ioconfig::AutoMapFileContent content = ioconfig::ParseAutoMapSettingsText(text, table);
    EXPECT_EQ(content.refused, c.refused) << c.line;
    if (!c.refused) {
      ASSERT_EQ(content.lines.size(), 2u) << c.line;
      EXPECT_EQ(content.lines[1].size, c.size) << c.line;
    }
  }
  // A start beyond the range of an int is out of range, not wrapped into it.
  const auto far = ioconfig::ParseAutoMapSettingsText("DO Desired | 4294967297 | Bit Write | Min\n", table);
  ASSERT_EQ(far.lines.size(), 1u);
  // 4294967297 is 2^32 + 1, which would wrap to 1 in 32 bits; it reads as -4 instead.
  EXPECT_EQ(far.lines[0].start, -4);
}

TEST(AutoMapSettingsFile, InfoLinesLongLinesAndLinesPastTheTwentieth) {
  const AutoMapGroupTable table = CatalogueLikeTable();
  // The first info line's text is trimmed of spaces; the second has only spaces and yields no
  // entry.
  std::string text = "  AutoMap Settings Info:  Made for the north pumps \nAutoMap Settings Info:   \n";
  for (int i = 0; i < 25; ++i) text += "DO Desired | Auto | Bit Write | Min\n";
  // 300 characters: read as a piece of 254 and one of 46.
  text += std::string(260, ' ') + "DI Value | Auto | Bit Read | Min" + std::string(8, ' ') + "\n";
  const ioconfig::AutoMapFileContent content = ioconfig::ParseAutoMapSettingsText(text, table);
  ASSERT_EQ(content.infos.size(), 1u);
  EXPECT_EQ(content.infos[0].str(), "Made for the north pumps");
  // Only the first 20 group lines are kept. The long line comes after them, so it is dropped
  // without any missing-data report.
  EXPECT_EQ(content.lines.size(), 20u);
  EXPECT_EQ(content.missingLine, 0);
}

TEST(AutoMapSettingsFile, ExportThenImportRestoresEveryGroup) {
  AutoMapGroupTable table = CatalogueLikeTable();
  table.groups[3].followOn = false;
  table.groups[3].startAddress = 10050;
  table.groups[1].enabled = false;
  // AI Value gets 160 bits, i.e. 10 words, and then swaps places with DI Count. The restored order
  // must therefore come from the file, not from the catalogue.
  table.groups[5].useMinimum = false;
  table.groups[5].allocateBits = 160;
  std::swap(table.groups[5], table.groups[6]);
  ioconfig::RenumberAutoMapGroups(table);
  ioconfig::PlanAutoMapLayout(table, ioconfig::AutoMapRanges::Defaults());
  const auto text = ioconfig::ComposeAutoMapSettingsText("Farm", table, 1765587600);
  ASSERT_TRUE(text.has_value());
  // The text is parsed against a fresh table, so every restored setting must come from the text
  // itself.
  AutoMapGroupTable restored = CatalogueLikeTable();
  const ioconfig::AutoMapFileContent content = ioconfig::ParseAutoMapSettingsText(*text, restored);
  ASSERT_EQ(content.lines.size(), table.groups.size());
  ioconfig::ApplyAutoMapFileLines(restored, content.lines);
  ASSERT_EQ(restored.groups.size(), table.groups.size());
  for (std::size_t p = 0; p < table.groups.size(); ++p) {
    const AutoMapGroupRecord& a = table.groups[p];
    const AutoMapGroupRecord& b = restored.groups[p];
    EXPECT_EQ(b.name, a.name) << p;
    EXPECT_EQ(b.enabled, a.enabled) << p;
    EXPECT_EQ(b.rangeKind, a.rangeKind) << p;
    EXPECT_EQ(b.followOn, a.followOn) << p;
    EXPECT_EQ(b.startAddress, a.startAddress) << p;
    EXPECT_EQ(b.useMinimum, a.useMinimum) << p;
    // Min rows carry no size in the file, so allocateBits is compared only for explicit sizes.
    if (!a.useMinimum) {
      EXPECT_EQ(b.allocateBits, a.allocateBits) << p;
    }
  }
}

TEST(AutoMapSettingsFile, GroupsTheFileDoesNotNameTakePartAmongTheirKind) {
  AutoMapGroupTable table = CatalogueLikeTable();
  table.groups[2].enabled = false;  // "Any  Error", not named below
  // Only four groups are named. AnyError, Drilldown and DInCount are left out, and AnyError,
  // though disabled, still takes part among its kind.
  const std::vector<std::string> body = {"DI Value | Auto | Bit Read | Min", "DO Actual | No | Bit Read | Min",
                                         "AI Value | Auto | Word Read | Min", "DO Desired | Auto | Bit Write | Min"};
  std::string text;
  for (const std::string& line : body) text += line + "\n";
  const ioconfig::AutoMapFileContent content = ioconfig::ParseAutoMapSettingsText(text, table);
  ioconfig::ApplyAutoMapFileLines(table, content.lines);
  // AnyError, of kind 1, lands after DInValue and DOutActual, the named kind-1 block. DInCount, of
  // kind 5, lands after AInValue.
  std::vector<std::string> order;
  for (const AutoMapGroupRecord& g : table.groups) order.push_back(g.name.str());
  // Sorted by the file's order, then each unnamed group behind its kind's first block.
  EXPECT_EQ(order, (std::vector<std::string>{"DInValue", "DOutActual", "AnyError", "Drilldown", "AInValue", "DInCount",
                                             "DOutDesired"}));
  // Applying the lines re-enables the unnamed group that was disabled before.
  EXPECT_TRUE(table.groups[2].enabled);
  // Pins the order key given to DInCount, which is now at index 5.
  EXPECT_EQ(table.groups[5].orderKey, 12);
}

}  // namespace
