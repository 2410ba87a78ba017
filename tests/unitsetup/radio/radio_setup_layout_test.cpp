// Which check boxes, groups and captions the radio setup shows for a unit,
// and the masks it programs or gives back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unitsetup/radio/radio_setup_layout.h"

namespace radio {
namespace {

using devicelink::DeviceType;
using Names = std::vector<std::string>;

// Returns the names of the shown boxes in the order ColumnBoxes produced them.
Names Shown(const std::vector<CheckBoxSlot>& boxes) {
  Names n;
  for (const CheckBoxSlot& b : boxes) n.push_back(b.name);
  return n;
}

// Builds a RadioKind that is a base only for role 1. The version text is always "v3.30", so only
// versionWord varies between cases.
RadioKind Kind(DeviceType type, int role, bool twoByTwo, int versionWord) {
  RadioKind k;
  k.linkType = type;
  k.role = role;
  k.base = role == 1;
  k.twoByTwo = twoByTwo;
  k.versionWord = versionWord;
  k.versionText = "v3.30";
  return k;
}

TEST(RadioSetupLayout, BoxesAUnitShowsInModeZero) {
  struct Case {
    const char* what;
    RadioKind kind;
    Names dout, din;
  };
  // A 2x2 remote shows only its first two outputs and inputs. A base shows no boxes. A
  // data-collection radio shows eight outputs from version word 796 on, and none below it.
  const Case cases[] = {
      {"2x2 remote", Kind(DeviceType::Radio, 2, true, 600), {"Dout 1.1", "Dout 1.2"}, {"Din 1.3", "Din 1.4"}},
      {"base", Kind(DeviceType::Radio, 1, false, 600), {}, {}},
      {"data-collection radio before 796", Kind(DeviceType::DcpRadio, 2, false, 795), {}, {}},
      {"data-collection radio from 796", Kind(DeviceType::DcpRadio, 2, false, 796),
       {"Dout 2.3", "Dout 2.4", "Dout 3.3", "Dout 3.4", "Dout 4.3", "Dout 4.4", "Dout 5.3", "Dout 5.4"}, {}},
  };
  for (const Case& c : cases) {
    // WithUnitHidden adds the unit's own hidden positions to the given masks, here empty ones.
    // ColumnBoxes then lists every position that is not hidden, with nothing disabled.
    const IoMasks m = WithUnitHidden({}, c.kind);
    EXPECT_EQ(Shown(ColumnBoxes(DefaultDoutNames(c.kind), m.hiddenDout, 0, kDoutPositions)), c.dout) << c.what;
    EXPECT_EQ(Shown(ColumnBoxes(DefaultDinNames(c.kind), m.hiddenDin, 0, kDinPositions)), c.din) << c.what;
  }
  const RadioKind remote = Kind(DeviceType::Radio, 2, false, 600);
  // A plain remote with no hidden positions shows 9 outputs and 10 inputs.
  EXPECT_EQ(ColumnBoxes(DefaultDoutNames(remote), 0, 0, kDoutPositions).size(), 9u);
  EXPECT_EQ(ColumnBoxes(DefaultDinNames(remote), 0, 0, kDinPositions).size(), 10u);
}

TEST(RadioSetupLayout, GivenNamesHiddenAndDisabledPositions) {
  // The length is passed so the embedded NULs survive. SplitNameList splits at each NUL and stops
  // at the first empty name, so "Ignored" after the double NUL is dropped.
  const Names names = SplitNameList(std::string("Pump\0Gate\0Valve\0\0Ignored", 24));
  EXPECT_EQ(names, (Names{"Pump", "Gate", "Valve"}));
  // Position 1 hidden: its name goes to the next shown position.
  const auto boxes = ColumnBoxes(names, 0b10, 0b100, kDoutPositions);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].position, 0);
  EXPECT_EQ(boxes[1].position, 2);
  EXPECT_EQ(boxes[1].name, "Gate");
  EXPECT_TRUE(boxes[1].disabled);
  EXPECT_EQ(boxes[2].position, 3);
  // Only positions that are shown and not disabled can change: positions 0 and 3, which gives
  // 0b1001.
  EXPECT_EQ(ChangeableMask(boxes), 0b1001u);
  // Positions nobody can change keep what the radio reported.
  EXPECT_EQ(MaskFromBoxes(0b111110, 0b0001, ChangeableMask(boxes)), 0b110111u);
}

TEST(RadioSetupLayout, GroupsByModeAndUnit) {
  const RadioKind remote = Kind(DeviceType::Radio, 2, false, 600);
  // The third argument true switches to factory tests and drops the thresholds, fire, open-circuit
  // and report-ASAP groups.
  GroupsShown g = GroupsOf(kSetupRadio, remote, false, true, true);
  EXPECT_TRUE(g.frequency && g.thresholds && g.fire && g.commCheck && g.dinReporting && g.openCircuit && g.reportAsap);
  EXPECT_FALSE(g.factoryTests);
  EXPECT_FALSE(GroupsOf(kSetupRadio, Kind(DeviceType::Radio, 3, false, 600), false, true, true).dinReporting)
      << "only role 2 shows the Din reporting";
  EXPECT_FALSE(GroupsOf(kSetupRadio, Kind(DeviceType::Radio, 2, false, 564), false, true, true).dinReporting);
  // A base with both trailing flags false shows thresholds but none of the remote's groups.
  g = GroupsOf(kSetupRadio, Kind(DeviceType::Radio, 1, false, 600), false, false, false);
  EXPECT_TRUE(g.thresholds);
  EXPECT_FALSE(g.fire || g.commCheck || g.dinReporting || g.openCircuit || g.reportAsap);
  g = GroupsOf(kSetupRadio, remote, true, true, true);
  EXPECT_TRUE(g.frequency && g.factoryTests);
  EXPECT_FALSE(g.thresholds || g.fire || g.openCircuit || g.reportAsap);
  // The battery and open-circuit modes each show their own group and leave out the frequency
  // group.
  g = GroupsOf(kSetupBattery, remote, false, true, true);
  EXPECT_TRUE(g.thresholds);
  EXPECT_FALSE(g.frequency || g.openCircuit || g.fire);
  g = GroupsOf(kSetupOpenCircuit, remote, false, true, true);
  EXPECT_TRUE(g.openCircuit);
  EXPECT_FALSE(g.frequency || g.thresholds || g.reportAsap);
}

TEST(RadioSetupLayout, Captions) {
  EXPECT_EQ(SetupCaption(kSetupRadio, 0, 3, false), "Setup Tavix Remote");
  EXPECT_EQ(SetupCaption(kSetupRadio, 1, 8, true), "Setup Veltrane Base (Factory)");
  EXPECT_EQ(SetupCaption(kSetupBattery, 0, 3, false), "Setup Battery");
  EXPECT_EQ(SetupCaption(kSetupOpenCircuit, 0, 3, false), "Setup O/C");
  // A mode outside the known ones gives "Unknown Setup mode" instead of failing.
  EXPECT_EQ(SetupCaption(7, 0, 3, false), "Unknown Setup mode");
  ComplianceSlot slot;
  slot.schemeId = 1, slot.schemeName = "AUS CE";
  EXPECT_EQ(ComplianceCaption(0, 3, slot), "Setup Tavix Remote - AUS CE compliance");
  slot.schemeId = 0, slot.schemeName = "No Scheme";
  // Scheme id 0 reads "No Scheme of compliance"; every other scheme reads "<name> compliance".
  EXPECT_EQ(ComplianceCaption(0, 3, slot), "Setup Tavix Remote - No Scheme of compliance");
}

TEST(RadioSetupLayout, FactoryWatchEndsTestsOnWelcomeOrDown) {
  FactoryWatch w;
  // Take returns true once "Radio Down" has arrived, even when it is split across two reads, or
  // when a welcome line arrives. A match clears the recent text.
  EXPECT_FALSE(w.Take("rx\t00"));
  EXPECT_FALSE(w.Take("Radio Do"));
  EXPECT_TRUE(w.Take("wn")) << "split across two reads";
  EXPECT_EQ(w.Recent(), "");
  EXPECT_TRUE(w.Take("Welcome to the factory test firmware v1.02"));
  // Recent keeps only the last ten characters: of "0123456789abcdef" it keeps "6789abcdef".
  EXPECT_FALSE(w.Take("0123456789abcdef"));
  EXPECT_EQ(w.Recent(), "6789abcdef");
}

}  // namespace
}  // namespace radio
