// What the firmware manager's lists hold, and the programmer they choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unitsetup/firmware/osrfw_fixture.h"
#include "unitsetup/firmware/firmware_choice.h"

namespace {

using firmware::FirmwareChoice;
using Items = std::vector<std::string>;

// Returns the position of the first item equal to text, or −1, so a test can choose a product by
// its text rather than a fixed row.
int IndexOf(const firmware::ChoiceList& list, const std::string& text) {
  for (std::size_t i = 0; i < list.items.size(); ++i)
    if (list.items[i] == text) return static_cast<int>(i);
  return -1;
}

// Opening with a prefix selects its type and product and lists versions highest first; Selected
// builds the file name and the platform and file texts from the chosen version.
TEST(FirmwareChoice, RemoteVersionsHighestFirstAndTheRunsArguments) {
  fwtest::Osrfw osrfw;
  for (const char* name : {"TavixRemote_v275", "TavixRemote_v280", "TavixRemoteTot_v275"}) osrfw.Add(name);
  FirmwareChoice choice(0, true, false);
  choice.Open(osrfw.Path(), "TavixRemote", 0);
  EXPECT_EQ(choice.SystemTypes().items, Items{"Tavix"});
  EXPECT_EQ(choice.Products().items, (Items{"Remote", "RemoteTot"}));
  EXPECT_EQ(choice.Products().Text(), "Remote");
  EXPECT_EQ(choice.Versions().items, (Items{"2.80", "2.75"}));
  EXPECT_EQ(choice.ChosenPrefix(), "TavixRemote");
  const firmware::ProgrammerSelection s = choice.Selected();
  EXPECT_EQ(s.file, "TavixRemote_v280.exe");
  EXPECT_EQ(s.platformText, "Product Platform = 753");
  EXPECT_EQ(s.fileText, "File = TavixRemote_v280.exe");
  // The port text is cut at its first space, so "com3 = USB serial " gives "com3"; speed index 0
  // gives 38400.
  EXPECT_EQ(choice.BuildCommand("com3 = USB serial "),
            (Items{"TavixRemote_v280.exe", "-port", "com3", "-speed", "38400"}));
  // Index 2 picks 9600, the low speed of the platform 753 row, whose speeds are 38400, 19200 and
  // 9600.
  EXPECT_TRUE(choice.ChooseSpeed(2));
  EXPECT_EQ(choice.BuildCommand("com3"), (Items{"TavixRemote_v280.exe", "-port", "com3", "-speed", "9600"}));
  // The Tot programmer is a product of its own, with its own version.
  EXPECT_TRUE(choice.ChooseProduct(1));
  EXPECT_EQ(choice.Versions().items, Items{"2.75"});
  // Each Choose call returns whether the selection changed.
  EXPECT_FALSE(choice.ChooseProduct(1)) << "the same entry again changes nothing";
}

// For this product the prefix keeps the first version characters ("_v1"), while the version list
// still shows the whole number, 19804 as 1.98.04.
TEST(FirmwareChoice, HostV1KeepsItsVersionCharactersInThePrefixOnly) {
  fwtest::Osrfw osrfw;
  osrfw.Add("TavixHost_v19804");
  FirmwareChoice choice(0, true, false);
  choice.Open(osrfw.Path(), "", 0);
  EXPECT_EQ(choice.Products().Text(), "Host v1");
  EXPECT_EQ(choice.Versions().items, Items{"1.98.04"});
  EXPECT_EQ(choice.ChosenPrefix(), "TavixHost_v1");
  EXPECT_EQ(choice.Selected().file, "TavixHost_v19804.exe");
  // With no speed chosen, index 0 gives this row's high speed, 115200.
  EXPECT_EQ(choice.Selected().speed, 115200u);
}

// Two-wire programmers name two platforms. One takes the port alone in device-path form, 'com3'
// becoming \\.\com3, and the other takes "-port" with no speed.
TEST(FirmwareChoice, TwoWireProgrammersTakeTheirOwnPortForms) {
  fwtest::Osrfw osrfw;
  osrfw.Add("r2aZAD_v101");
  osrfw.Add("v2iVUDi8_v200");
  FirmwareChoice choice(0, true, true);
  choice.Open(osrfw.Path(), "r2aZAD", 0);
  EXPECT_EQ(choice.SystemTypes().Text(), "Two-wire");
  EXPECT_EQ(choice.Selected().platformText, "Product Platform = 797 or 733");
  EXPECT_EQ(choice.BuildCommand("com3"), (Items{"r2aZAD_v101.exe", "\\\\.\\com3"}));
  ASSERT_TRUE(choice.ChooseProduct(IndexOf(choice.Products(), "RTUx8")));
  EXPECT_EQ(choice.BuildCommand("com3"), (Items{"v2iVUDi8_v200.exe", "-port", "com3"}));
}

// Names with no registered prefix go under the second type with category Unidentified and empty
// platform text; "conrelay" is listed under neither type.
TEST(FirmwareChoice, UnknownPrefixesShowUnderMiscellaneousAndTheRelayNever) {
  fwtest::Osrfw osrfw;
  osrfw.Add("conrelay");
  osrfw.Add("Qwerty_v12");
  osrfw.Add("TavixRemote_v275");
  FirmwareChoice choice(0, true, false);
  choice.Open(osrfw.Path(), "", 0);
  EXPECT_EQ(choice.SystemTypes().items, (Items{"Tavix", "Miscellaneous"}));
  EXPECT_EQ(choice.SystemTypes().Text(), "Tavix");
  ASSERT_TRUE(choice.ChooseSystemType(1));
  EXPECT_EQ(choice.Products().items, Items{"Qwerty"});
  EXPECT_EQ(choice.Categories().Text(), "Unidentified");
  EXPECT_EQ(choice.Versions().items, Items{"1.2"});
  EXPECT_EQ(choice.Selected().file, "Qwerty_v12.exe");
  EXPECT_EQ(choice.Selected().platformText, "");
  // Back to the radio products: the product list follows the type even
  // where the category list keeps the same index.
  ASSERT_TRUE(choice.ChooseSystemType(0));
  EXPECT_EQ(choice.Products().items, Items{"Remote"});
}

// Unregistered products follow the registered ones in name order. unregisteredChoice counts only
// within the unregistered list, so product row 1 gives 0.
TEST(FirmwareChoice, UnregisteredChoiceIsAnIndexOfTheUnregisteredList) {
  fwtest::Osrfw osrfw;
  for (const char* name : {"TavixMux_v100", "Bbbbbb_v1", "Aaaaaa_v2"}) osrfw.Add(name);
  FirmwareChoice choice(0, true, false);
  choice.Open(osrfw.Path(), "Bbbbbb", 0);
  EXPECT_EQ(choice.Products().items, (Items{"Tavix Mux", "Aaaaaa", "Bbbbbb"}));
  EXPECT_EQ(choice.Products().Text(), "Bbbbbb");
  ASSERT_TRUE(choice.ChooseProduct(1));
  EXPECT_EQ(choice.Scan().unregisteredChoice, 0);
  EXPECT_EQ(choice.Selected().file, "Aaaaaa_v2.exe");
  // A registered product of the same type is found by its row.
  ASSERT_TRUE(choice.ChooseProduct(0));
  EXPECT_EQ(choice.Selected().file, "TavixMux_v100.exe");
  // A registered product takes its speed from its product row, 115200 here.
  EXPECT_EQ(choice.Selected().speed, 115200u);
}

// A first constructor argument of 1 gives a different type list and default product. With false as
// the second argument, type and product share one list, joined by two spaces.
TEST(FirmwareChoice, CustomerAppearanceAndTheUnfilteredLayout) {
  fwtest::Osrfw osrfw;
  for (const char* name : {"TavixRemote_v275", "r2aZAD_v101"}) osrfw.Add(name);
  FirmwareChoice customer(1, true, false);
  customer.Open(osrfw.Path(), "", 0);
  EXPECT_EQ(customer.SystemTypes().items, (Items{"Brevant", "Veltrane"}));
  EXPECT_EQ(customer.Products().Text(), "Control RTU");
  EXPECT_EQ(customer.Categories().Text(), "RTU");

  FirmwareChoice unfiltered(0, false, false);
  unfiltered.Open(osrfw.Path(), "TavixRemote", 0);
  EXPECT_EQ(unfiltered.Products().items, (Items{"Two-wire  RTU", "Tavix  Remote"}));
  EXPECT_EQ(unfiltered.Products().Text(), "Tavix  Remote");
  EXPECT_EQ(unfiltered.Versions().items, Items{"2.75"});
  EXPECT_EQ(unfiltered.Selected().file, "TavixRemote_v275.exe");
  ASSERT_TRUE(unfiltered.ChooseProduct(0));
  EXPECT_EQ(unfiltered.Selected().file, "r2aZAD_v101.exe");
}

// An empty folder leaves every list empty and SpeedIndex at 0 even though 7 was passed. The
// command still carries "-port" and the port, with an empty file name and no speed.
TEST(FirmwareChoice, AnEmptyFolderLeavesTheListsEmpty) {
  fwtest::Osrfw osrfw;
  FirmwareChoice choice(0, true, false);
  choice.Open(osrfw.Path(), "TavixRemote", 7);
  EXPECT_TRUE(choice.SystemTypes().items.empty());
  EXPECT_TRUE(choice.Products().items.empty());
  EXPECT_TRUE(choice.Versions().items.empty());
  EXPECT_EQ(choice.SpeedIndex(), 0);
  EXPECT_EQ(choice.Selected().file, "");
  EXPECT_EQ(choice.BuildCommand("com3"), (Items{"", "-port", "com3"}));
}

}  // namespace
