// The smaller rules of the settings dialogs: a range list's entries, the
// MODBUS alias addresses, and the two-wire settings on the working copy.
#include <gtest/gtest.h>

#include "ioconfig/settings/alias_modes_view.h"
#include "ioconfig/settings/host_config_ids.h"
#include "ioconfig/settings/range_list_fill.h"
#include "ioconfig/settings/two_wire_settings.h"
#include "tests/ioconfig/settings/settings_fixture.h"

using namespace ioconfig;
using namespace settingstest;
using testsupport::QueryRows;
using testsupport::QueryText;

namespace {

// Checks the rules the settings dialogs build on, without any dialog: RangeListFill's entries and
// batching, the address strings ShowAliases gives, the alias mode rows and the position a mode
// opens on, and TwoWireSettings reading, defaulting and saving a system's two-wire row. The
// database tests run on SettingsTest's working copy and query TempW2SHost directly after each
// step.
TEST(RangeListFill, EntriesCountsAndTheCurrentEntry) {
  // Count is the number of entries, Deferred says whether they come in batches, and CurrentIndex
  // is the entry matching current, or -1 when there are none. For example, 0..255 by 15 gives
  // 255/15 + 1 = 18 entries, and 45 sits at 45/15 = 3, while 20 matches no step and falls back to
  // 0. 0..1008 by 16 gives 64 entries with 1008 at 63.
  struct Case {
    int minimum, maximum, step, current;
    long long count;
    bool deferred;
    long long currentIndex;
    const char* last;
  } cases[] = {
      {1, 247, 1, 9, 247, false, 8, "247"},
      {0, 255, 15, 45, 18, false, 3, "255"},
      {0, 255, 15, 20, 18, false, 0, "255"},      // between steps: the first
      {0, 1008, 16, 1008, 64, false, 63, "1008"},
      {0, 10000, 1, 10000, 10001, false, 10000, "10000"},  // 10,000 steps: at once
      {0, 10001, 1, 5, 10002, true, 5, "10001"},           // 10,001 steps: in batches
      {0, 0, 1, 0, 0, false, -1, nullptr},                  // Maximum 0: nothing
      {5, 3, 1, 4, 0, false, -1, nullptr},                  // Maximum below Minimum
      {0, 50, 0, 7, 1, false, 0, "4"},                      // Step 0: the default alone
  };
  for (const Case& c : cases) {
    // The last argument, 4, is the default entry: with step 0 the list holds it alone, hence the
    // last entry "4".
    RangeListFill fill(c.minimum, c.maximum, c.step, c.current, 4);
    SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " step " + std::to_string(c.step));
    EXPECT_EQ(fill.Count(), c.count);
    EXPECT_EQ(fill.Deferred(), c.deferred);
    EXPECT_EQ(fill.CurrentIndex(), c.currentIndex);
    std::vector<std::string> all;
    // Drains NextBatch until Done, so the collected total checks that batching neither drops nor
    // repeats entries, deferred or not.
    while (!fill.Done()) {
      for (std::string& text : fill.NextBatch(4000)) all.push_back(std::move(text));
    }
    EXPECT_EQ(static_cast<long long>(all.size()), c.count);
    // Empty lists have no last entry, so nullptr skips this check.
    if (c.last) {
      EXPECT_EQ(all.back(), c.last);
    }
  }
}

// Each place is shown as a five-digit address: a stored 1 reads "00001", and 0 in the fifth place
// reads that block's start, "40001", in both of the first two calls.
TEST(ModbusAliases, AddressesShownForAliases) {
  EXPECT_EQ(ShowAliases({0, 0, 1, 10001, 0, 0}),
            (std::array<std::string, 6>{"00001", "10001", "00001", "10001", "40001", "30001"}));
  EXPECT_EQ(ShowAliases({40001, 40161, 40001, 40161, 0, 40743}),
            (std::array<std::string, 6>{"40001", "40161", "40001", "40161", "40001", "40743"}));
  // Above 50,000 less 20,000; above 60,000 or below 1 the block's own start.
  EXPECT_EQ(ShowAliases({50001, 60000, 60001, -5, 50000, 1}),
            (std::array<std::string, 6>{"30001", "40000", "20001", "30001", "50000", "00001"}));
}

class SettingsDbTest : public SettingsTest {};

// Seven rows in mode order; mode 7 opens at position 6, 0 and -1 fall to position 1, and 8, a mode
// with no row, gives -1.
TEST_F(SettingsDbTest, AliasModesComeInModeOrderAndOpenOnTheSystemsMode) {
  const std::vector<AliasModeRow> modes = ReadAliasModes(db_.Catalogue());
  ASSERT_EQ(modes.size(), 7u);
  EXPECT_EQ(modes[1].description, "Bytes in Bits");
  EXPECT_EQ(InitialAliasPosition(modes, -1), 1);
  EXPECT_EQ(InitialAliasPosition(modes, 0), 1);
  EXPECT_EQ(InitialAliasPosition(modes, 7), 6);
  EXPECT_EQ(InitialAliasPosition(modes, 8), -1);
}

// With the builder's row deleted, Open writes the defaults immediately, before any save.
TEST_F(SettingsDbTest, ATwoWireSystemWithoutItsRowGetsTheDefaultsAtOnce) {
  const int id = AddTwoWireSystem("Pipeline");
  db_.Exec("DELETE FROM TempW2SHost WHERE SystemID = " + std::to_string(id));
  TwoWireSettings settings(db_.User(), db_.Catalogue(), id);
  ASSERT_TRUE(settings.Open());
  const std::string row = "SELECT MaxRTUID, CommSlots, CommBitWidth, ClearDelay, Stagger, StaggerRate, TripCurrent, "
                          "TripPeriod FROM TempW2SHost WHERE SystemID = " + std::to_string(id);
  EXPECT_EQ(QueryRows(db_.User(), row), Strings{"128|64|82|2|1|4|500|240"});
  EXPECT_EQ(settings.Find(kTwStagger)->selected, 1);  // "No"
  // Opened again, the row is there and nothing is added.
  TwoWireSettings again(db_.User(), db_.Catalogue(), id);
  // A second Open on the same system finds the row and adds none, so the count stays 1.
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(QueryText(db_.User(), "SELECT COUNT(*) FROM TempW2SHost WHERE SystemID = " + std::to_string(id)), "1");
}

TEST_F(SettingsDbTest, StoredTwoWireValuesOutsideTheCatalogueShowTheDefault) {
  const int id = AddTwoWireSystem("Pipeline");
  db_.Exec("DELETE FROM TempW2SHost WHERE SystemID = " + std::to_string(id));
  // Each odd value tests one rule: 'x' is text where a number belongs, NULL stands in Stagger, and
  // 600 is above the TripCurrent list. MaxRTUID 64 and StaggerRate 10 are ordinary values.
  db_.Exec("INSERT INTO TempW2SHost (SystemID, MaxRTUID, CommSlots, CommBitWidth, ClearDelay, Stagger, StaggerRate, "
           "TripCurrent, TripPeriod) VALUES (" + std::to_string(id) + ", 64, 'x', 82, 2, NULL, 10, 600, 30)");
  TwoWireSettings settings(db_.User(), db_.Catalogue(), id);
  ASSERT_TRUE(settings.Open());
  auto shown = [&settings](int listId) {
    const TwoWireList* list = settings.Find(listId);
    return list->entries[static_cast<std::size_t>(list->selected)];
  };
  EXPECT_EQ(shown(kTwMaxRtu), "64");
  EXPECT_EQ(shown(kTwSlots), "64");          // a text: the default
  EXPECT_EQ(shown(kTwStagger), "Yes");       // NULL: staggered
  EXPECT_EQ(shown(kTwTripCurrent), "500");   // 600 is above 546
  EXPECT_TRUE(TwoWireSettings::StaggerRateEnabled(settings.Find(kTwStagger)->selected));
  std::map<int, int> selections;
  for (const TwoWireList& list : settings.Lists()) selections[list.listId] = list.selected;
  // Saving the shown selections writes CommSlots 64, Stagger 0 for "Yes" and TripCurrent 500,
  // while MaxRTUID 64 and StaggerRate 10 come back as stored.
  ASSERT_TRUE(RunStatementsAsOneChange(db_.User(), {settings.SaveStatement(selections)}, 1));
  EXPECT_EQ(QueryRows(db_.User(), "SELECT MaxRTUID, CommSlots, Stagger, StaggerRate, TripCurrent FROM TempW2SHost "
                                  "WHERE SystemID = " + std::to_string(id)),
            Strings{"64|64|0|10|500"});
}

}  // namespace
