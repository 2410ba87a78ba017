/*
 * Lets the user pick a MODBUS alias mode from the catalogue and shows the six block aliases of the
 * selected mode. The caller sets mode and catalogue before DoModal. OnInitDialog reads the modes,
 * lists their descriptions and selects the starting one, and every selection or edit change
 * refreshes the alias texts. ChooseAliasMode wraps all of this and returns the chosen mode, or the
 * current one when the user cancels.
 */
#include "ioconfig/settings/modbus_aliases_dlg.h"

#include <string>

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate ModbusAliasesDlg::MakeTemplate() {
  ui::DialogTemplate t{kModbusAliasesDlgId, "MODBUS Aliases", 8, 196, 150, {}};
  auto& c = t.controls;
  c.push_back(Ctl(kAliasModeLabel, ControlKind::Static, "Mode:", 10, 12, 26, 10));
  c.push_back(Ctl(kAliasModeList, ControlKind::Combo, "", 38, 10, 148, 13));
  const char* blocks[] = {"Osr 00001", "Osr 10001", "Osr 20001", "Osr 30001", "Osr 40001", "Osr 50001"};
  // Each block gets a label from blocks by position and an empty alias text beside it, one row
  // every 14 units from y 32.
  for (std::size_t k = 0; k < kAliasBlockLabels.size(); ++k) {
    const int y = 32 + 14 * static_cast<int>(k);
    c.push_back(Ctl(kAliasBlockLabels[k], ControlKind::Static, blocks[k], 38, y, 50, 10));
    c.push_back(Ctl(kAliasBlockTexts[k], ControlKind::Static, "", 110, y, 50, 10));
  }
  c.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 40, 126, 50, 14));
  c.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 106, 126, 50, 14));
  return t;
}

ModbusAliasesDlg::ModbusAliasesDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CModbusAliasesDlg") {
  // Selection changes and typed changes both refresh the texts through the same handler.
  On(ui::CBN_SELCHANGE, kAliasModeList, [this] { ShowAliasesOfSelection(); });
  On(ui::CBN_EDITCHANGE, kAliasModeList, [this] { ShowAliasesOfSelection(); });
}

bool ModbusAliasesDlg::OnInitDialog() {
  modes_ = ReadAliasModes(catalogue);
  ui::ComboCtrl list = Combo(kAliasModeList);
  for (const AliasModeRow& row : modes_) list.AddString(row.description);
  list.SetCurSel(InitialAliasPosition(modes_, mode));
  ShowAliasesOfSelection();
  return true;
}

void ModbusAliasesDlg::ShowAliasesOfSelection() {
  const int selected = Combo(kAliasModeList).GetCurSel();
  // Without a mode the texts stay as they are.
  if (selected < 0 || selected >= static_cast<int>(modes_.size())) return;
  // modes_ is indexed by list position, which matches because OnInitDialog added the descriptions
  // in modes_ order.
  const std::array<std::string, 6> texts = ShowAliases(modes_[static_cast<std::size_t>(selected)].aliases);
  for (std::size_t k = 0; k < texts.size(); ++k) SetItemText(kAliasBlockTexts[k], texts[k]);
}

void ModbusAliasesDlg::OnOK() {
  const int selected = Combo(kAliasModeList).GetCurSel();
  // With no valid selection, OK stores mode 0 rather than keeping the mode passed in.
  mode = selected >= 0 && selected < static_cast<int>(modes_.size()) ? modes_[static_cast<std::size_t>(selected)].mode : 0;
  EndDialog(ui::IDOK);
}

int ChooseAliasMode(sqlite3* catalogue, int currentMode, ui::Dialog* parent) {
  ModbusAliasesDlg dlg(parent);
  dlg.mode = currentMode;
  dlg.catalogue = catalogue;
  // Cancel returns the mode passed in unchanged.
  return dlg.DoModal() == ui::IDOK ? dlg.mode : currentMode;
}

}  // namespace ioconfig
