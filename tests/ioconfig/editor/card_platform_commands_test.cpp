// The card, platform, script, serial-array, I/O and Replace ESN commands of
// the system tree on real widgets, a real user database and the built
// catalogue (its 776 platform takes a 758 card that needs an 815 partner and
// a 794 card with preferred slots 3 and 5), driven through the context menu
// and the prompt dialogs as a person would.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <string>
#include <vector>

#include "dialogs/prompt_dlg.h"
#include "ioconfig/editor/commands/structure_commands.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "sysdef/state/automation.h"
#include "tests/ioconfig/editor/structure_session.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/userdb/query.h"

namespace {

using namespace ioconfig;
using editortest::Exec;
using editortest::MenuRecorder;
using editortest::ToolSession;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
using Strings = std::vector<std::string>;

// Answers a choice prompt: keeps what it offered and its prompt line, then
// picks `pick` (Cancel when it is empty).
std::function<void(ui::Dialog&)> Pick(const std::string& pick, Strings* offered = nullptr,
                                      std::string* prompt = nullptr) {
  // Captures the pick by value and the two out-pointers as plain pointers, so whatever they point
  // to must still exist when the prompt shows; every caller passes locals of the test body, which
  // last past the Choose call that opens the prompt.
  return [pick, offered, prompt](ui::Dialog& d) {
    // The combo is read before anything is clicked, so `offered` holds the list exactly as the
    // prompt first showed it.
    ui::ComboCtrl choices = d.Combo(dialogs::kPromptChoices);
    if (offered != nullptr) {
      // Cleared first because one vector can serve several prompts in a test, as `offered` does
      // for both New Card prompts of the partner test; it then holds only the latest list.
      offered->clear();
      for (int i = 0; i < choices.GetCount(); ++i) offered->push_back(choices.GetItemText(i));
    }
    if (prompt != nullptr) *prompt = d.GetItemText(dialogs::kPromptText);
    // An empty pick cancels, which lets a test read what is offered without changing anything, as
    // the slot checks with Pick("", &slots) do.
    if (pick.empty()) {
      EXPECT_TRUE(ui::user::Click(d, dialogs::kPromptCancel));
      return;
    }
    // The pick is added to the failure message, so a choice the combo does not hold names itself
    // in the output.
    EXPECT_TRUE(ui::user::ChooseItemText(d, dialogs::kPromptChoices, pick)) << pick;
    EXPECT_TRUE(ui::user::Click(d, ui::IDOK));
  };
}

// Answers the tool's input box; keeps the text it proposed.
std::function<void(ui::Dialog&)> Answer(const std::string& text, std::string* proposed = nullptr) {
  // The entry is read before typing, so `proposed` is the text the box started with, such as the
  // old ESN that Replace ESN proposes.
  return [text, proposed](ui::Dialog& d) {
    if (proposed != nullptr) *proposed = d.GetItemText(dialogs::kPromptEntry);
    EXPECT_TRUE(ui::user::TypeText(d, dialogs::kPromptEntry, text));
    EXPECT_TRUE(ui::user::Click(d, ui::IDOK));
  };
}

// Whole-string match: "758 = 2 x DI, 2 x DO (MAX 3)" does not match the longer "... with 815"
// entry, which the partner test relies on when it checks the offers before and after the partner
// exists.
bool Contains(const Strings& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Each test edits the one radio system Zeta and works on its units Base, RTU1 and RTU2 through the
// working copy the session opens.
class CardPlatformCommands : public ::testing::Test {
protected:
  void SetUp() override { folder_.Build({editortest::Radio("Zeta", "MODBUS", 2)}); }

  // Opens the tool, edits Zeta and runs the body on its working copy.
  // `changes`: the working copy is left changed, so leaving asks to save.
  void Run(const std::function<void(IoConfigDlg&, sqlite3*)>& body, bool changes = true) {
    // The session opens the tool; Edit then opens Zeta, and db_ is taken only after that, so it is
    // the connection to the working copy that the body changes.
    session_.Run([&](IoConfigDlg& d) {
      session_.Edit(d, "Zeta");
      db_ = ToolSession::Child(d);
      body(d, db_);
      // Queued after the body has run, so it comes behind every box the body expects; answering No
      // leaves the tool without saving the working copy.
      if (changes) script_.ExpectBox("Save before exit?", ui::IDNO);
    });
  }
  // The query result is a 64-bit value narrowed to int; the description must name a unit that
  // exists in the working copy.
  int UnitId(const std::string& name) {
    return static_cast<int>(QueryInt(db_, "SELECT UnitID FROM TempBaseUnit WHERE Description = '" + name + "'"));
  }
  // Unit labels end in the description, as in "Unit 7421000000000970    Later", so a unit is found
  // by suffix among the direct children of the system item, which is the first child of the root.
  ui::TreeItem Unit(IoConfigDlg& d, const std::string& name) {
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    const ui::TreeItem system = tree.GetChild(tree.GetRoot());
    for (ui::TreeItem unit = tree.GetChild(system); unit != ui::kNoItem; unit = tree.GetNextSibling(unit)) {
      const std::string label = tree.GetItemText(unit);
      // The size check comes first because for a shorter label the start position would wrap
      // around and compare would throw; a label that merely ends in the name, such as one ending
      // in "XRTU1" for "RTU1", would also match.
      if (label.size() >= name.size() && label.compare(label.size() - name.size(), name.size(), name) == 0) return unit;
    }
    return ui::kNoItem;
  }
  // The unit's child whose label starts with the text.
  ui::TreeItem Child(IoConfigDlg& d, ui::TreeItem parent, const std::string& prefix) {
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    for (ui::TreeItem child = tree.GetChild(parent); child != ui::kNoItem; child = tree.GetNextSibling(child)) {
      if (tree.GetItemText(child).rfind(prefix, 0) == 0) return child;
    }
    return ui::kNoItem;
  }
  // The labels of the item's children.
  Strings Children(IoConfigDlg& d, ui::TreeItem parent) {
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    Strings labels;
    for (ui::TreeItem child = tree.GetChild(parent); child != ui::kNoItem; child = tree.GetNextSibling(child)) {
      labels.push_back(tree.GetItemText(child));
    }
    return labels;
  }
  // The recorder is told which menu text to choose before the right-click, because the menu
  // appears while RightClickTreeItem runs; an ASSERT here returns only from this helper, not from
  // the test.
  void Choose(IoConfigDlg& d, ui::TreeItem item, const std::string& text) {
    ASSERT_NE(item, ui::kNoItem) << text;
    menus_.choose = text;
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, kSystemTree, item));
  }
  // A command the menu offers grayed (New Platform, Delete Platform), as its
  // dispatch would run it on the selected item.
  void Direct(IoConfigDlg& d, ui::TreeItem item, void (TreeStructureCommands::*command)()) {
    ASSERT_NE(item, ui::kNoItem);
    ASSERT_TRUE(ui::user::ClickTreeItem(d, kSystemTree, item));
    // Built after the click, so the commands object is made while the item is already selected.
    TreeStructureCommands commands(d);
    (commands.*command)();
  }
  // The menu line of the item, choosing nothing.
  std::string MenuOf(IoConfigDlg& d, ui::TreeItem item) {
    // Grayed menu entries appear in the recorded line with a "(g)" suffix, which the tests search
    // for, as in "New Card (g)".
    EXPECT_TRUE(ui::user::RightClickTreeItem(d, kSystemTree, item));
    return menus_.Last();
  }
  // Rows come as "CardNumber|CardType|Version" in slot order, for example "1|776|0" for the
  // platform card in slot 1.
  Strings Cards(const std::string& unit) {
    return QueryRows(db_, "SELECT CardNumber, CardType, Version FROM TempCards WHERE UnitID = " +
                              std::to_string(UnitId(unit)) + " ORDER BY CardNumber");
  }
  // Expects only the warning and the platform choice, so it suits a unit that is no forwarding
  // parent; a parent gets a further SAF question, as the first test shows.
  void ChangePlatformTo(IoConfigDlg& d, const std::string& unit, const std::string& choice) {
    script_.ExpectBox("If you change this unit's platform", ui::IDYES);
    script_.ExpectDialog("Select platform", Pick(choice));
    Choose(d, Unit(d, unit), "Change Platform");
  }
  // RTU1 on the data-acquisition platform, with a firmware that takes the
  // 758 card with its 815 partner.
  void PartnerReady(IoConfigDlg& d) {
    ChangePlatformTo(d, "RTU1", "776 (Radio data acquisition)");
    // Firmware 3.20 is written straight into the working copy, and the tree does not show such
    // direct SQL edits until RebuildSystemItem redraws the system.
    Exec(db_, "UPDATE TempBaseUnit SET FirmwareVersion = '3.20' WHERE Description = 'RTU1'");
    d.RebuildSystemItem("Zeta");
  }
  // The 758 slot is asked first and the 815 slot second; the answers 3 and 5 put the card in slot
  // 3 and its partner in slot 5, which later tests rely on.
  void AddPartnerPair(IoConfigDlg& d) {
    script_.ExpectDialog("Add new card", Pick("758 = 2 x DI, 2 x DO (MAX 3) with 815"));
    script_.ExpectDialog("Select slot", Pick("3"));
    script_.ExpectDialog("Select slot", Pick("5"));
    Choose(d, Unit(d, "RTU1"), "New Card");
  }
  // The main program's replace-unit sequence at the Replace ESN step, with
  // the platform and the card table the connected unit reported.
  static sysdef::AutomationRecord& ReplacingBy(const std::string& connected, int platform,
                                               const std::array<std::string, 8>& table) {
    sysdef::AutomationRecord& automation = sysdef::Automation();
    automation.mode = sysdef::kAutoReplaceUnit;
    automation.step = 2;
    automation.text = connected;
    automation.unitNumber = platform;
    // Only the address of the caller's table is stored, so the array must outlive every command
    // that reads the record; each test ends the sequence with EndAutomationSequence.
    automation.unitData = &table;
    return automation;
  }
  // Checks the full text of shown boxes, for checks that need more than the part a box expectation
  // matches.
  bool Transcribed(const std::string& text) const { return script_.Transcribed(text); }

  editortest::ProgramFolder folder_;
  testsupport::ScriptedUi script_;
  // Declared after folder_ and script_, and members are built in declaration order, so both exist
  // before the session takes them.
  ToolSession session_{folder_, script_};
  MenuRecorder menus_;
  // Null until Run has opened Zeta.
  sqlite3* db_ = nullptr;
};

// RTU2 is made a child of RTU1, so RTU1 is a forwarding parent, and a 758 card with id 900 in slot
// 2 gives the platform change something to remove.
TEST_F(CardPlatformCommands, ChangingTheplatformOfAForwardingParentAsksThenMovesItsChildrenToTheBase) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    const int rtu1 = UnitId("RTU1");
    const int rtu2 = UnitId("RTU2");
    const int base = UnitId("Base");
    Exec(db, "UPDATE TempBaseUnit SET ParentID = " + std::to_string(rtu1) + " WHERE UnitID = " + std::to_string(rtu2));
    Exec(db, "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (900, " +
                 std::to_string(rtu1) + ", 2, '758', '2 x DI, 2 x DO', '3')");
    d.RebuildSystemItem("Zeta");
    const Strings before = Cards("RTU1");

    Strings offered;
    script_.ExpectBox("If you change this unit's platform", ui::IDYES);
    script_.ExpectDialog("Select platform", Pick("776 (Radio data acquisition)", &offered));
    // Box expectations can give only part of the text, as this one shows beside the full text
    // given for the same box further down; No here cancels the whole change.
    script_.ExpectBox("does not support SAF functionality", ui::IDNO);
    Choose(d, Unit(d, "RTU1"), "Change Platform");
    // Only the radio platforms are offered; the base platform 764 is not in the list while a base
    // unit exists.
    EXPECT_EQ(offered, (Strings{"753 (Radio remote with IO)", "776 (Radio data acquisition)", "848 (Radio remote 2x2)"}));
    // After the No, cards and the parent link of RTU2 are unchanged, so a declined SAF question
    // rolls back the platform change as well.
    EXPECT_EQ(Cards("RTU1"), before);
    EXPECT_EQ(QueryInt(db, "SELECT ParentID FROM TempBaseUnit WHERE UnitID = " + std::to_string(rtu2)), rtu1);

    script_.ExpectBox("If you change this unit's platform", ui::IDYES);
    script_.ExpectDialog("Select platform", Pick("776 (Radio data acquisition)"));
    script_.ExpectBox("This unit is a parent (SAF) in the route table, but the firmware TavixDCP v3.35 for selected "
                      "platform does not support SAF functionality.",
                      ui::IDYES);
    Choose(d, Unit(d, "RTU1"), "Change Platform");
    // With Yes, RTU2 moves from RTU1 to the base, because the new firmware cannot forward.
    EXPECT_EQ(QueryInt(db, "SELECT ParentID FROM TempBaseUnit WHERE UnitID = " + std::to_string(rtu2)), base);
    // The new platform replaces the old one and drops the slot 2 card; its I/Os go with it, as the
    // count for card 900 shows.
    EXPECT_EQ(Cards("RTU1"), (Strings{"0|742|0", "1|776|0"}));
    EXPECT_EQ(QueryText(db, "SELECT FirmwareName || ' ' || FirmwareVersion || ' ' || CanBeSAF FROM TempBaseUnit WHERE "
                            "UnitID = " + std::to_string(rtu1)),
              "TavixDCP 3.35 0");
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempIOs WHERE CardID = 900"), 0);
    EXPECT_EQ(QueryRows(db, "SELECT IONumber, IOType FROM TempIOs WHERE CardID = (SELECT CardID FROM TempCards WHERE "
                            "UnitID = " + std::to_string(rtu1) + " AND CardNumber = 1) ORDER BY IONumber"),
              (Strings{"1|DI", "2|DI", "3|DI", "4|AI"}));
    // The tree is rebuilt from the change: card 0 now names the platform's newest firmware, and
    // card 1 the new platform.
    const Strings labels = Children(d, Unit(d, "RTU1"));
    EXPECT_EQ(labels, (Strings{"742 Card 0 Firmware TavixDCP v3.35", "776 Card 1"}));
  });
}

TEST_F(CardPlatformCommands, ACardThatNeedsAPartnerAsksTwoSlotsAndAddsBothCards) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    // The 776 platform with firmware 3.20 is the state in which the 758 card with its 815 partner
    // is offered.
    PartnerReady(d);
    Strings offered;
    Strings firstSlots;
    Strings secondSlots;
    std::string firstPrompt;
    std::string secondPrompt;
    script_.ExpectDialog("Add new card", Pick("758 = 2 x DI, 2 x DO (MAX 3) with 815", &offered));
    script_.ExpectDialog("Select slot", Pick("3", &firstSlots, &firstPrompt));
    script_.ExpectDialog("Select slot", Pick("5", &secondSlots, &secondPrompt));
    // Read before the command so the two new ids can be checked as MAX+1 for the 758 and MAX+2 for
    // the 815, the card inserted before its partner.
    const int maxCard = static_cast<int>(QueryInt(db, "SELECT MAX(CardID) FROM TempCards"));
    Choose(d, Unit(d, "RTU1"), "New Card");
    EXPECT_TRUE(Contains(offered, "758 = 2 x DI, no DO (MAX 4)"));
    EXPECT_TRUE(Contains(offered, "815 = Charger for 758 (MAX 1)"));
    EXPECT_EQ(firstPrompt, "Please select the slot number for 758:");
    // Slots 0 and 1 hold the unit and platform cards, so 2 to 5 are free; the 815 list then lacks
    // 3, the slot just given to the 758.
    EXPECT_EQ(firstSlots, (Strings{"2", "3", "4", "5"}));
    EXPECT_EQ(secondPrompt, "Please select the slot number for 815:");
    EXPECT_EQ(secondSlots, (Strings{"2", "4", "5"}));
    EXPECT_EQ(QueryRows(db, "SELECT CardID, CardNumber, CardType, Version FROM TempCards WHERE UnitID = " +
                                std::to_string(UnitId("RTU1")) + " AND CardNumber >= 2 ORDER BY CardID"),
              (Strings{std::to_string(maxCard + 1) + "|3|758|1", std::to_string(maxCard + 2) + "|5|815|0"}));
    const Strings labels = Children(d, Unit(d, "RTU1"));
    EXPECT_TRUE(Contains(labels, "758 Card 3"));
    EXPECT_TRUE(Contains(labels, "815 Card 5"));

    // With the partner there the card is offered alone, and the unpartnered
    // variant of the type no longer.
    script_.ExpectDialog("Add new card", Pick("", &offered));
    Choose(d, Unit(d, "RTU1"), "New Card");
    EXPECT_TRUE(Contains(offered, "758 = 2 x DI, 2 x DO (MAX 3)"));
    EXPECT_FALSE(Contains(offered, "758 = 2 x DI, no DO (MAX 4)"));
    // Once an 815 is present, no offer carries " with " any more, so no second partner is
    // proposed.
    for (const std::string& choice : offered) EXPECT_EQ(choice.find(" with "), std::string::npos) << choice;
  });
}

TEST_F(CardPlatformCommands, SlotsInUseAreNotOfferedPreferredOnesAreMarkedAndTheMemoryLimitHolds) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    // The 776 platform takes the 794 card, whose preferred slots 3 and 5 are marked in the slot
    // list.
    ChangePlatformTo(d, "RTU1", "776 (Radio data acquisition)");
    const std::string rtu1 = std::to_string(UnitId("RTU1"));
    Strings slots;
    script_.ExpectDialog("Add new card", Pick("794 = Wind Sensor (MAX 2)"));
    script_.ExpectDialog("Select slot", Pick("", &slots));
    Choose(d, Unit(d, "RTU1"), "New Card");
    EXPECT_EQ(slots, (Strings{"2", "3 (Preferred)", "4", "5 (Preferred)"}));
    // Cancelling the slot prompt adds nothing: only the unit and platform cards remain.
    EXPECT_EQ(Cards("RTU1").size(), 2u);

    script_.ExpectDialog("Add new card", Pick("782 = 2 x AI (MAX 4)"));
    script_.ExpectDialog("Select slot", Pick("3"));
    Choose(d, Unit(d, "RTU1"), "New Card");
    script_.ExpectDialog("Add new card", Pick("794 = Wind Sensor (MAX 2)"));
    script_.ExpectDialog("Select slot", Pick("", &slots));
    Choose(d, Unit(d, "RTU1"), "New Card");
    // With the 782 in slot 3, slot 3 drops out and only slot 5 is still marked preferred.
    EXPECT_EQ(slots, (Strings{"2", "4", "5 (Preferred)"}));

    // A declared size that leaves less room than the card needs.
    Exec(db, "INSERT INTO TempIOParams (IOID, ParamName, DataType, Access, Storage, Value) SELECT MIN(IOID), 'size', "
             "'VAR', 'R', 'V', 430 FROM TempIOs WHERE UnitID = " + rtu1);
    // Cards, tree labels and the I/O count are taken before the refused command, so the checks
    // after it show it left all three as they were.
    const Strings cards = Cards("RTU1");
    const Strings labels = Children(d, Unit(d, "RTU1"));
    const long long ios = QueryInt(db, "SELECT COUNT(*) FROM TempIOs WHERE UnitID = " + rtu1);
    script_.ExpectDialog("Add new card", Pick("794 = Wind Sensor (MAX 2)"));
    script_.ExpectDialog("Select slot", Pick("2"));
    script_.ExpectBox("Maximum memory usage has been exceeded for this Unit!", ui::IDOK);
    Choose(d, Unit(d, "RTU1"), "New Card");
    EXPECT_EQ(Cards("RTU1"), cards);
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempIOs WHERE UnitID = " + rtu1), ios);
    EXPECT_EQ(Children(d, Unit(d, "RTU1")), labels);
    // The transcript holds the "[Memory]" tag, which the box expectation does not cover.
    EXPECT_TRUE(Transcribed("[Memory]"));
  });
}

TEST_F(CardPlatformCommands, AFailedPartnerRollsBackTheCardWithItAndTheTreeShowsNeither) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    PartnerReady(d);
    // The temporary trigger aborts only inserts of an 815, so the 758 goes in and its partner
    // fails within the same command.
    Exec(db, "CREATE TEMP TRIGGER refuse_partner BEFORE INSERT ON TempCards WHEN NEW.CardType = '815' BEGIN SELECT "
             "RAISE(ABORT, 'injected'); END");
    const Strings cards = Cards("RTU1");
    const Strings labels = ToolSession::Labels(d, Unit(d, "RTU1"));
    const long long ios = QueryInt(db, "SELECT COUNT(*) FROM TempIOs");
    // LastModifyTime is kept so the check after the failure can show the system was not stamped as
    // changed.
    const std::string stamp = QueryText(db, "SELECT LastModifyTime FROM TempSystems WHERE SystemName = 'Zeta'");
    script_.ExpectBox("Errors occurred, no changes commited to database.", ui::IDOK);
    AddPartnerPair(d);
    Exec(db, "DROP TRIGGER refuse_partner");
    EXPECT_EQ(Cards("RTU1"), cards);
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempIOs"), ios);
    EXPECT_EQ(ToolSession::Labels(d, Unit(d, "RTU1")), labels);
    EXPECT_EQ(QueryText(db, "SELECT LastModifyTime FROM TempSystems WHERE SystemName = 'Zeta'"), stamp);
    // The connection is left without an open transaction: the next command commits.
    AddPartnerPair(d);
    // Four cards: unit, platform, 758 and 815.
    EXPECT_EQ(Cards("RTU1").size(), 4u);
    // sqlite3_get_autocommit returns 1 when no transaction is open on the connection.
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);
  });
}

TEST_F(CardPlatformCommands, NewCardIsRefusedOnAPlatformWithoutRoomForCards) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    // The 848 platform takes no expansion cards, so NewCard is refused with a box before any
    // prompt opens.
    ChangePlatformTo(d, "RTU2", "848 (Radio remote 2x2)");
    TreeStructureCommands commands(d);
    ASSERT_TRUE(ui::user::ClickTreeItem(d, kSystemTree, Unit(d, "RTU2")));
    script_.ExpectBox("This platform does not accept expansion cards!", ui::IDOK);
    // Called directly because the menu offers the command grayed; the selection made by the click
    // above is what it acts on.
    commands.NewCard();

    const std::string rtu1 = std::to_string(UnitId("RTU1"));
    // Fills slots 2 to 5 of RTU1 with 758 cards, ids 802 to 805, so its platform has no free slot
    // left.
    for (int slot = 2; slot <= 5; ++slot) {
      Exec(db, "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" +
                   std::to_string(800 + slot) + ", " + rtu1 + ", " + std::to_string(slot) + ", '758', '', '3')");
    }
    d.RebuildSystemItem("Zeta");
    // The rebuilt menu offers New Card grayed, and the direct call below gives the limit box.
    EXPECT_NE(MenuOf(d, Unit(d, "RTU1")).find("New Card (g)"), std::string::npos);
    ASSERT_TRUE(ui::user::ClickTreeItem(d, kSystemTree, Unit(d, "RTU1")));
    script_.ExpectBox("No more cards can be added on this platform!", ui::IDOK);
    commands.NewCard();
    EXPECT_TRUE(Transcribed("[Exceed limit]"));
    // Six cards remain: the unit and platform cards plus the four just inserted.
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempCards WHERE UnitID = " + rtu1), 6);
  });
}

TEST_F(CardPlatformCommands, MovingOntoAnOccupiedSlotSwapsAndDeletingAsksAboutTargetsAndDependents) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    PartnerReady(d);
    AddPartnerPair(d);
    // Moving the 758 onto slot 5, where the 815 sits, swaps the two: the 815 ends up in slot 3.
    script_.ExpectDialog("Select slot", Pick("5"));
    Choose(d, Child(d, Unit(d, "RTU1"), "758 Card 3"), "Move Card");
    EXPECT_EQ(Cards("RTU1"), (Strings{"0|742|0", "1|776|0", "3|815|0", "5|758|1"}));
    Strings labels = Children(d, Unit(d, "RTU1"));
    EXPECT_TRUE(Contains(labels, "758 Card 5"));
    EXPECT_TRUE(Contains(labels, "815 Card 3"));

    // The 815 cannot be changed while a 758 depends on it.
    script_.ExpectBox("Card type 758 is dependent on this card, this card can not be changed", ui::IDOK);
    // The 815 cannot be changed while a 758 in the unit depends on it, so the box appears and the
    // card count stays at four.
    Direct(d, Child(d, Unit(d, "RTU1"), "815 Card 3"), &TreeStructureCommands::ChangeCard);
    EXPECT_EQ(Cards("RTU1").size(), 4u);

    // A parameter of RTU2 targets the first I/O of the 758 card.
    const std::string rtu1 = std::to_string(UnitId("RTU1"));
    // The first I/O of the 758 card becomes the target of a parameter of RTU2, so deleting the
    // card has a target to warn about.
    const std::string target = std::to_string(QueryInt(
        db, "SELECT MIN(IOID) FROM TempIOs WHERE UnitID = " + rtu1 +
                " AND CardID = (SELECT CardID FROM TempCards WHERE CardType = '758' AND UnitID = " + rtu1 + ")"));
    const std::string source = std::to_string(QueryInt(
        db, "SELECT MIN(IOParamID) FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE UnitID = " +
                std::to_string(UnitId("RTU2")) + ")"));
    Exec(db, "UPDATE TempIOParams SET TargetIOID = " + target + ", TargetIOParam = 'Value' WHERE IOParamID = " + source);
    // Built as "IO Number n, name", the form in which the warning lists each source I/O, followed
    // by a CRLF and the closing question.
    const std::string sourceIo = QueryText(
        db, "SELECT 'IO Number ' || IONumber || ', ' || IOName FROM TempIOs WHERE IOID = (SELECT IOID FROM "
            "TempIOParams WHERE IOParamID = " + source + ")");
    script_.ExpectBox("Some IOs in this card are targets of scripts", ui::IDNO);
    Choose(d, Child(d, Unit(d, "RTU1"), "758 Card 5"), "Delete Card");
    EXPECT_TRUE(Transcribed(sourceIo + "\r\nDo you still want to delete this card?"));
    EXPECT_EQ(Cards("RTU1").size(), 4u);
    // Answering No keeps the card and the parameter's target.
    EXPECT_EQ(QueryText(db, "SELECT TargetIOID FROM TempIOParams WHERE IOParamID = " + source), target);

    // The 758 depends on the 815: No keeps both, Yes removes both.
    script_.ExpectBox("Delete this card and all IOs in the card?", ui::IDYES);
    script_.ExpectBox("Card type 758 depends on this card.\nAll 758 cards in this unit and their mappings will be "
                      "deleted, continue?",
                      ui::IDNO);
    // Deleting the 815 asks first about the card and then about the dependent 758; No to the
    // second keeps both cards and their tree items.
    Choose(d, Child(d, Unit(d, "RTU1"), "815 Card 3"), "Delete Card");
    EXPECT_EQ(Cards("RTU1").size(), 4u);
    EXPECT_EQ(Children(d, Unit(d, "RTU1")).size(), 4u);

    script_.ExpectBox("Delete this card and all IOs in the card?", ui::IDYES);
    script_.ExpectBox("Card type 758 depends on this card.", ui::IDYES);
    // With Yes to both, the 815 and every 758 of the unit go, along with the 758's I/Os.
    Choose(d, Child(d, Unit(d, "RTU1"), "815 Card 3"), "Delete Card");
    EXPECT_EQ(Cards("RTU1"), (Strings{"0|742|0", "1|776|0"}));
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempIOs WHERE IOID = " + target), 0);
    // The parameter that pointed at a deleted I/O is cleared to NULL rather than removed.
    EXPECT_EQ(QueryText(db, "SELECT IFNULL(TargetIOID, 'none') FROM TempIOParams WHERE IOParamID = " + source), "none");
    EXPECT_EQ(Children(d, Unit(d, "RTU1")), (Strings{"742 Card 0 Firmware TavixDCP v3.20", "776 Card 1"}));
  });
}

TEST_F(CardPlatformCommands, PlatformsComeAndGoWithTheirUnitLevelIOsAndABasePlatformRenamesTheUnit) {
  // The built catalogue gives the 742 unit no physical I/Os of its own; this
  // copy of it gives it two, which a data-acquisition platform brings.
  sqlite3* catalogue = nullptr;
  // The catalogue is edited before Run opens the tool, so the two rows are in place when the
  // session starts.
  ASSERT_EQ(sqlite3_open(folder_.CataloguePath().c_str(), &catalogue), SQLITE_OK);
  // Adds I/Os 10 and 11 to the 742 card version 0, as physical DIs named Door10 and Door11; the
  // UNION SELECT yields one row for each number.
  Exec(catalogue,
       "INSERT INTO CardIO (CardType, CardVersion, IONumber, IOTypeID, IOVersionID, DefaultName, AllowRename, "
       "PhysicalIO) SELECT '742', '0', n, (SELECT IOTypeID FROM IOTypes WHERE IOType = 'DI'), (SELECT IOVersionID "
       "FROM IOVersions WHERE Version = '0'), 'Door' || n, 1, 1 FROM (SELECT 10 AS n UNION SELECT 11)");
  sqlite3_close(catalogue);
  Run([&](IoConfigDlg& d, sqlite3* db) {
    // The base's platform cannot be deleted: the box appears and its two cards stay.
    script_.ExpectBox("Cannot modify platform on Base unit.", ui::IDOK);
    Direct(d, Child(d, Unit(d, "Base"), "764 Card 1"), &TreeStructureCommands::DeletePlatform);
    EXPECT_EQ(Cards("Base").size(), 2u);

    const std::string rtu1 = std::to_string(UnitId("RTU1"));
    // I/Os kept at the unit level carry CardID 0 rather than a card's id.
    const std::string unitIos = "SELECT COUNT(*) FROM TempIOs WHERE CardID = 0 AND UnitID = " + rtu1;
    EXPECT_NE(MenuOf(d, Child(d, Unit(d, "RTU1"), "753 Card 1")).find("Delete Platform (g)"), std::string::npos);
    script_.ExpectBox("Delete this platform and all cards on the platform?", ui::IDYES);
    Direct(d, Child(d, Unit(d, "RTU1"), "753 Card 1"), &TreeStructureCommands::DeletePlatform);
    EXPECT_EQ(Cards("RTU1"), (Strings{"0|742|0"}));
    EXPECT_EQ(Children(d, Unit(d, "RTU1")).size(), 1u);

    Strings offered;
    script_.ExpectDialog("Select platform", Pick("776 (Radio data acquisition)", &offered));
    Direct(d, Unit(d, "RTU1"), &TreeStructureCommands::NewPlatform);
    // A base already exists, so its platform 764 is not offered here.
    EXPECT_FALSE(Contains(offered, "764 (Radio base gateway)"));
    EXPECT_TRUE(Contains(offered, "753 (Radio remote with IO)"));
    EXPECT_EQ(Cards("RTU1"), (Strings{"0|742|0", "1|776|0"}));
    // The 776 platform brings the two unit-level I/Os from the edited catalogue.
    EXPECT_GT(QueryInt(db, unitIos), 0);
    EXPECT_EQ(QueryText(db, "SELECT FirmwareName || ' ' || FirmwareVersion FROM TempBaseUnit WHERE UnitID = " + rtu1),
              "TavixDCP 3.35");
    EXPECT_EQ(Children(d, Unit(d, "RTU1")).front(), "742 Card 0 Firmware TavixDCP v3.35");
    // The tree shows each unit-level I/O under card 0, one item per row counted by the query.
    EXPECT_EQ(static_cast<long long>(Children(d, Child(d, Unit(d, "RTU1"), "742 Card 0")).size()), QueryInt(db, unitIos));

    script_.ExpectBox("Delete this platform and all cards on the platform?", ui::IDYES);
    Direct(d, Child(d, Unit(d, "RTU1"), "776 Card 1"), &TreeStructureCommands::DeletePlatform);
    EXPECT_EQ(Cards("RTU1"), (Strings{"0|742|0"}));
    // Deleting the platform removes the unit-level I/Os it brought.
    EXPECT_EQ(QueryInt(db, unitIos), 0);

    // Without a base, the base platform is offered and makes the unit "Base".
    Exec(db, "DELETE FROM TempCards WHERE CardNumber = 1 AND UnitID = " + std::to_string(UnitId("Base")));
    Exec(db, "UPDATE TempBaseUnit SET Description = 'Old base', IsBase = 0 WHERE Description = 'Base'");
    d.RebuildSystemItem("Zeta");
    script_.ExpectDialog("Select platform", Pick("764 (Radio base gateway)"));
    script_.ExpectBox("The selected platform is used for Base unit, change the unit name to \"Base\"?", ui::IDNO);
    Direct(d, Unit(d, "RTU1"), &TreeStructureCommands::NewPlatform);
    // Declining the rename leaves the unit without the new platform: only card 0 remains.
    EXPECT_EQ(Cards("RTU1"), (Strings{"0|742|0"}));

    script_.ExpectDialog("Select platform", Pick("764 (Radio base gateway)"));
    script_.ExpectBox("change the unit name to \"Base\"?", ui::IDYES);
    Direct(d, Unit(d, "RTU1"), &TreeStructureCommands::NewPlatform);
    EXPECT_EQ(QueryText(db, "SELECT Description || '|' || IsBase || '|' || CanBeSAF || '|' || ScriptSupport || '|' || "
                            "FirmwareName FROM TempBaseUnit WHERE UnitID = " + rtu1),
              "Base|1|0|0|TavixBase");
    EXPECT_NE(Unit(d, "Base"), ui::kNoItem);
    EXPECT_EQ(Cards("Base"), (Strings{"0|742|0", "1|764|0"}));
  });
}

// A partly defined unit has a blank card 1 and no firmware; choosing its
// platform completes it.
TEST_F(CardPlatformCommands, ChangePlatformOnAPartlyDefinedUnitCompletesIt) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    // A partly defined unit is added from the system item, which is the first child of the root.
    script_.ExpectDialog("New Partly Defined Unit", editortest::FillUnit("Later", "7421000000000970"));
    Choose(d, tree.GetChild(tree.GetRoot()), "Add Partly Defined Unit");
    ASSERT_EQ(Children(d, Unit(d, "Later")), (Strings{"742 Card 0 (Part Defined)", " Card 1"}));

    script_.ExpectDialog("Select platform", Pick("753 (Radio remote with IO)"));
    // Chosen on the blank card 1 item; unlike ChangePlatformTo, no warning box is expected before
    // the platform prompt.
    Choose(d, Child(d, Unit(d, "Later"), " Card 1"), "Change Platform");
    const ui::TreeItem unit = Unit(d, "Later");
    ASSERT_NE(unit, ui::kNoItem);
    EXPECT_EQ(tree.GetItemText(unit), "Unit 7421000000000970    Later");
    // The 753's newest version is 3; its newest firmware there TavixRemoteTot 2.80.
    EXPECT_EQ(ToolSession::Labels(d, unit), (Strings{"742 Card 0 Firmware TavixRemoteTot v2.80", "753 Card 1",
                                                     "  IO1: DI    DI1", "  IO2: DI    DI2", "  IO3: DO    DO3"}));
    EXPECT_EQ(QueryText(db, "SELECT FirmwareName || ' ' || FirmwareVersion || ' ' || CanBeSAF FROM TempBaseUnit WHERE "
                            "Description = 'Later'"),
              "TavixRemoteTot 2.80 1");
    EXPECT_EQ(Cards("Later"), (Strings{"0|742|0", "1|753|3"}));
    // The completed unit is a change to the working copy, so Save is enabled.
    EXPECT_TRUE(d.Item(kSaveButton).IsEnabled());
  });
}

TEST_F(CardPlatformCommands, ScriptsAndSerialArraysAreAddedNumberedAndDeleted) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    const std::string rtu1 = std::to_string(UnitId("RTU1"));
    // Without script support the menu offers New Script grayed; setting ScriptSupport enables it.
    EXPECT_NE(MenuOf(d, Child(d, Unit(d, "RTU1"), "742 Card 0")).find("New Script (g)"), std::string::npos);
    Exec(db, "UPDATE TempBaseUnit SET ScriptSupport = 1 WHERE UnitID = " + rtu1);
    const std::string menu = MenuOf(d, Child(d, Unit(d, "RTU1"), "742 Card 0"));
    EXPECT_NE(menu.find("New Script"), std::string::npos);
    EXPECT_EQ(menu.find("New Script (g)"), std::string::npos);

    // A name with quotes, a percent sign and non-ASCII bytes checks that the name is stored as
    // typed.
    const std::string name = "Pump 'A' 50% \xC3\x98";
    script_.ExpectDialog("Add script", Pick("SCRIPT    ZERUL_DO"));
    script_.ExpectDialog("Input box", Answer(name));
    Choose(d, Child(d, Unit(d, "RTU1"), "742 Card 0"), "New Script");
    // A script lives at the unit level with CardID 0, takes number 1 here, has SCRIPT as type and
    // the chosen variant as version, and may be renamed.
    EXPECT_EQ(QueryRows(db, "SELECT IONumber, IOType, Version, IOName, AllowRename FROM TempIOs WHERE CardID = 0 AND "
                            "UnitID = " + rtu1),
              (Strings{"1|SCRIPT|ZERUL_DO|" + name + "|1"}));

    // Serial arrays on a serial card: heads first, then the parts of a head.
    PartnerReady(d);
    script_.ExpectDialog("Add new card", Pick("771 = Serial Comms (MAX 4)"));
    script_.ExpectDialog("Select slot", Pick("2"));
    Choose(d, Unit(d, "RTU1"), "New Card");
    const std::string card = std::to_string(QueryInt(db, "SELECT CardID FROM TempCards WHERE CardType = '771'"));
    Strings offered;
    // The head is added first, then two parts; before a head exists only head variants are
    // offered, which `offered` records for the first pass.
    for (const char* ioName : {"Head 1", "Sub 2", "Sub 3"}) {
      const bool head = std::string(ioName) == "Head 1";
      script_.ExpectDialog("Add serial array", Pick(head ? "SER_ARRAY    BLOCK_READ" : "SER_ARRAY    SUB_READ",
                                                    head ? &offered : nullptr));
      script_.ExpectDialog("Input box", Answer(ioName));
      Choose(d, Child(d, Unit(d, "RTU1"), "771 Card 2"), "New Serial Array");
    }
    EXPECT_EQ(offered, (Strings{"SER_ARRAY    BLOCK_READ", "SER_ARRAY    BLOCK_WRITE"}));
    EXPECT_EQ(QueryRows(db, "SELECT IONumber, Version, IOName FROM TempIOs WHERE CardID = " + card + " ORDER BY IONumber"),
              (Strings{"1|BLOCK_READ|Head 1", "2|SUB_READ|Sub 2", "3|SUB_READ|Sub 3"}));
    const int headId = static_cast<int>(QueryInt(db, "SELECT IOID FROM TempIOs WHERE IOName = 'Head 1'"));
    // SerialArrayHeadIOId gives the head's own id for the head, and the head's id for any of its
    // parts.
    EXPECT_EQ(SerialArrayHeadIOId(db, headId), headId);
    EXPECT_EQ(SerialArrayHeadIOId(db, static_cast<int>(QueryInt(db, "SELECT IOID FROM TempIOs WHERE IOName = 'Sub 3'"))),
              headId);

    // A serial array past the unit's memory is taken back.
    Exec(db, "INSERT INTO TempIOParams (IOID, ParamName, DataType, Access, Storage, Value) VALUES (" +
                 std::to_string(headId) + ", 'size', 'VAR', 'R', 'V', 440)");
    script_.ExpectDialog("Add serial array", Pick("SER_ARRAY    SUB_READ"));
    script_.ExpectDialog("Input box", Answer("Too big"));
    script_.ExpectBox("Maximum memory usage has been exceeded for this Unit!", ui::IDOK);
    Choose(d, Child(d, Unit(d, "RTU1"), "771 Card 2"), "New Serial Array");
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempIOs WHERE IOName = 'Too big'"), 0);
    EXPECT_EQ(Children(d, Child(d, Unit(d, "RTU1"), "771 Card 2")).size(), 3u);
    // The size parameter is removed so the following delete runs without the memory limit.
    Exec(db, "DELETE FROM TempIOParams WHERE ParamName = 'size' AND Value = 440");

    // Deleting the head renumbers and relabels the rest.
    const ui::TreeItem cardItem = Child(d, Unit(d, "RTU1"), "771 Card 2");
    const Strings before = Children(d, cardItem);
    ASSERT_EQ(before.size(), 3u);
    // The box names the item by its tree label, so the expected text is built from the label read
    // above.
    script_.ExpectBox("Delete this IO (" + before[0] + ")?", ui::IDYES);
    Choose(d, Child(d, cardItem, before[0]), "Delete IO");
    EXPECT_EQ(QueryRows(db, "SELECT IONumber, IOName FROM TempIOs WHERE CardID = " + card + " ORDER BY IONumber"),
              (Strings{"1|Sub 2", "2|Sub 3"}));
    // Deleting the head also deletes its parameters, the size row among them.
    EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM TempIOParams WHERE IOID = " + std::to_string(headId)), 0);
    const Strings after = Children(d, Child(d, Unit(d, "RTU1"), "771 Card 2"));
    ASSERT_EQ(after.size(), 2u);
    // The remaining parts are renumbered 1 and 2 in the table, and their tree labels follow with
    // "IO1: " and "IO2: ".
    EXPECT_EQ(after[0].rfind("IO1: ", 0), 0u) << after[0];
    EXPECT_NE(after[0].find("Sub 2"), std::string::npos);
    EXPECT_EQ(after[1].rfind("IO2: ", 0), 0u) << after[1];
    EXPECT_NE(after[1].find("Sub 3"), std::string::npos);
  });
}

TEST_F(CardPlatformCommands, ReplaceEsnKeepsTheUnitAndProposesTheNameItsEsnPatternSuggests) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    const std::string rtu1 = std::to_string(UnitId("RTU1"));
    const std::string oldEsn = QueryText(db, "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + rtu1);
    // The description ends in the last six digits of the ESN, the pattern from which Replace ESN
    // proposes a new name.
    Exec(db, "UPDATE TempBaseUnit SET Description = 'Tank " + oldEsn.substr(oldEsn.size() - 6) + "' WHERE UnitID = " +
                 rtu1);
    d.RebuildSystemItem("Zeta");
    const Strings cards = Cards("Tank " + oldEsn.substr(oldEsn.size() - 6));
    std::string proposed;
    script_.ExpectDialog("Input box", Answer("7421000000000077", &proposed));
    script_.ExpectBox("with an identical unit which has ESN = 7421000000000077 ?", ui::IDYES);
    script_.ExpectBox("Also Rename Tank " + oldEsn.substr(oldEsn.size() - 6) +
                          " as Tank 000077\nbased on replacement ESN of 7421000000000077?",
                      ui::IDYES);
    Choose(d, Unit(d, "Tank " + oldEsn.substr(oldEsn.size() - 6)), "Replace ESN");
    EXPECT_EQ(proposed, oldEsn);
    EXPECT_EQ(QueryText(db, "SELECT ESN || '|' || Description || '|' || UnitType FROM TempBaseUnit WHERE UnitID = " +
                            rtu1),
              "7421000000000077|Tank 000077|742");
    // The unit keeps its id and its cards; only ESN and description change.
    EXPECT_EQ(Cards("Tank 000077"), cards);
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    EXPECT_NE(tree.GetItemText(Unit(d, "Tank 000077")).find("7421000000000077"), std::string::npos);

    // An ESN another unit holds is refused.
    const std::string taken = QueryText(db, "SELECT ESN FROM TempBaseUnit WHERE Description = 'RTU2'");
    script_.ExpectDialog("Input box", Answer(taken));
    // The ESN RTU2 holds is refused, and RTU1 keeps the ESN it was given above.
    script_.ExpectBox("Error: Unit already exists with ESN " + taken, ui::IDOK);
    Choose(d, Unit(d, "Tank 000077"), "Replace ESN");
    EXPECT_EQ(QueryText(db, "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + rtu1), "7421000000000077");
  });
}

TEST_F(CardPlatformCommands, ReplacingByAConnectedUnitOnAnotherPlatformExplainsTheManualWay) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    const std::string connected = "7421000000000088";
    // Entries are per slot, a card type followed by a digit field; slot 1 reports the 776 platform
    // while RTU2 has the 753, so the replacement is not direct.
    const std::array<std::string, 8> table = {"742 000000000000", "776 000000000000", "", "", "", "", "", ""};
    // Run with and without playback, because the manual steps listed in the box are numbered
    // differently in the two cases.
    for (const bool playback : {false, true}) {
      Exec(db, std::string("UPDATE TempSystems SET Playback = ") + (playback ? "1" : "0"));
      ReplacingBy(connected, 776, table);
      const Strings before = QueryRows(db, "SELECT UnitID, ESN, Description FROM TempBaseUnit ORDER BY UnitID");
      std::string proposed;
      script_.ExpectDialog("Input box", Answer(connected, &proposed));
      script_.ExpectBox("PLEASE NOTE:\n\nUnit " + connected + " is not currently an exact\n replacement for ",
                        ui::IDYES);
      script_.ExpectBox("is not a direct replacement", ui::IDOK);
      Choose(d, Unit(d, "RTU2"), "Replace ESN");
      // Ends the sequence the command left open, so the next pass and later tests start from a
      // clear record.
      sysdef::EndAutomationSequence();
      EXPECT_EQ(proposed, connected);
      // Declining the exact-replacement route changes no unit.
      EXPECT_EQ(QueryRows(db, "SELECT UnitID, ESN, Description FROM TempBaseUnit ORDER BY UnitID"), before);
      EXPECT_TRUE(Transcribed("Incompatible platforms ! (776 vs 753)\n\nDo you wish"));
      // Both units are 742s, so only the platforms differ and no radio mismatch is reported.
      EXPECT_FALSE(Transcribed("Incompatible radio"));
      // The route step is step 8 with playback and step 7 without.
      EXPECT_TRUE(Transcribed(playback ? "\n8. Route the new unit as required" : "\n7. Route the new unit as required"));
    }
    // The record's step is 0 after EndAutomationSequence.
    EXPECT_EQ(sysdef::Automation().step, 0);
  }, false);
}

TEST_F(CardPlatformCommands, AConnectedUnitOnTheSamePlatformTakesOverTheUnitAfterTheCardNote) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    const std::string connected = "7421000000000099";
    // Same platform as RTU2, with an extra 826 card reported in slot 3, so the note names that
    // card before asking whether to go on.
    const std::array<std::string, 8> table = {"742 000000000000", "753 000000000000", "", "826 000000000000", "", "", "", ""};
    sysdef::AutomationRecord& automation = ReplacingBy(connected, 753, table);
    const int rtu2 = UnitId("RTU2");
    const std::string oldEsn = QueryText(db, "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + std::to_string(rtu2));
    script_.ExpectDialog("Input box", Answer(connected));
    script_.ExpectBox("PLEASE NOTE:\n\nUnit " + connected + " is not currently an exact\n replacement for " + oldEsn +
                          " !\n\n826 card in slot 3 of unit " + connected +
                          " is an extra card\n\nDo you wish to change the ESN of this unit now\n and fix the plug-in "
                          "cards later?",
                      ui::IDYES);
    Choose(d, Unit(d, "RTU2"), "Replace ESN");
    // Going on moves the sequence from the Replace ESN step 2 to step 3.
    EXPECT_EQ(automation.step, 3);
    EXPECT_EQ(QueryText(db, "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + std::to_string(rtu2)), connected);
    EXPECT_NE(d.Tree(kSystemTree).GetItemText(Unit(d, "RTU2")).find(connected), std::string::npos);
    // Ends the sequence so the shared record does not carry into later tests.
    sysdef::EndAutomationSequence();
  });
}

}  // namespace

namespace {

// Gives "name version CanBeSAF", for example "TavixDCP 3.35 1".
std::string FirmwareOf(sqlite3* db, int unitId) {
  return QueryText(db, "SELECT FirmwareName || ' ' || FirmwareVersion || ' ' || CanBeSAF FROM TempBaseUnit WHERE "
                       "UnitID = " + std::to_string(unitId));
}

TEST_F(CardPlatformCommands, ChangeFirmwareAsksBothQuestionsOfAForwardingParentAndNeverTheBase) {
  Run([&](IoConfigDlg& d, sqlite3* db) {
    PartnerReady(d);
    const int rtu1 = UnitId("RTU1");
    const int rtu2 = UnitId("RTU2");
    const int base = UnitId("Base");
    // RTU1 runs 3.35 with SAF, forwards for RTU2 and is itself a child of the base, so a firmware
    // without SAF would move RTU2 to the base.
    Exec(db, "UPDATE TempBaseUnit SET FirmwareVersion = '3.35', CanBeSAF = 1 WHERE UnitID = " + std::to_string(rtu1));
    Exec(db, "UPDATE TempBaseUnit SET ParentID = " + std::to_string(rtu1) + " WHERE UnitID = " + std::to_string(rtu2));
    Exec(db, "UPDATE TempBaseUnit SET ParentID = " + std::to_string(base) + " WHERE UnitID = " + std::to_string(rtu1));
    d.RebuildSystemItem("Zeta");

    // The current firmware: nothing asked, nothing changed.
    Strings offered;
    script_.ExpectDialog("Select firmware", Pick("TavixDCP v3.35 Released 09-09-2016", &offered));
    Choose(d, Unit(d, "RTU1"), "Change Firmware");
    // Checked with ASSERT so front and back are never read from an empty list; the 35 versions run
    // from newest to oldest.
    ASSERT_EQ(offered.size(), 35u);
    EXPECT_EQ(offered.front(), "TavixDCP v3.35 Released 09-09-2016");
    EXPECT_EQ(offered.back(), "TavixDCP v3.01 Released 01-07-2008");
    // Choosing the firmware the unit already runs asks nothing and changes nothing.
    EXPECT_EQ(FirmwareOf(db, rtu1), "TavixDCP 3.35 1");

    const char* change = "Change firmware of this unit from:\nTavixDCP v3.35\nto:\nTavixDCP v3.34\nAre you sure?";
    const char* saf = "This unit is a parent (SAF) in the route table, but the selected firmware TavixDCP v3.34 does "
                      "not support SAF functionality. Continuing will cause all its children to be moved to become "
                      "children of the Base unit. Are you sure?";
    script_.ExpectDialog("Select firmware", Pick("TavixDCP v3.34 Released 13-06-2016"));
    script_.ExpectBox(change, ui::IDYES);
    script_.ExpectBox(saf, ui::IDNO);
    Choose(d, Unit(d, "RTU1"), "Change Firmware");
    // No to the SAF question undoes the change even after Yes to the first one.
    EXPECT_EQ(FirmwareOf(db, rtu1), "TavixDCP 3.35 1");
    EXPECT_EQ(QueryInt(db, "SELECT ParentID FROM TempBaseUnit WHERE UnitID = " + std::to_string(rtu2)), rtu1);

    script_.ExpectDialog("Select firmware", Pick("TavixDCP v3.34 Released 13-06-2016"));
    script_.ExpectBox(change, ui::IDYES);
    script_.ExpectBox(saf, ui::IDYES);
    Choose(d, Unit(d, "RTU1"), "Change Firmware");
    // Yes to both sets 3.34 without SAF and moves RTU2 to the base.
    EXPECT_EQ(FirmwareOf(db, rtu1), "TavixDCP 3.34 0");
    EXPECT_EQ(QueryInt(db, "SELECT ParentID FROM TempBaseUnit WHERE UnitID = " + std::to_string(rtu2)), base);
    EXPECT_EQ(Children(d, Unit(d, "RTU1")).front(), "742 Card 0 Firmware TavixDCP v3.34");

    // The base keeps its children whatever it runs: one question only.
    const std::string baseBefore = FirmwareOf(db, base);
    script_.ExpectDialog("Select firmware", Pick("TavixBase v1.02 Released 10-10-2008"));
    // For the base only the change question is asked, since its children stay with it whatever
    // firmware it runs.
    script_.ExpectBox("Change firmware of this unit from:", ui::IDYES);
    Choose(d, Unit(d, "Base"), "Change Firmware");
    EXPECT_NE(FirmwareOf(db, base), baseBefore);
    EXPECT_EQ(FirmwareOf(db, base), "TavixBase 1.02 0");
    // RTU1 is still a child of the base after the base's firmware change.
    EXPECT_EQ(QueryInt(db, "SELECT ParentID FROM TempBaseUnit WHERE UnitID = " + std::to_string(rtu1)), base);
  });
}

TEST_F(CardPlatformCommands, ChangeFirmwareOnARadioUnitWithoutAPlatformExplainsAndChangesNothing) {
  Run(
      [&](IoConfigDlg& d, sqlite3* db) {
        const int rtu2 = UnitId("RTU2");
        // Blanking the platform card's type leaves RTU2 without a valid platform, so the firmware
        // command stops at its box.
        Exec(db, "UPDATE TempCards SET CardType = '' WHERE CardNumber = 1 AND UnitID = " + std::to_string(rtu2));
        d.RebuildSystemItem("Zeta");
        const std::string before = FirmwareOf(db, rtu2);
        script_.ExpectBox("Invalid platform card, please add or change platform card first.", ui::IDOK);
        Choose(d, Unit(d, "RTU2"), "Change Firmware");
        // Nothing changes, which is why this Run passes false and expects no save question.
        EXPECT_EQ(FirmwareOf(db, rtu2), before);
      },
      false);
}

}  // namespace
