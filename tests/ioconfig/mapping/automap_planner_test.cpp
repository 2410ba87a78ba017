// The AutoMap layout planner on group tables as the tab holds them: one
// case per row of the table, each naming the groups in list order and what
// the list must show of the last one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/mapping/automap/automap_planner.h"

namespace {

using ioconfig::AutoMapGroupRecord;
using ioconfig::AutoMapGroupTable;

// Cases list these fields by aggregate initialisation in this order, so {"DI  Value", 1, 2, 1,
// 10001} sets a start and leaves sizeBits at its zero default.
struct Group {
  const char* display;
  int kind;
  int ios;
  int bits;  // per parameter
  int start = 0;     // 0: "Follow on"
  int sizeBits = 0;  // 0: "Minimum"
};

// Builds the table in list order and derives each group's minimum from its IOs times its bits,
// e.g. 3 IOs of 16 bits give 48. The follow-on and minimum flags come from the zero defaults,
// while the raw start and size are still copied.
AutoMapGroupTable TableOf(const std::vector<Group>& groups) {
  AutoMapGroupTable table;
  for (const Group& g : groups) {
    AutoMapGroupRecord r;
    r.display = g.display;
    r.rangeKind = g.kind;
    r.numIos = g.ios;
    r.dataBits = g.bits;
    r.minSizeBits = g.ios * g.bits;
    r.followOn = g.start == 0;
    r.startAddress = g.start;
    r.useMinimum = g.sizeBits == 0;
    r.allocateBits = g.sizeBits;
    table.groups.push_back(r);
  }
  return table;
}

// The expected texts are compared with str() of the last group's fields, and problems with the
// whole table's problem word, which can combine a flag with a count as in kProblemPartialFit | 2.
struct PlanCase {
  const char* what;
  std::vector<Group> groups;
  // Of the last group: Map, Size, Start, End as shown; the problem word.
  const char* map;
  const char* size;
  const char* start;
  const char* end;
  int problems;
};

class PlannerCases : public ::testing::TestWithParam<PlanCase> {};

// The planner fills every group's texts in place; earlier groups matter only through where they
// leave the last one, so only the last is checked.
TEST_P(PlannerCases, LastGroupIsShownAsPlanned) {
  const PlanCase& c = GetParam();
  AutoMapGroupTable table = TableOf(c.groups);
  ioconfig::PlanAutoMapLayout(table, ioconfig::AutoMapRanges::Defaults());
  const AutoMapGroupRecord& last = table.groups.back();
  EXPECT_EQ(last.mapText.str(), c.map);
  EXPECT_EQ(last.sizeText.str(), c.size);
  EXPECT_EQ(last.startText.str(), c.start);
  EXPECT_EQ(last.endText.str(), c.end);
  EXPECT_EQ(table.problems, c.problems);
}

// Worked numbers: in the aligned case Any Error takes 10001 and DI 10002 to 10003, and the 16-bit
// AI starts at 10017 and ends 16 addresses later at 10032. A reserved size of 8 bits puts the next
// group at 10009. Drilldown's 608 bits are 38 words, giving 40001 to 40038.
const PlanCase kCases[] = {
    {"desired outputs alone", {{"DO  Desired", 0, 3, 1}}, "Auto", "Min", "1", "3", 0},
    {"any error first", {{"Any  Error", 1, 1, 1}}, "Auto", "Min", "10001", "10001", 0},
    {"inputs follow on", {{"Any  Error", 1, 1, 1}, {"DI  Value", 1, 2, 1}}, "Auto", "Min", "10002", "10003", 0},
    {"analog inputs aligned in a bit range",
     {{"Any  Error", 1, 1, 1}, {"DI  Value", 1, 2, 1}, {"AI  Value", 1, 1, 16}},
     "Auto", "Min", "10017", "10032", 0},
    {"a start already passed is raised",
     {{"Any  Error", 1, 1, 1}, {"DI  Value", 1, 2, 1, 10001}},
     "(10001)", "Min", "10002", "10003", ioconfig::kProblemStartRaised},
    {"a later start is kept", {{"DI  Value", 1, 2, 1, 10100}}, "10100", "Min", "10100", "10101", 0},
    {"a size under the minimum is ignored", {{"DI  Value", 1, 5, 1, 0, 3}}, "Auto", "(3)", "10001", "10005",
     ioconfig::kProblemSizeIgnored},
    {"a larger size is reserved", {{"DI  Value", 1, 2, 1, 0, 8}, {"Any  Error", 1, 1, 1}}, "Auto", "Min", "10009",
     "10009", 0},
    {"word inputs from 30001", {{"AI  Value", 5, 3, 16}}, "Auto", "Min", "30001", "30003", 0},
    {"word outputs from 40001", {{"Drilldown", 4, 1, 608}}, "Auto", "Min", "40001", "40038", 0},
    // One bit each in a word range: a word per parameter, as they are placed.
    {"one-bit data in a word range take a word each", {{"DI  Value", 5, 3, 1}}, "Auto", "Min", "30001", "30003", 0},
    {"a one-IO group that does not fit", {{"DI  Value", 1, 9999, 1}, {"Any  Error", 1, 1, 16}}, "(Auto)", "(Min)",
     "-----", "-----", ioconfig::kProblemNoFit},
    {"a group that fits partly", {{"Any  Error", 1, 9990, 1}, {"DI  Value", 1, 20, 1}}, "Auto", "(Min)", "19991",
     "[20000]", ioconfig::kProblemPartialFit | 2},
    {"a group without IOs shows no addresses", {{"DI  Value", 1, 0, 1}}, "Auto", "Min", "", "", 0},
};

// Test names may only hold letters, digits and underscores, so every other character of the case
// text becomes '_'.
INSTANTIATE_TEST_SUITE_P(Layouts, PlannerCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& c : name) {
                             // isalnum must not get a negative char, hence the cast to unsigned
                             // char.
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The disabled group at index 1 shows "No" and no start, and the group after it follows straight
// on from Any Error's 10001.
TEST(AutoMapPlanner, DisabledGroupsTakeNoRoomAndSayNo) {
  AutoMapGroupTable table = TableOf({{"Any  Error", 1, 1, 1}, {"DI  Value", 1, 2, 1}, {"DO  Actual", 1, 4, 1}});
  table.groups[1].enabled = false;
  ioconfig::PlanAutoMapLayout(table, ioconfig::AutoMapRanges::Defaults());
  EXPECT_EQ(table.groups[1].mapText.str(), "No");
  EXPECT_EQ(table.groups[1].startText.str(), "");
  EXPECT_EQ(table.groups[2].startText.str(), "10002");
}

TEST(AutoMapPlanner, AliasedBitInputsStartAfterTheWordsTheirRangeUsed) {
  // Bit inputs folded into the word inputs at 50101: they start after the
  // word groups' 3 words, counted in bits.
  ioconfig::AutoMapRanges ranges = ioconfig::AutoMapRanges::Defaults();
  // Only the alias start at index 1 is changed; every other range keeps its default.
  ranges.aliasStart[1] = 50101;
  AutoMapGroupTable table = TableOf({{"AI  Value", 5, 3, 16}, {"DI  Value", 1, 2, 1}});
  // A fixed start puts the word group at 30101 instead of the default 30001.
  table.groups[0].followOn = false;
  table.groups[0].startAddress = 30101;
  ioconfig::PlanAutoMapLayout(table, ranges);
  EXPECT_EQ(table.groups[0].startText.str(), "30101");
  // The word group's 3 words are 48 bits, so the bit inputs begin at 10001 + 48 = 10049.
  EXPECT_EQ(table.groups[1].startText.str(), "10049");
}

}  // namespace
