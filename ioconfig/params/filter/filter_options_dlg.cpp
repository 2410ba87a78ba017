// The "Filter options" dialog's wiring over its rules (filter_options_dlg.h).
#include "ioconfig/params/filter/filter_options_dlg.h"

#include "configdb/lookups/record_lookups.h"

namespace ioconfig {
namespace {

using ui::ControlKind;
using ui::Ctl;

struct MappingBox {
  int id;
  int bit;
  int top;
};
constexpr MappingBox kMappingBoxes[] = {
    {kFilterMapped, kMapStateMapped, 69}, {kFilterUnmapped, kMapStateUnmapped, 103}, {kFilterDoNotMap, kMapStateDoNotMap, 137}};

// Wide enough for "Do not map" beside its box in the fonts of this platform,
// still inside the Mapping group.
constexpr int kMappingBoxWidth = 88;

// At turns a left, top, width and height into a Rect with right and bottom edges; for example,
// At(20, 10, 270, 185) gives {20, 10, 290, 195}.
ui::Rect At(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

}  // namespace

// All seven row check boxes and combos are built at the seven-row layout, with placeholder
// captions "IOType1" .. "IOType7". OnInitDialog hides every row, captions and shows one row per
// available type, and then Layout respaces the rows for that count.
ui::DialogTemplate FilterOptionsDlg::MakeTemplate() {
  ui::DialogTemplate t{151, "Filter options", 8, 440, 245, {}, true};
  t.controls = {
      Ctl(kFilterTypeGroup, ControlKind::GroupBox, "IO Types", 20, 10, 270, 185),
      Ctl(kFilterMappingGroup, ControlKind::GroupBox, "Mapping", 310, 10, 110, 185),
      Ctl(kFilterAllTypes, ControlKind::CheckBox, "All types", 30, 35, 80, 22),
      Ctl(kFilterAllMapping, ControlKind::CheckBox, "All", 320, 35, 80, 22),
  };
  for (const MappingBox& box : kMappingBoxes) {
    // MappingBox carries no text, so the caption is chosen by id, and any id other than Mapped or
    // Unmapped is captioned "Do not map".
    const char* caption = box.id == kFilterMapped ? "Mapped" : box.id == kFilterUnmapped ? "Unmapped" : "Do not map";
    t.controls.push_back(Ctl(box.id, ControlKind::CheckBox, caption, 330, box.top, kMappingBoxWidth, 22));
  }
  for (int i = 0; i < kFilterTypeRows; ++i) {
    const ui::Rect check = FilterOptions::RowCheckRect(i, kFilterTypeRows);
    const ui::Rect combo = FilterOptions::RowComboRect(i, kFilterTypeRows);
    t.controls.push_back(Ctl(kFilterTypeChecks[static_cast<std::size_t>(i)], ControlKind::CheckBox,
                             "IOType" + std::to_string(i + 1), check.left, check.top, check.right - check.left,
                             check.bottom - check.top));
    // The combos are sorted, so "(Show all)" takes its place among the names instead of staying
    // first. This is why FillParamCombo looks it up with FindStringExact rather than assuming
    // index 0.
    t.controls.push_back(Ctl(kFilterParamCombos[static_cast<std::size_t>(i)], ControlKind::Combo, "", combo.left,
                             combo.top, combo.right - combo.left, combo.bottom - combo.top, ui::kSorted));
  }
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 250, 208, 80, 26));
  t.controls.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 340, 208, 80, 26));
  return t;
}

// Each row handler captures its row index by value, so every lambda acts on its own check box and
// combo. The mapping handlers capture a copy of their MappingBox entry for the same reason.
FilterOptionsDlg::FilterOptionsDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CFilterOptionsDlg") {
  On(ui::BN_CLICKED, kFilterAllTypes, [this] { OnAllTypes(); });
  On(ui::BN_CLICKED, kFilterAllMapping, [this] { OnAllMapping(); });
  for (int row = 0; row < kFilterTypeRows; ++row) {
    On(ui::BN_CLICKED, kFilterTypeChecks[static_cast<std::size_t>(row)], [this, row] { OnTypeCheck(row); });
    // A choice is stored when the list closes up, not on every selection change.
    On(ui::CBN_CLOSEUP, kFilterParamCombos[static_cast<std::size_t>(row)], [this, row] { OnParamCloseUp(row); });
  }
  for (const MappingBox& box : kMappingBoxes) {
    On(ui::BN_CLICKED, box.id, [this, box] { OnMappingCheck(box.id, box.bit); });
  }
}

FilterOptionsDlg::~FilterOptionsDlg() = default;

bool FilterOptionsDlg::OnInitDialog() {
  // Without caller choices, StoreChoice writes into noChoices_, which the dialog owns, so those
  // choices are lost when the dialog goes.
  options_ = std::make_unique<FilterOptions>(selectedTypes, availableTypes, mappingFilter,
                                             paramChoices ? paramChoices : &noChoices_);
  // All seven rows are hidden first, so rows past the number of available types stay hidden.
  for (int row = 0; row < kFilterTypeRows; ++row) {
    Item(kFilterTypeChecks[static_cast<std::size_t>(row)]).Show(false);
    Item(kFilterParamCombos[static_cast<std::size_t>(row)]).Show(false);
  }
  const std::vector<CString>& types = options_->RowTypes();
  // Indexing kFilterTypeChecks by row relies on RowTypes holding at most kFilterTypeRows entries.
  for (std::size_t row = 0; row < types.size(); ++row) {
    const int check = kFilterTypeChecks[row];
    const int combo = kFilterParamCombos[row];
    const bool ticked = options_->IsSelected(types[row]);
    SetItemText(check, types[row].str());
    Item(check).Show(true);
    Button(check).SetCheck(ticked);
    Item(combo).Show(true);
    FillParamCombo(static_cast<int>(row), types[row]);
    // A type's combo can be used only while its type is ticked, and OnTypeCheck and OnAllTypes
    // keep it that way.
    Item(combo).Enable(ticked);
  }
  for (const MappingBox& box : kMappingBoxes) {
    // When map states cannot be edited, the boxes keep their template state, are disabled, and
    // mappingFilter is left as the caller gave it.
    if (mappingEnabled) Button(box.id).SetCheck((mappingFilter & box.bit) != 0);
    Item(box.id).Enable(mappingEnabled);
  }
  Item(kFilterMappingGroup).Enable(mappingEnabled);
  Item(kFilterAllMapping).Enable(mappingEnabled);
  Layout(static_cast<int>(types.size()));
  return true;
}

// The fixed controls return to their template positions, and only the first `rows` rows are
// placed, spread for that count rather than for seven.
void FilterOptionsDlg::Layout(int rows) {
  Item(kFilterTypeGroup).Move(At(20, 10, 270, 185));
  Item(kFilterMappingGroup).Move(At(310, 10, 110, 185));
  Item(kFilterAllTypes).Move(At(30, 35, 80, 22));
  Item(kFilterAllMapping).Move(At(320, 35, 80, 22));
  for (const MappingBox& box : kMappingBoxes) Item(box.id).Move(At(330, box.top, kMappingBoxWidth, 22));
  for (int row = 0; row < rows; ++row) {
    Item(kFilterTypeChecks[static_cast<std::size_t>(row)]).Move(FilterOptions::RowCheckRect(row, rows));
    Item(kFilterParamCombos[static_cast<std::size_t>(row)]).Move(FilterOptions::RowComboRect(row, rows));
  }
}

void FilterOptionsDlg::FillParamCombo(int row, const CString& ioType) {
  ui::ComboCtrl combo = Combo(kFilterParamCombos[static_cast<std::size_t>(row)]);
  // The current choice's name is read before the combo is cleared. If that name is empty or is not
  // among the listed names, the selection falls back to "(Show all)".
  const CString current = configdb::GetParamName(catalogue, options_->Choice(ioType));
  combo.ResetContent();
  combo.AddString(kShowAllParams);
  for (const CString& name : FilterParamNames(user, systemId, ioType, busType, width, access)) combo.AddString(name.str());
  const int found = current.IsEmpty() ? -1 : combo.FindStringExact(current.str());
  combo.SetCurSel(found >= 0 ? found : combo.FindStringExact(kShowAllParams));
}

void FilterOptionsDlg::OnTypeCheck(int row) {
  const int check = kFilterTypeChecks[static_cast<std::size_t>(row)];
  const bool on = Button(check).GetCheck();
  // Any single tick or clear unticks "All types", even when it leaves every row ticked.
  Button(kFilterAllTypes).SetCheck(false);
  Item(kFilterParamCombos[static_cast<std::size_t>(row)]).Enable(on);
  // The type is taken from the row's caption, which OnInitDialog set to the type name, and
  // SetTypeBit turns that name into its bit.
  options_->SetTypeBit(GetItemText(check), on);
  selectedTypes = options_->SelectedTypes();
}

void FilterOptionsDlg::OnAllTypes() {
  const bool on = Button(kFilterAllTypes).GetCheck();
  for (int row = 0; row < kFilterTypeRows; ++row) {
    const int check = kFilterTypeChecks[static_cast<std::size_t>(row)];
    Button(check).SetCheck(on);
    Item(kFilterParamCombos[static_cast<std::size_t>(row)]).Enable(on);
    // Hidden rows are ticked and enabled too, but only visible rows change the type bits, since
    // hidden rows name no available type.
    if (Item(check).IsVisible()) options_->SetTypeBit(GetItemText(check), on);
  }
  selectedTypes = options_->SelectedTypes();
}

void FilterOptionsDlg::OnMappingCheck(int id, int bit) {
  // Each single map-state click unticks "All", just as a type tick unticks "All types".
  Button(kFilterAllMapping).SetCheck(false);
  options_->SetMappingBit(bit, Button(id).GetCheck());
  mappingFilter = options_->MappingFilter();
}

void FilterOptionsDlg::OnAllMapping() {
  const bool on = Button(kFilterAllMapping).GetCheck();
  for (const MappingBox& box : kMappingBoxes) Button(box.id).SetCheck(on);
  options_->SetAllMapping(on);
  mappingFilter = options_->MappingFilter();
}

void FilterOptionsDlg::OnParamCloseUp(int row) {
  ui::ComboCtrl combo = Combo(kFilterParamCombos[static_cast<std::size_t>(row)]);
  const int selected = combo.GetCurSel();
  const std::string text = selected >= 0 ? combo.GetItemText(selected) : std::string();
  // No selection, or "(Show all)", is stored as 0. Any other name is resolved to its
  // parameter-name id in the catalogue.
  const int id = text.empty() || text == kShowAllParams ? 0 : configdb::GetParamNameId(catalogue, text);
  options_->StoreChoice(GetItemText(kFilterTypeChecks[static_cast<std::size_t>(row)]), id);
}

}  // namespace ioconfig
