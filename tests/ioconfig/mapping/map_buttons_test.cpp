// When Map "<<", Unmap ">>" and "IO" may be pressed: the decision from what
// the lists hold and show, as a table of cases.
#include <gtest/gtest.h>

#include "ioconfig/mapping/page/map_buttons.h"

namespace {

using ioconfig::ButtonFacts;
using ioconfig::DecideMapButtons;
using ioconfig::PageTab;

// One row of the table: a label that names the case on failure, the facts, and whether Map and
// Unmap should be enabled.
struct Case {
  const char* what;
  ButtonFacts facts;
  bool map;
  bool unmap;
};

// This builds facts for the parameter-first output view with a left row chosen among 20 and 100
// right rows. Only the middle list's row count, its first text and the right selection vary per
// case.
ButtonFacts ParamFirstOutput(const char* middleFirst, int rowsMiddle, int selectedRight) {
  ButtonFacts f;
  f.reverse = true;
  f.outputRangeKind = ioconfig::kOutputRange;
  f.selectedLeft = 1;
  f.rowsLeft = 20;
  f.rowsMiddle = rowsMiddle;
  f.middleFirstText = middleFirst;
  f.selectedRight = selectedRight;
  f.rowsRight = 100;
  return f;
}

TEST(MapButtons, DecideFromTheListsAndTheirPseudoRows) {
  ButtonFacts doNotMapRight = ParamFirstOutput("5", 1, 1);
  doNotMapRight.rightDoNotMap = true;
  // The middle text mentions a CRTU on the input range, and unlike a script target this enables
  // both buttons.
  ButtonFacts crtu = ParamFirstOutput("Card 2, CRTU 3, DI 5", 1, 0);
  crtu.outputRangeKind = ioconfig::kInputRange;
  crtu.selectedRight = 1;
  // "Direct IO", outputs first: the middle row is the linked input, its unit
  // named with a capital T.
  ButtonFacts tank;
  tank.directIo = true;
  tank.reverse = true;
  tank.outputRangeKind = ioconfig::kDirectIoRange;
  tank.selectedLeft = 1;
  tank.rowsLeft = 4;
  tank.rowsMiddle = 1;
  tank.middleFirstText = "Tank 1";
  tank.rowsRight = 3;
  // These are the same facts as the first case, where Map is enabled, but in kRangeUnmapMode both
  // buttons are off.
  ButtonFacts rangeUnmap = ParamFirstOutput("", 0, 1);
  rangeUnmap.mapMode = ioconfig::kRangeUnmapMode;
  ButtonFacts block = ParamFirstOutput("", 0, 1);
  block.mappedBlockParam = true;
  // With two middle rows and one of them chosen, only Unmap is enabled.
  ButtonFacts targetAndAddress = ParamFirstOutput("Target of script", 2, 0);
  targetAndAddress.selectedMiddle = 1;
  ButtonFacts directRow = ParamFirstOutput("Direct IO mapping", 1, 0);

  const Case cases[] = {
      {"an unmapped output, one address chosen", ParamFirstOutput("", 0, 1), true, false},
      {"a mapped output takes no second address", ParamFirstOutput("5", 1, 1), false, true},
      {"... but may go to \"Do not map\"", doNotMapRight, true, true},
      {"a \"Do not map\" output may take an address", ParamFirstOutput("Do not map", 1, 1), true, true},
      {"a script target alone: neither", ParamFirstOutput("Target of script", 1, 1), false, false},
      {"a script target with an address: Unmap", targetAndAddress, false, true},
      {"an Elgal CRTU point is no script target", crtu, true, true},
      {"a linked input's unit named Tank", tank, false, true},
      {"a direct link row is not unmapped here", directRow, false, false},
      {"Range Unmap never maps", rangeUnmap, false, false},
      {"a mapped block parameter", block, false, false},
  };
  // Each case is checked on its own, and its label is streamed so a failure names it.
  for (const Case& c : cases) {
    const ioconfig::ButtonStates states = DecideMapButtons(c.facts);
    EXPECT_EQ(states.map, c.map) << c.what;
    EXPECT_EQ(states.unmap, c.unmap) << c.what;
  }
}

TEST(MapButtons, OtherTabsEnableNothing) {
  // These facts enable Map in the first case, so only the tab can turn Map, Unmap and IO off.
  ButtonFacts f = ParamFirstOutput("", 0, 1);
  f.tab = PageTab::kOther;
  const ioconfig::ButtonStates states = DecideMapButtons(f);
  EXPECT_FALSE(states.map || states.unmap || states.io);
}

}  // namespace
