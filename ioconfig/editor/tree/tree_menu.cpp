// The context menu of the system tree and the systems list (tree_menu.h).
#include "ioconfig/editor/tree/tree_menu.h"

#include <algorithm>

namespace ioconfig {
namespace {

// -1 when no item has that id.
int PositionOf(const ui::Menu& menu, int id) {
  const std::vector<ui::MenuItem>& items = menu.Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

void InsertBefore(ui::Menu& menu, int before, int id, const std::string& text) {
  // The position is looked up at each call, since earlier inserts and removals shift the items.
  menu.Insert(PositionOf(menu, before), id, text);
}

// Every Set both renames and grays, so a slot's state is decided afresh each time a menu is
// applied.
void Set(ui::Menu& menu, int id, const std::string& text, bool enabled) {
  menu.Rename(id, text);
  menu.Gray(id, !enabled);
}

// Makes sure the item is there (appended, or before `before` when given),
// with its text, enabled.
void Ensure(ui::Menu& menu, int id, const std::string& text, int before = 0) {
  // Items are added only when missing, so repeated calls never duplicate them; this brings back
  // what ApplyListMenu or an earlier ApplyTreeMenu removed.
  if (menu.Find(id) == nullptr) {
    if (before != 0) {
      InsertBefore(menu, before, id, text);
    } else {
      menu.Append(id, text);
    }
  }
  Set(menu, id, text, true);
}

bool IsBaseOrTemplateName(const CString& description) {
  return description.EqualsNoCase("Base") || description.EqualsNoCase("Template Unit");
}

void ApplyUnit(ui::Menu& menu, const TreeMenuFacts& f, TreeMenuChanges& changes) {
  // The host item reuses the unit texts with only "Configure host" enabled, and returns before
  // Change Platform and Change Firmware are inserted, so nothing is recorded for RestoreTreeMenu.
  if (f.hostItem) {
    Set(menu, kCmdNew, "Configure host", true);
    Set(menu, kCmdNewScript, "Unit Setup", false);
    Set(menu, kCmdSerArray, "Copy Unit", false);
    Set(menu, kCmdNewIO, "Rename Unit", false);
    Set(menu, kCmdEdit, "Replace ESN", false);
    Set(menu, kCmdDelete, "Delete Unit", false);
    return;
  }
  // The checks run in this order: a non-radio system, a template unit, no platform, the base unit,
  // then an ordinary unit.
  if (!f.radio) {
    Set(menu, kCmdNew, "New Card", false);
  } else if (f.templateUnit) {
    menu.Gray(kCmdNew, true);
  } else if (!f.hasPlatform) {
    Set(menu, kCmdNew, "New Platform", false);
  } else if (f.baseUnit) {
    Set(menu, kCmdNew, "Radio Compliance", true);
  } else {
    // Example: 2 expansion cards on a platform holding 3 enables "New Card"; 3 of 3 grays it.
    Set(menu, kCmdNew, "New Card", f.expansionCards < f.platformMaxCards);
  }
  Set(menu, kCmdNewScript, "Unit Setup", f.radio && !f.baseUnit && !f.templateUnit);
  // Copying the base or a template unit is grayed once the system holds 254 ordinary units.
  const bool copyFull = (f.baseUnit || f.templateUnit) && f.ordinaryUnits >= 254;
  Set(menu, kCmdSerArray, "Copy Unit", !copyFull);
  Set(menu, kCmdNewIO, "Rename Unit", !IsBaseOrTemplateName(f.description));
  Set(menu, kCmdEdit, "Replace ESN", true);
  Set(menu, kCmdDelete, "Delete Unit", true);
  // Both items are inserted before Delete each time; the flags tell RestoreTreeMenu to remove them
  // again.
  InsertBefore(menu, kCmdDelete, kCmdChangePlatform, "Change Platform");
  menu.Gray(kCmdChangePlatform, f.baseUnit || f.templateUnit);
  InsertBefore(menu, kCmdDelete, kCmdChangeFirmware, "Change Firmware");
  changes.insertedChangePlatform = true;
  changes.insertedChangeFirmware = true;
}

void ApplyCard(ui::Menu& menu, const TreeMenuFacts& f, TreeMenuChanges& changes) {
  // The card number is compared as text, so only exactly "0" and "1" count as cards 0 and 1.
  const bool card0 = f.cardRest == "0";
  const bool card1 = f.cardRest == "1";
  Set(menu, kCmdNew, "New Virtual IO", f.virtualIO);
  if (card0 || card1) {
    Set(menu, kCmdNewScript, "New Script", f.script);
  } else {
    Set(menu, kCmdNewScript, "Move Card", true);
  }
  Set(menu, kCmdSerArray, "New Serial Array", f.serArray);
  Set(menu, kCmdNewIO, "Config IO", f.hasChildren);
  if (card0 || card1) {
    // Cards 0 and 1 lose the Edit slot; it is recorded so RestoreTreeMenu can put it back.
    changes.removed.push_back(kCmdEdit);
  } else {
    Set(menu, kCmdEdit, "Change Card", false);
  }
  if (card0) {
    Set(menu, kCmdDelete, "Delete Unit", false);
    InsertBefore(menu, kCmdDelete, kCmdChangeFirmware, "Change Firmware");
    changes.insertedChangeFirmware = true;
  } else if (card1) {
    Set(menu, kCmdDelete, "Delete Platform", false);
    InsertBefore(menu, kCmdDelete, kCmdChangePlatform, "Change Platform");
    menu.Gray(kCmdChangePlatform, f.baseUnit || f.templateUnit);
    changes.insertedChangePlatform = true;
  } else {
    Set(menu, kCmdDelete, "Delete Card", true);
  }
}

}  // namespace

ui::Menu MakeTreePopup() {
  ui::Menu menu;
  menu.Append(kCmdExpand, "Expand");
  menu.AppendSeparator();
  menu.Append(kCmdNewUnit, "New Unit");
  menu.Append(kCmdNew, "New");
  menu.Append(kCmdNewScript, "New Script");
  menu.Append(kCmdSerArray, "New Serial Array");
  menu.Append(kCmdNewIO, "NewIO");
  menu.Append(kCmdEdit, "Edit");
  menu.Append(kCmdDelete, "Delete");
  menu.AppendSeparator();
  menu.Append(kCmdClearMap, "Clear Map");
  menu.Append(kCmdPartlyDefined, "Add Partly Defined Unit");
  menu.Append(kCmdManageTemplates, "Manage Templates");
  menu.Append(kCmdImportTemplates, "Import Templates");
  return menu;
}

TreeMenuChanges ApplyTreeMenu(ui::Menu& menu, const TreeMenuFacts& f) {
  TreeMenuChanges changes;
  if (!f.itemHit) {
    // Acts on the root, which a leaf's menu may have left grayed.
    Set(menu, kCmdExpand, f.rootExpanded ? "Collapse" : "Expand all", true);
  } else if (!f.hasChildren) {
    menu.Gray(kCmdExpand, true);
  } else {
    Set(menu, kCmdExpand, f.expanded ? "Collapse" : "Expand", true);
  }

  // "New Unit" goes back just above "New" when an earlier menu removed it.
  Ensure(menu, kCmdNewUnit, "New Unit", kCmdNew);
  Ensure(menu, kCmdPartlyDefined, "Add Partly Defined Unit");
  Ensure(menu, kCmdManageTemplates, "Manage Templates");
  Ensure(menu, kCmdImportTemplates, "Import Templates");
  // Ensure runs first so that the item's removal here holds whatever state the previous menu left.
  if (!f.catalogueHasTemplates) menu.Remove(kCmdImportTemplates);
  // A check mark belongs to "Playback Support" alone.
  menu.Check(kCmdNewScript, false);

  switch (f.kind) {
    case 0:
      Set(menu, kCmdNew, "New System", false);
      Set(menu, kCmdNewScript, "Import System", false);
      // This assignment replaces the list, which is still empty at this point.
      changes.removed = {kCmdSerArray, kCmdNewIO, kCmdEdit};
      Set(menu, kCmdDelete, "Delete All Systems", false);
      menu.Gray(kCmdClearMap, true);
      break;
    case 1:
      Set(menu, kCmdNew, "Import Unit", false);
      // Playback Support is grayed on a parallel bus; its check mark follows playbackOn.
      Set(menu, kCmdNewScript, "Playback Support", !f.parallel);
      menu.Check(kCmdNewScript, f.playbackOn);
      Set(menu, kCmdSerArray, "Copy System", false);
      if (f.elgal) {
        Set(menu, kCmdNewIO, "Config Elgal Cards", true);
      } else {
        changes.removed.push_back(kCmdNewIO);
      }
      Set(menu, kCmdEdit, "Edit Name && Controller", false);
      if (f.proOr64) {
        Set(menu, kCmdDelete, "Convert Mapping to Modbus", true);
      } else {
        Set(menu, kCmdDelete, "Delete System", false);
      }
      menu.Gray(kCmdClearMap, false);
      break;
    case 2:
      ApplyUnit(menu, f, changes);
      menu.Gray(kCmdClearMap, false);
      break;
    case 3:
      ApplyCard(menu, f, changes);
      menu.Gray(kCmdClearMap, false);
      break;
    case 4:
      changes.removed = {kCmdNew, kCmdNewScript, kCmdSerArray};
      Set(menu, kCmdNewIO, "New Parameter", false);
      Set(menu, kCmdEdit, "Edit IO", true);
      Set(menu, kCmdDelete, "Delete IO", !f.physicalIO);
      menu.Gray(kCmdClearMap, false);
      break;
    // Any other kind leaves the slots as the previous menu left them.
    default:
      break;
  }
  // The removals run after the switch, all at once, so the anchors used by InsertBefore above are
  // still in place.
  for (int id : changes.removed) menu.Remove(id);
  return changes;
}

void RestoreTreeMenu(ui::Menu& menu, const TreeMenuChanges& changes) {
  if (changes.insertedChangePlatform) menu.Remove(kCmdChangePlatform);
  if (changes.insertedChangeFirmware) menu.Remove(kCmdChangeFirmware);
  auto wasRemoved = [&](int id) {
    return std::find(changes.removed.begin(), changes.removed.end(), id) != changes.removed.end();
  };
  // The slots run from Edit upward, each inserted before the slot below it. If an I/O menu removed
  // New, NewScript and SerArray, SerArray returns before NewIO, then NewScript before SerArray,
  // then New before NewScript, so each anchor is back before it is needed.
  const struct {
    int id;
    const char* text;
    int before;
  } slots[] = {{kCmdEdit, "Edit", kCmdDelete},
               {kCmdNewIO, "NewIO", kCmdEdit},
               {kCmdSerArray, "SerArray", kCmdNewIO},
               {kCmdNewScript, "Script", kCmdSerArray},
               {kCmdNew, "New", kCmdNewScript}};
  for (const auto& slot : slots) {
    if (wasRemoved(slot.id)) InsertBefore(menu, slot.before, slot.id, slot.text);
  }
}

void ApplyListMenu(ui::Menu& menu, bool anyNamed, int selectedCount) {
  // The position is taken before the removal; afterwards the separator that stood below Expand
  // occupies it.
  const int expand = PositionOf(menu, kCmdExpand);
  menu.Remove(kCmdExpand);
  // The separator that stood below "Expand".
  if (expand >= 0 && expand < static_cast<int>(menu.Items().size()) && menu.Items()[expand].IsSeparator()) {
    // The separator is dropped by rebuilding the menu: the items are copied, the one at that
    // position is erased, and each is appended again with its gray and check state.
    std::vector<ui::MenuItem> items = menu.Items();
    items.erase(items.begin() + expand);
    menu.Clear();
    for (const ui::MenuItem& item : items) {
      if (item.IsSeparator()) {
        menu.AppendSeparator();
      } else {
        menu.Append(item.id, item.text);
        menu.Gray(item.id, item.grayed);
        menu.Check(item.id, item.checked);
      }
    }
  }
  // These items come back through Ensure in the next ApplyTreeMenu, not through RestoreListMenu.
  for (int id : {kCmdNewUnit, kCmdManageTemplates, kCmdImportTemplates}) menu.Remove(id);
  Set(menu, kCmdNew, "New System", true);
  Set(menu, kCmdNewScript, "Import System", true);
  menu.Check(kCmdNewScript, false);
  Set(menu, kCmdSerArray, "Copy System", anyNamed);
  Set(menu, kCmdNewIO, "Edit System", anyNamed);
  Set(menu, kCmdEdit, "Edit Name && Controller", anyNamed);
  Set(menu, kCmdDelete, selectedCount > 1 ? "Delete Systems" : "Delete System", anyNamed);
  Set(menu, kCmdClearMap, "Clear Map", anyNamed);
  Set(menu, kCmdPartlyDefined, "Activate System", anyNamed);
}

void RestoreListMenu(ui::Menu& menu) {
  // Both inserts are at position 0, so Expand ends up above the separator, as MakeTreePopup builds
  // them.
  menu.Insert(0, 0, "");
  menu.Insert(0, kCmdExpand, "Expand");
}

}  // namespace ioconfig
