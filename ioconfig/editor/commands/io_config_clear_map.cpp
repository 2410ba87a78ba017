// "Clear Map" of the tree's and the systems list's menus.
#include "configdb/lookups/record_lookups.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/mapping/clear_map.h"
#include "ui/interaction.h"

namespace ioconfig {

// A selected row in the systems list wins over the tree selection and always clears the whole
// system (depth 1). In the tree, depth 1 to 4 picks both the level and the id: for example, depth
// 3 takes ItemCardId and depth 4 takes ItemIOId. Any other depth, an empty name or an unknown
// system does nothing.
void IoConfigDlg::OnClearMap() {
  sqlite3* user = db_.CurrentUser();
  CString name;
  int row = -1;
  const bool fromList = GetSelectedSystemRow(name, row) != 0;
  const ui::TreeItem item = Tree(kSystemTree).GetSelected();
  const int depth = fromList ? 1 : ItemDepth(item);
  if (!fromList) name = ItemSystemName(item);
  if (name.IsEmpty()) return;
  ClearMapNode node;
  node.systemId = configdb::GetSystemId(user, name);
  if (node.systemId == 0 || depth < 1 || depth > 4) return;
  node.level = static_cast<ClearMapLevel>(depth);
  node.id = depth == 1 ? node.systemId : depth == 2 ? ItemUnitId(item) : depth == 3 ? ItemCardId(item) : ItemIOId(item);
  if (ui::MessageBox(ClearMapQuestion(node.level).str(), "Clear Mapping",
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) != ui::IDYES) {
    return;
  }
  // The system is marked modified and Save enabled only when rows were cleared. From the list the
  // working copy is also saved at once, and the mapping view and list are refreshed.
  if (ClearMapping(user, node) > 0) {
    configdb::TouchSystemModified(user, node.systemId);
    Item(kSaveButton).Enable(true);
    if (fromList) {
      SaveWorkingCopy(CString());
      mapping_->ClearMappingView();
      RefreshSystemsList(false);
    }
  }
  // The next Edit loads the system afresh from the saved tables.
  if (fromList && db_.childSystem == name) db_.childSystem.Empty();
}

}  // namespace ioconfig
