// The unit properties tree over a real profile file, and the Move Card
// choice.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "dialogs/edit_dialogs.h"
#include "dialogs/move_card_dlg.h"
#include "dialogs/unit_properties_dlg.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace {

using namespace dialogs;

class UnitProperties : public ::testing::Test {
protected:
  // Writes text as the profile file in the temporary folder and opens a Profile on it, which the
  // dialogs under test are given.
  void WriteProfile(const std::string& text) {
    path_ = temp_.Path() + "/Corvane.ini";
    std::ofstream(path_) << text;
    profile_ = std::make_unique<platform::Profile>(path_);
  }
  // Replaces the held Profile with one read again from disk, so the checks after a dialog see the
  // file as it now is.
  platform::Profile& Reread() {
    profile_ = std::make_unique<platform::Profile>(path_);
    return *profile_;
  }
  // Collects the labels of parent's direct children in sibling order. Passing kNoItem as the
  // parent gives the top-level items.
  std::vector<std::string> Labels(PropertiesDlg& dlg, ui::TreeItem parent) {
    std::vector<std::string> labels;
    ui::TreeCtrl tree = dlg.Tree(kPropertiesTree);
    for (ui::TreeItem i = tree.GetChild(parent); i; i = tree.GetNextSibling(i)) labels.push_back(tree.GetItemText(i));
    return labels;
  }
  testsupport::TempFolder temp_;
  std::string path_;
  std::unique_ptr<platform::Profile> profile_;
  testsupport::ScriptedUi script_;
};

// An empty profile still gives one top-level Master with its two fixed children and no unit nodes.
TEST_F(UnitProperties, EmptyProfileShowsOnlyTheMaster) {
  WriteProfile("");
  PropertiesDlg dlg(nullptr, profile_.get());
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(Labels(dlg, ui::kNoItem), std::vector<std::string>{"Master"});
  EXPECT_EQ(Labels(dlg, dlg.Master()), (std::vector<std::string>{"Analog in", "RF net"}));
}

// The section names differ in case. Unit:004 holds float=255 and gets no node; the later tests
// read 255 for deleted units. Master takes its values from UNIT:001.
TEST_F(UnitProperties, SectionsThatDifferOnlyInCaseAreOneUnitEach) {
  WriteProfile("[UNIT:001]\nfloat=1\n[unit:003]\nFLOAT=7\n[Unit:004]\nfloat=255\n[UNIT:010]\nfloat=0\n[unit:200]\nfloat=-3\n");
  PropertiesDlg dlg(nullptr, profile_.get());
  std::vector<std::string> logged;
  // The hook writes into a local vector by reference, so it is set only around Create and cleared
  // right after. The check then sees just the one line logged for this dialog, and no later call
  // reaches the dead vector.
  ui::SetDialogLogger([&](const std::string& text) { logged.push_back(text); });
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(logged, std::vector<std::string>{"Dialog PropertiesDlg"});
  ui::SetDialogLogger(nullptr);
  ui::TreeCtrl tree = dlg.Tree(kPropertiesTree);
  EXPECT_EQ(Labels(dlg, dlg.Master()), (std::vector<std::string>{"Analog in", "RF net", "Unit:003", "Unit:010", "Unit:200"}));
  // Finds the "Analog in" node of Master, or of a unit found by its label under Master, and reads
  // the value in the record behind it.
  auto aiOf = [&](const std::string& unit) {
    const ui::TreeItem item = unit == "Master" ? dlg.Master() : tree.FindChild(dlg.Master(), unit);
    return dlg.RecordOf(tree.FindChild(item, "Analog in"))->value;
  };
  EXPECT_EQ(aiOf("Master"), 1);
  EXPECT_EQ(aiOf("Unit:003"), 1);  // 7 is "floating point"
  EXPECT_EQ(aiOf("Unit:010"), 0);
  // The -3 of Unit:200 also reads as 0.
  EXPECT_EQ(aiOf("Unit:200"), 0);
  // The image list holds two pictures; Master and RF net both use picture 0.
  EXPECT_EQ(tree.GetImageCount(), 2);
  EXPECT_EQ(tree.GetItemImage(dlg.Master()), 0);
  EXPECT_EQ(tree.GetItemImage(tree.FindChild(dlg.Master(), "RF net")), 0);
  testsupport::CheckReadableScreenshot(dlg, "PropertiesDlg");
}

// Master is unit:001, so the tree has Master, Analog in, RF net, Unit:002 and Unit:002's two
// children: 6 items. After the refusal the count is still 6, and destroying the window without OK
// leaves both sections at 0.
TEST_F(UnitProperties, DeletingTheMasterIsRefused) {
  WriteProfile("[unit:001]\nfloat=0\n[Unit:002]\nfloat=0\n");
  PropertiesDlg dlg(nullptr, profile_.get());
  ASSERT_TRUE(dlg.Create());
  script_.ExpectMenu("Delete");
  script_.ExpectBox("Can not delete master unit", ui::IDOK);
  ASSERT_TRUE(ui::user::RightClickTreeItem(dlg, kPropertiesTree, dlg.Master()));
  EXPECT_EQ(dlg.Tree(kPropertiesTree).GetCount(), 6);
  dlg.DestroyWindow();
  EXPECT_EQ(Reread().GetInt("unit:001", "float", -1), 0);
  EXPECT_EQ(Reread().GetInt("Unit:002", "float", -1), 0);
}

TEST_F(UnitProperties, DeletingOneUnitRemovesOnlyItsOwnSubtree) {
  WriteProfile("[unit:001]\nfloat=0\n[Unit:003]\nfloat=1\n[Unit:005]\nfloat=0\n[Unit:009]\nfloat=1\n");
  PropertiesDlg dlg(nullptr, profile_.get());
  // The script runs once DoModal shows the dialog, so the tree reached through dlg here is the
  // live one.
  script_.ExpectDialog("Unit properties", [&](ui::Dialog&) {
    ui::TreeCtrl tree = dlg.Tree(kPropertiesTree);
    // Unit 5 gets a slave of its own, which goes with it.
    const ui::TreeItem unit5 = tree.FindChild(dlg.Master(), "Unit:005");
    script_.ExpectMenu("Add slave");
    script_.ExpectDialog("Unit Properties", [](ui::Dialog& d) {
      // Add slave offers 2 as the unit number; 7 is typed instead.
      EXPECT_EQ(d.GetItemText(kEditUnitId), "2");
      ui::user::TypeText(d, kEditUnitId, "7");
      ui::user::Click(d, ui::IDOK);
    });
    // Add slave comes from the menu on a unit's RF net node, and the new unit appears under that
    // RF net.
    ASSERT_TRUE(ui::user::RightClickTreeItem(dlg, kPropertiesTree, tree.FindChild(unit5, "RF net")));
    ASSERT_NE(tree.FindChild(tree.FindChild(unit5, "RF net"), "Unit:007"), ui::kNoItem);

    script_.ExpectMenu("Delete");
    ASSERT_TRUE(ui::user::RightClickTreeItem(dlg, kPropertiesTree, unit5));
    EXPECT_EQ(Labels(dlg, dlg.Master()), (std::vector<std::string>{"Analog in", "RF net", "Unit:003", "Unit:009"}));
    // After the delete, the selection falls back to Master.
    EXPECT_EQ(tree.GetSelected(), dlg.Master());
    EXPECT_EQ(platform::Profile(path_).GetInt("Unit:005", "float", -1), 0) << "nothing is written before OK";
    ui::user::Click(dlg, ui::IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // After OK, the deleted unit and its slave both read 255 in the file. Units 3 and 9 keep their
  // values.
  EXPECT_EQ(Reread().GetInt("Unit:005", "float", -1), 255);
  EXPECT_EQ(Reread().GetInt("Unit:007", "float", -1), 255);
  EXPECT_EQ(Reread().GetInt("Unit:003", "float", -1), 1);
  EXPECT_EQ(Reread().GetInt("Unit:009", "float", -1), 1);  // the following sibling stays
}

// The same edits run twice, ended once with OK and once with Cancel. Each pass rewrites the
// profile first, so both start from the same file.
TEST_F(UnitProperties, OkWritesEveryChangeAndCancelWritesNothing) {
  for (const int button : {ui::IDOK, ui::IDCANCEL}) {
    SCOPED_TRACE(button == ui::IDOK ? "OK" : "Cancel");
    WriteProfile("[unit:001]\nfloat=0\n[Unit:004]\nfloat=0\n[Unit:006]\nfloat=1\n");
    // The file text before the dialog, compared whole after Cancel.
    const std::string before = testsupport::ReadFileText(path_);
    PropertiesDlg dlg(nullptr, profile_.get());
    script_.ExpectDialog("Unit properties", [&](ui::Dialog& d) {
      ui::TreeCtrl tree = d.Tree(kPropertiesTree);
      const ui::TreeItem unit4 = tree.FindChild(dlg.Master(), "Unit:004");
      script_.ExpectMenu("Properties ...");
      script_.ExpectDialog("Analog Input Properties", [](ui::Dialog& ai) {
        // Clicking the float box turns Unit:004's 0 into 1 once OK is pressed.
        ui::user::Click(ai, kEditAiFloat);
        ui::user::Click(ai, ui::IDOK);
      });
      ui::user::RightClickTreeItem(d, kPropertiesTree, tree.FindChild(unit4, "Analog in"));
      script_.ExpectMenu("Add slave");
      script_.ExpectDialog("Unit Properties", [](ui::Dialog& u) {
        ui::user::TypeText(u, kEditUnitId, "12");
        ui::user::Click(u, ui::IDOK);
      });
      // Add slave on Master's RF net creates Unit:012, which is written with float 0.
      ui::user::RightClickTreeItem(d, kPropertiesTree, tree.FindChild(dlg.Master(), "RF net"));
      script_.ExpectMenu("Delete");
      ui::user::RightClickTreeItem(d, kPropertiesTree, tree.FindChild(dlg.Master(), "Unit:006"));
      // Unit properties show the number and change nothing.
      script_.ExpectMenu("Properties ...");
      script_.ExpectDialog("Unit Properties", [](ui::Dialog& u) {
        EXPECT_EQ(u.GetItemText(kEditUnitId), "4");
        ui::user::Click(u, ui::IDOK);
      });
      ui::user::RightClickTreeItem(d, kPropertiesTree, unit4);
      ui::user::Click(d, button);
    });
    EXPECT_EQ(dlg.DoModal(), button);
    if (button == ui::IDCANCEL) {
      EXPECT_EQ(testsupport::ReadFileText(path_), before);
      continue;
    }
    // After OK, 4 is toggled to 1, the new 12 reads 0, the deleted 6 reads 255 and the master is
    // untouched.
    EXPECT_EQ(Reread().GetInt("Unit:004", "float", -1), 1);
    EXPECT_EQ(Reread().GetInt("Unit:012", "float", -1), 0);
    EXPECT_EQ(Reread().GetInt("Unit:006", "float", -1), 255);
    EXPECT_EQ(Reread().GetInt("unit:001", "float", -1), 0);
  }
}

TEST_F(UnitProperties, AddSlaveRefusesANumberInUse) {
  WriteProfile("[unit:001]\nfloat=1\n[Unit:004]\nfloat=1\n");
  PropertiesDlg dlg(nullptr, profile_.get());
  script_.ExpectDialog("Unit properties", [&](ui::Dialog& d) {
    ui::TreeCtrl tree = d.Tree(kPropertiesTree);
    const ui::TreeItem rfNet = tree.FindChild(dlg.Master(), "RF net");
    struct Case {
      const char* typed;
      const char* refusal;
    } cases[] = {{"4", "Unit:004 is already in the network."}, {"255", "Unit numbers go from 2 to 254."}};
    for (const Case& c : cases) {
      script_.ExpectMenu("Add slave");
      script_.ExpectDialog("Unit Properties", [&](ui::Dialog& u) {
        ui::user::TypeText(u, kEditUnitId, c.typed);
        ui::user::Click(u, ui::IDOK);
      });
      script_.ExpectBox(c.refusal, ui::IDOK);
      ui::user::RightClickTreeItem(d, kPropertiesTree, rfNet);
    }
    // The master cannot even be typed.
    script_.ExpectMenu("Add slave");
    // With 1 typed, OK leaves the unit dialog open, so it is cancelled here; the box queued below
    // belongs to this attempt.
    script_.ExpectDialog("Unit Properties", [&](ui::Dialog& u) {
      ui::user::TypeText(u, kEditUnitId, "1");
      ui::user::Click(u, ui::IDOK);
      EXPECT_TRUE(u.HasWindow());
      ui::user::Click(u, ui::IDCANCEL);
    });
    script_.ExpectBox("between 2 and 255", ui::IDOK);
    ui::user::RightClickTreeItem(d, kPropertiesTree, rfNet);
    // None of the three attempts added a unit: Master's children are as before and RF net has
    // none.
    EXPECT_EQ(Labels(dlg, dlg.Master()), (std::vector<std::string>{"Analog in", "RF net", "Unit:004"}));
    EXPECT_EQ(Labels(dlg, rfNet), std::vector<std::string>{});
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(Reread().GetInt("Unit:004", "float", -1), 1);
  EXPECT_EQ(Reread().GetInt("unit:001", "float", -1), 1);
}

TEST(RadioDlg, ShowsTheCountOfOptionsAndReportsAChange) {
  testsupport::ScriptedUi script;
  RadioDlg dlg;
  dlg.caption = "Move Card";
  dlg.groupTitle = "Move Card to:";
  dlg.optionCount = 3;
  dlg.selection = 1;
  script.ExpectDialog("Move Card", [](ui::Dialog& d) {
    // Of the eight option buttons, only the first optionCount (here 3) are shown.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(d.Item(kRadioOptionIds[i]).IsVisible(), i < 3) << i;
    // With no option texts set, option i reads "Card Slot i".
    EXPECT_EQ(d.GetItemText(kRadioOptionIds[2]), "Card Slot 2");
    // The checked button, counted from the first option, is the 0-based selection 1.
    EXPECT_EQ(d.GetCheckedRadio(kRadioOptionIds[0]), 1);
    testsupport::CheckReadableScreenshot(d, "RadioDlg");
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // OK with no click leaves changed at 0.
  EXPECT_EQ(dlg.changed, 0);
  EXPECT_EQ(dlg.selection, 1);

  // Only three pointers are given; aggregate initialization leaves the other five null, and all
  // eight are copied into optionTexts.
  const char* texts[8] = {"Slot A", "Slot B", "Slot C"};
  std::copy(texts, texts + 8, dlg.optionTexts.begin());
  script.ExpectDialog("Move Card", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kRadioOptionIds[1]), "Slot B");
    // Option 2 is picked, then Cancel: selection and changed keep their old values.
    ui::user::Click(d, kRadioOptionIds[2]);
    ui::user::Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(dlg.selection, 1);
  EXPECT_EQ(dlg.changed, 0);
  // The same pick with OK stores 2 and sets changed to 1.
  script.ExpectDialog("Move Card", [](ui::Dialog& d) {
    ui::user::Click(d, kRadioOptionIds[2]);
    ui::user::Click(d, ui::IDOK);
  });
  dlg.DoModal();
  EXPECT_EQ(dlg.selection, 2);
  EXPECT_EQ(dlg.changed, 1);
}

}  // namespace
