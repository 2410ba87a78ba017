/*
 * Shows the units kept in the profile as a tree and writes edits back on OK. OnInitDialog puts the
 * master at the root and, under it, each number from 2 to 254 whose section holds a "float" other
 * than 255. Every unit item gets "Analog in" and "RF net" children, and each item's kind, unit and
 * value live in records_, keyed by the tree item. A right click remembers an item and offers a
 * menu for its kind, and OnCommand acts on that remembered item. Changed analog inputs and deleted
 * units wait in records_ and deletedUnits_ until OnOK writes them, and OnDestroy empties all of
 * it.
 */
#include "dialogs/unit_properties_dlg.h"

#include <cstdio>
#include <vector>

#include "dialogs/edit_dialogs.h"
#include "resources/icons/icons.h"
#include "ui/data_exchange.h"
#include "ui/interaction.h"
#include "ui/menu.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

namespace {
constexpr const char* kFloatKey = "float";
// Written as "float" to mark a section as holding no unit. It is also the default when a slave is
// read, so a missing section reads as no unit too.
constexpr int kNoUnit = 255;
// The unit numbers the tree reads back from the profile.
constexpr int kFirstSlave = 2;
constexpr int kLastSlave = 254;
}  // namespace

std::string UnitSection(int unit) {
  char name[16];
  std::snprintf(name, sizeof name, unit == 1 ? "unit:%03d" : "Unit:%03d", unit);
  return name;
}

ui::DialogTemplate PropertiesDlg::MakeTemplate() {
  return ui::DialogTemplate{422, "Unit properties", 8, 200, 190,
                            {Ctl(kPropertiesTree, ControlKind::Tree, "", 7, 7, 186, 152, ui::kHasButtons),
                             Ctl(ui::IDOK, ControlKind::DefPushButton, "&OK", 36, 168, 50, 14),
                             Ctl(ui::IDCANCEL, ControlKind::PushButton, "&Cancel", 114, 168, 50, 14)}};
}

// The profile is held by reference, so the one passed in must outlive the dialog; right clicks on
// the tree are routed to OnRightClick.
PropertiesDlg::PropertiesDlg(ui::Dialog* parent, platform::Profile* profile)
    : Dialog(MakeTemplate(), parent, "PropertiesDlg"), profile_(profile ? *profile : platform::AppProfile()) {
  OnNotify(ui::NM_RCLICK, kPropertiesTree, [this](ui::Notify& n) { OnRightClick(n); });
}

// Null for an item with no record, such as kNoItem or an item already removed.
const PropertiesDlg::ItemRecord* PropertiesDlg::RecordOf(ui::TreeItem item) const {
  auto it = records_.find(item);
  return it == records_.end() ? nullptr : &it->second;
}

// Adds a unit item with its "Analog in" and "RF net" children and their records, and returns the
// unit item. The label is "Master" only for unit 1 at the top level; anywhere else it shows
// "Unit:NNN". The analog record carries analogValue and the RF net record the value 1.
ui::TreeItem PropertiesDlg::AddUnit(ui::TreeItem parent, int unit, int analogValue) {
  ui::TreeCtrl tree = Tree(kPropertiesTree);
  char label[16];
  std::snprintf(label, sizeof label, "Unit:%03d", unit);
  const ui::TreeItem item = tree.InsertItem(unit == 1 && parent == ui::kNoItem ? "Master" : label, parent);
  const ui::TreeItem analog = tree.InsertItem("Analog in", item);
  const ui::TreeItem rfNet = tree.InsertItem("RF net", item);
  // One picture, the same selected or not: the list holds it twice.
  for (ui::TreeItem shown : {item, analog, rfNet}) tree.SetItemImage(shown, 0, 1);
  // Records start unchanged, so units that are merely shown are not written back on OK.
  records_[item] = ItemRecord{false, kUnit, unit, 0};
  records_[analog] = ItemRecord{false, kAnalogIn, unit, analogValue};
  records_[rfNet] = ItemRecord{false, kRfNet, unit, 1};
  tree.Expand(item, true);
  return item;
}

bool PropertiesDlg::OnInitDialog() {
  const ui::Image picture(resources::PropertiesImagePng());
  Tree(kPropertiesTree).SetImageList({picture, picture});
  // The master is read with default 0, so it is shown even when its section is missing, and its
  // value goes in as read.
  master_ = AddUnit(ui::kNoItem, 1, profile_.GetInt(UnitSection(1), kFloatKey, 0));
  for (int unit = kFirstSlave; unit <= kLastSlave; ++unit) {
    // Each of the 253 slave numbers is probed. A value other than 255 adds the unit with its
    // analog value folded to 0 or 1: for example, 3 becomes 1, and 0 or -4 becomes 0.
    const int value = profile_.GetInt(UnitSection(unit), kFloatKey, kNoUnit);
    if (value != kNoUnit) AddUnit(master_, unit, value > 0 ? 1 : 0);
  }
  return true;
}

void PropertiesDlg::OnRightClick(ui::Notify& notify) {
  ui::TreeCtrl tree = Tree(kPropertiesTree);
  // The drop-highlighted item is taken first, and the selection only when there is none.
  ui::TreeItem item = tree.GetDropHilight();
  if (!item) item = tree.GetSelected();
  // Remembered even when it has no record; OnCommand then finds none and does nothing.
  remembered_ = item;
  notify.result = 0;
  const ItemRecord* record = RecordOf(item);
  if (!record) return;
  ui::Menu menu;
  switch (record->kind) {
    case kUnit: menu = ui::Menu{{kCmdUnitProperties, "Properties ..."}, {kCmdDeleteUnit, "Delete"}}; break;
    case kAnalogIn: menu = ui::Menu{{kCmdAiProperties, "Properties ..."}}; break;
    case kRfNet: menu = ui::Menu{{kCmdAddSlave, "Add slave"}}; break;
  }
  TrackPopupMenu(menu, notify.point);
}

bool PropertiesDlg::OnCommand(int id, int code) {
  // Looked up without inserting, so an item removed since the right click gives no record and
  // every case does nothing.
  auto it = records_.find(remembered_);
  ItemRecord* record = it == records_.end() ? nullptr : &it->second;
  switch (id) {
    case kCmdAiProperties:
      if (record && record->kind == kAnalogIn) {
        EditAiDlg dialog(this);
        // The value goes back into the record, and is marked for writing on OK, only when the edit
        // dialog reports a change.
        dialog.floatingPoint = record->value;
        dialog.DoModal();
        if (dialog.changed) {
          record->value = dialog.floatingPoint;
          record->changed = true;
        }
      }
      break;
    case kCmdUnitProperties:
      if (record && record->kind == kUnit) {
        EditUnitDlg dialog(this);
        // Shows the unit's number; nothing is read back from this dialog.
        dialog.unitId = record->unit;
        dialog.DoModal();
      }
      break;
    case kCmdDeleteUnit:
      if (record && record->kind == kUnit) DeleteUnit(remembered_);
      break;
    case kCmdAddSlave:
      if (record && record->kind == kRfNet) AddSlave(remembered_);
      break;
    default:
      break;
  }
  // Every id, handled here or not, still goes on to the base class.
  return Dialog::OnCommand(id, code);
}

void PropertiesDlg::AddSlave(ui::TreeItem rfNet) {
  // The edit dialog opens proposing 2; if changed is cleared after DoModal, no unit is added.
  EditUnitDlg dialog(this);
  dialog.unitId = 2;
  dialog.changed = true;
  dialog.DoModal();
  if (!dialog.changed) return;
  // A number in use would overwrite that unit's settings (the master's too);
  // one the tree never reads back would be lost.
  const int unit = dialog.unitId;
  char text[96];
  // The duplicate test comes first, so 1 is refused as already in the network (it is the master).
  // Numbers such as 0 or 255 then fail the range test with "Unit numbers go from 2 to 254."
  if (UnitShown(unit)) {
    std::snprintf(text, sizeof text, "Unit:%03d is already in the network.", unit);
  } else if (unit < kFirstSlave || unit > kLastSlave) {
    std::snprintf(text, sizeof text, "Unit numbers go from %d to %d.", kFirstSlave, kLastSlave);
  } else {
    text[0] = '\0';
  }
  if (text[0] != '\0') {
    ui::MessageBox(text, ui::kProgramCaption, platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  records_[rfNet].changed = true;
  // The new unit hangs under this RF net item, so deleting the unit that owns that net takes the
  // new slave with it.
  const ui::TreeItem item = AddUnit(rfNet, unit, 0);
  // The new unit's section is written on OK, as for any changed analog
  // input; otherwise the added slave would be lost.
  ui::TreeCtrl tree = Tree(kPropertiesTree);
  // The record found is the new unit's own "Analog in", so OnOK writes its value 0 as the
  // section's "float".
  records_[tree.FindChild(item, "Analog in")].changed = true;
  tree.Expand(rfNet, true);
  tree.Select(rfNet);
}

// A linear scan of the unit records, which finds nested slaves as well as those directly under the
// master.
bool PropertiesDlg::UnitShown(int unit) const {
  for (const auto& [item, record] : records_)
    if (record.kind == kUnit && record.unit == unit) return true;
  return false;
}

void PropertiesDlg::DeleteUnit(ui::TreeItem item) {
  // Unit 1 is refused wherever it sits; OnCommand has already checked that the item has a unit
  // record.
  if (records_[item].unit == 1) {
    ui::MessageBox("Can not delete master unit", ui::kProgramCaption, platform::kMbOk, this);
    return;
  }
  // Cleared so that a later command cannot act on the removed item.
  remembered_ = ui::kNoItem;
  RemoveSubtree(item);
  Tree(kPropertiesTree).Select(master_);
}

// Collects the item and all its descendants depth-first with an explicit stack, drops their
// records, then deletes the branch with one call on its root. A unit whose RF net holds added
// slaves takes them along, and each of their numbers joins deletedUnits_ through its analog
// record.
void PropertiesDlg::RemoveSubtree(ui::TreeItem item) {
  ui::TreeCtrl tree = Tree(kPropertiesTree);
  std::vector<ui::TreeItem> pending{item};
  std::vector<ui::TreeItem> all;
  while (!pending.empty()) {
    const ui::TreeItem current = pending.back();
    pending.pop_back();
    all.push_back(current);
    for (ui::TreeItem child = tree.GetChild(current); child; child = tree.GetNextSibling(child)) pending.push_back(child);
  }
  for (ui::TreeItem removed : all) {
    auto it = records_.find(removed);
    if (it == records_.end()) continue;
    // AddUnit gives every unit one analog child, so this records each removed unit's number.
    if (it->second.kind == kAnalogIn) deletedUnits_.insert(it->second.unit);
    records_.erase(it);
  }
  tree.DeleteItem(item);
}

void PropertiesDlg::OnOK() {
  // Deleted units first: a number deleted and added again keeps the unit
  // added last.
  for (int unit : deletedUnits_) profile_.WriteInt(UnitSection(unit), kFloatKey, kNoUnit);
  // Only analog records are written. For example, if unit 5 is deleted and then added again, its
  // section first gets 255 and then 0 from the new analog record, so unit 5 stays.
  for (const auto& [item, record] : records_)
    if (record.kind == kAnalogIn && record.changed) profile_.WriteInt(UnitSection(record.unit), kFloatKey, record.value);
  EndDialog(ui::IDOK);
}

void PropertiesDlg::OnDestroy() {
  // Clearing everything lets the same object run DoModal again with a fresh tree, with no stale
  // item handles left in records_ or remembered_.
  deletedUnits_.clear();
  ui::TreeCtrl tree = Tree(kPropertiesTree);
  tree.DeleteAllItems();
  records_.clear();
  master_ = remembered_ = ui::kNoItem;
}

}  // namespace dialogs
