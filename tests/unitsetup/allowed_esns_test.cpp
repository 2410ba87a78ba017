// The allowed units list on real widgets, as a user fills it.
#include <gtest/gtest.h>

#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/radiosetup/allowed_esns_dlg.h"

namespace unitsetup {
namespace {

TEST(AllowedEsns, AddOnceDeleteByMenuAndClearAll) {
  testsupport::ScriptedUi script;
  // Constructed with network 2, which Network() still returns after OK.
  CAllowedESNsDlg dlg(nullptr, 2);
  script.ExpectDialog("Allowed ESNs", [&](ui::Dialog& d) {
    ui::ReportCtrl list = d.Report(kAllowedList);
    EXPECT_EQ(list.GetColumnHeading(0), "Allowed Units");
    // The single column is made one unit wider than the entry edit.
    EXPECT_EQ(list.GetColumnWidth(0), d.Item(kAllowedEntry).GetRect().Width() + 1);
    for (const char* esn : {"7530000000000101", "8480000000000102"}) {
      ASSERT_TRUE(ui::user::TypeText(d, kAllowedEntry, esn));
      ASSERT_TRUE(ui::user::Click(d, kAllowedAdd));
      EXPECT_EQ(d.GetItemText(kAllowedEntry), "");
    }
    ASSERT_TRUE(ui::user::TypeText(d, kAllowedEntry, "7530000000000101"));
    ASSERT_TRUE(ui::user::Click(d, kAllowedAdd));
    ASSERT_EQ(list.GetItemCount(), 2) << "an ESN added twice has one row";
    EXPECT_EQ(list.GetItemData(1), kAllowedRowData);
    // Row -1 is a right click on no row; the dialog records its last menu, and that menu holds no
    // items.
    ASSERT_TRUE(ui::user::RightClickRow(d, kAllowedList, -1));
    EXPECT_TRUE(dlg.LastMenu().Items().empty()) << "no menu without a selection";
    testsupport::CheckReadableScreenshot(d, "allowed_esns");
    // The script expects a menu with Delete and chooses it, so the right click on row 0 removes
    // that row.
    script.ExpectMenu("Delete");
    ASSERT_TRUE(ui::user::RightClickRow(d, kAllowedList, 0));
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), "8480000000000102");
    ASSERT_TRUE(ui::user::Click(d, kAllowedClearAll));
    EXPECT_EQ(list.GetItemCount(), 0) << "Clear All empties the list";
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.Network(), 2);
}

}  // namespace
}  // namespace unitsetup
