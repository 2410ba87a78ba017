// "New System" (template 138) (new_system_dlg.h).
#include "ioconfig/editor/commands/new_system_dlg.h"

#include <algorithm>

#include "configdb/lookups/catalogue_lookups.h"
#include "configdb/lookups/esn.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "dialogs/prompt_dlg.h"
#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "ui/interaction.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

namespace {

// Base of the trace numbers handed to this file's queries; each query adds its own offset (kTrace
// + 1, kTrace + 2), so a traced statement points back to one place here.
constexpr unsigned kTrace = 91270;
// Row spacing ShowRows uses when the template's first two rows do not yield a positive step.
constexpr int kRowHeight = 18;
// The left edges of the labels and fields and the fields' width, in dialog units, shared by most
// rows of the template.
constexpr int kLabelLeft = 7;
constexpr int kFieldLeft = 75;
constexpr int kFieldWidth = 170;

// The rows from top to bottom; a hidden row takes no space.
enum Row { kTypeRow, kNameRow, kControllerRow, kByteRow, kCpuRow, kEsnRow, kPlatformRow, kFirmwareRow, kRowCount };

}  // namespace

// The full grid with every row in place, rows 18 units apart (tops 7, 25, 43 … 133) and labels 2
// units below their fields; ShowRows measures this layout once, then hides rows and closes the
// gaps.
ui::DialogTemplate NewSystemDlg::MakeTemplate() {
  return ui::DialogTemplate{
      kNewSystemDlgId,
      "New System",
      8,
      312,
      179,
      {Ctl(kNsSystemTypeLabel, ControlKind::Static, "System Type", kLabelLeft, 9, 66, 10),
       Ctl(kNsSystemType, ControlKind::Combo, "", kFieldLeft, 7, kFieldWidth, 13),
       Ctl(kNsNameLabel, ControlKind::Static, "System Name:", kLabelLeft, 27, 66, 10),
       Ctl(kNsName, ControlKind::Edit, "", kFieldLeft, 25, kFieldWidth, 13),
       Ctl(kNsControllerLabel, ControlKind::Static, "Controller:", kLabelLeft, 45, 66, 10),
       // The View button shows the chosen alias mode's name, the longest
       // of them "Bytes In Words, Reads in Writes".
       Ctl(kNsController, ControlKind::Combo, "", kFieldLeft, 43, 95, 13),
       Ctl(kNsView, ControlKind::PushButton, "Select an Alias mode", 174, 43, 130, 13),
       Ctl(kNsByteMapping, ControlKind::CheckBox, "Allow Byte mapping", kFieldLeft, 61, kFieldWidth, 10),
       Ctl(kNsCpuLabel, ControlKind::Static, "Base CPU:", kLabelLeft, 81, 66, 10),
       Ctl(kNsCpu, ControlKind::Combo, "", kFieldLeft, 79, kFieldWidth, 13),
       Ctl(kNsEsnLabel, ControlKind::Static, "Base ESN:", kLabelLeft, 99, 66, 10),
       Ctl(kNsEsn, ControlKind::Edit, "", kFieldLeft, 97, kFieldWidth, 13),
       Ctl(kNsUnitIdLabel, ControlKind::Static, "Unit ID:", 170, 99, 30, 10, ui::kHidden),
       Ctl(kNsUnitId, ControlKind::Combo, "", 200, 97, 45, 13, ui::kHidden),
       Ctl(kNsPlatformLabel, ControlKind::Static, "Platform:", kLabelLeft, 117, 66, 10),
       Ctl(kNsPlatform, ControlKind::Combo, "", kFieldLeft, 115, kFieldWidth, 13),
       Ctl(kNsFirmwareLabel, ControlKind::Static, "Firmware:", kLabelLeft, 135, 66, 10),
       Ctl(kNsFirmware, ControlKind::Combo, "", kFieldLeft, 133, kFieldWidth, 13),
       Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 96, 158, 50, 14),
       Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 166, 158, 50, 14)}};
}

// System type and CPU react when their drop-down closes, controller and platform on each selection
// change; the CPU handler gets force false, so closing the list on the same CPU leaves the ESN
// already typed untouched.
NewSystemDlg::NewSystemDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CNewSystemDlg") {
  On(ui::CBN_SELCHANGE, kNsController, [this] { OnControllerChosen(); });
  On(ui::CBN_CLOSEUP, kNsSystemType, [this] { OnSystemTypeChosen(); });
  On(ui::CBN_CLOSEUP, kNsCpu, [this] { OnCpuChosen(false); });
  On(ui::CBN_SELCHANGE, kNsPlatform, [this] { OnPlatformChosen(true); });
  On(ui::EN_CHANGE, kNsName, [this] { OnNameOrEsnEdited(); });
  On(ui::EN_CHANGE, kNsEsn, [this] { OnNameOrEsnEdited(); });
  On(ui::BN_CLICKED, kNsView, [this] { OnView(); });
}

// The text of the current item, or an empty string when the combo has no selection (GetCurSel
// below 0).
std::string NewSystemDlg::Selected(ui::ComboCtrl combo) {
  const int index = combo.GetCurSel();
  return index >= 0 ? combo.GetItemText(index) : std::string();
}

// The order matters: the alias mode is read before the View caption is set, and the controller
// list is filled before OnSystemTypeChosen, which reads the controller through OnControllerChosen.
// OnNameOrEsnEdited runs last, after OnCpuChosen has written the ESN prefix.
bool NewSystemDlg::OnInitDialog() {
  SetCaption(NewSystemCaption(mode));
  // Only an existing system has a host row to read; otherwise the alias mode the caller set
  // (default -1) stands.
  if (systemId > 0) {
    aliasMode = configdb::SqlQueryInt(user, "SELECT PreDef FROM TempHost WHERE SystemID = " +
                                                configdb::IntToStr(systemId), kTrace + 1);
  }
  const bool editing = mode == NewSystemMode::kEditSystem;
  const bool system = mode == NewSystemMode::kNewSystem || editing;
  SetItemText(kNsNameLabel, system ? "System Name:" : "Unit name:");
  SetItemText(kNsEsnLabel, mode == NewSystemMode::kNewSystem ? "Base ESN:" : "ESN:");

  ui::ButtonCtrl byteBox = Button(kNsByteMapping);
  // A system that already maps I/O at byte addresses keeps the box checked and locked, so byte
  // mapping cannot be switched off beneath those mappings.
  if (editing && HasByteMappings(user, systemId)) {
    byteBox.SetCheck(true);
    byteBox.Enable(false);
  } else {
    byteBox.SetCheck(byteMapping != 0);
  }
  RefreshViewCaption();

  ui::ComboCtrl types = Combo(kNsSystemType);
  // Outside new-system mode the list holds just the system's own type, so selecting index 0
  // selects it.
  for (const CString& type : SystemTypeChoices(user, mode, systemId)) types.AddString(type.str());
  if (types.GetCount() > 0) types.SetCurSel(0);

  CString currentBus;
  // The stored name lets OnOK accept the system keeping its own name; CPU and platform stay
  // disabled because editing changes only name and controller.
  if (editing) {
    configdb::SqlRows rows(user, "SELECT SystemName, BusType FROM TempSystems WHERE SystemID = " +
                                     configdb::IntToStr(systemId), kTrace + 2);
    if (rows.Next()) {
      storedName_ = rows.Text(0);
      currentBus = rows.Text(1);
    }
    SetItemText(kNsName, storedName_.str());
    Item(kNsCpu).Enable(false);
    Item(kNsPlatform).Enable(false);
  } else {
    SetItemText(kNsEsn, "");
    // A base unit is always named "Base" and the name cannot be edited.
    SetItemText(kNsName, mode == NewSystemMode::kNewBaseunit ? "Base" : "");
    Edit(kNsName).SetReadOnly(mode == NewSystemMode::kNewBaseunit);
  }
  ui::ComboCtrl controllers = Combo(kNsController);
  for (const CString& bus : ControllerChoices(catalogue)) controllers.AddString(bus.str());
  // The system's current bus is preselected when the list holds it; otherwise, and for new
  // systems, the first controller is.
  const int current = currentBus.IsEmpty() ? -1 : controllers.FindStringExact(currentBus.str());
  if (controllers.GetCount() > 0) controllers.SetCurSel(current >= 0 ? current : 0);

  OnSystemTypeChosen();
  ShowRows();
  OnNameOrEsnEdited();
  return true;
}

// Decides per mode which rows are placed, stacks them one grid step apart from the first row's
// top, moves OK and Cancel under the last one and shrinks or grows the window to match.
void NewSystemDlg::ShowRows() {
  // A two-wire unit, partly defined or not, is given its bus id here.
  const bool twoWireUnit = (mode == NewSystemMode::kNewUnit || mode == NewSystemMode::kPartlyDefined) &&
                           systemTypeId_ != 0 && systemTypeId_ != 1;
  // Indexed by Row; a row left false is hidden and takes no space.
  bool shown[kRowCount] = {};
  switch (mode) {
    case NewSystemMode::kNewSystem:
      for (Row row : {kTypeRow, kNameRow, kControllerRow, kByteRow, kEsnRow, kPlatformRow, kFirmwareRow}) shown[row] = true;
      break;
    case NewSystemMode::kNewBaseunit:
    case NewSystemMode::kNewUnit:
      for (Row row : {kNameRow, kEsnRow, kPlatformRow, kFirmwareRow}) shown[row] = true;
      break;
    case NewSystemMode::kEditSystem:
      for (Row row : {kTypeRow, kNameRow, kControllerRow, kByteRow}) shown[row] = true;
      break;
    case NewSystemMode::kPartlyDefined:
      for (Row row : {kNameRow, kEsnRow}) shown[row] = true;
      break;
  }
  // "Allow Byte mapping" only while the controller is MODBUS. Its row keeps
  // its place while the box is hidden: choosing a controller must not move
  // the fields below it (and OK) away from under the pointer.
  const bool byteRowPlaced = shown[kByteRow];
  // The byte row stays placed (byteRowPlaced) but its box is shown only for a MODBUS controller,
  // compared without regard to letter case.
  shown[kByteRow] = byteRowPlaced && CString(Selected(Combo(kNsController))).EqualsNoCase("MODBUS");
  const std::vector<std::vector<int>> rows = {{kNsSystemTypeLabel, kNsSystemType},
                                              {kNsNameLabel, kNsName},
                                              {kNsControllerLabel, kNsController, kNsView},
                                              {kNsByteMapping},
                                              {kNsCpuLabel, kNsCpu},
                                              {kNsEsnLabel, kNsEsn, kNsUnitIdLabel, kNsUnitId},
                                              {kNsPlatformLabel, kNsPlatform},
                                              {kNsFirmwareLabel, kNsFirmware}};
  // gridTop_ is -1 only before the first call, so the template's geometry is measured exactly
  // once.
  if (gridTop_ < 0) {
    // The grid is the template's: once rows have moved, the controls'
    // places no longer show it.
    gridTop_ = Item(kNsSystemType).GetRect().top;
    // E.g. template tops of 7 and 25 dialog units give a step of the two rows' top difference
    // after conversion to pixels.
    gridStep_ = Item(kNsName).GetRect().top - gridTop_;
    if (gridStep_ <= 0) gridStep_ = kRowHeight;
    const ui::Rect ok = Item(ui::IDOK).GetRect();
    // In the template OK's top is 158 and the firmware combo's bottom 133 + 13 = 146, so the gap
    // is 12 dialog units, held here in pixels.
    buttonsGap_ = ok.top - Item(kNsFirmware).GetRect().bottom;
    // The template's 179 client height minus OK's bottom of 172: 7 dialog units, in pixels.
    bottomMargin_ = GetClientRect().Height() - ok.bottom;
  }
  int y = gridTop_;
  int lastBottom = gridTop_;
  // y advances only for placed rows. E.g. for a new unit (name, ESN, platform, firmware) the rows
  // land at gridTop_, +1, +2 and +3 steps.
  for (int row = 0; row < kRowCount; ++row) {
    const bool placed = shown[row] || (row == kByteRow && byteRowPlaced);
    for (int id : rows[static_cast<std::size_t>(row)]) {
      bool show = shown[row];
      // The unit id label and combo appear only for a two-wire unit, even in a shown ESN row.
      if (id == kNsUnitIdLabel || id == kNsUnitId) show = show && twoWireUnit;
      ui::Control control = Item(id);
      control.Show(show);
      // Hidden controls are not moved, except the byte box of a placed row, which still holds its
      // slot and so counts toward lastBottom.
      if (!show && !(placed && id == kNsByteMapping)) continue;
      ui::Rect rect = control.GetRect();
      const int height = rect.bottom - rect.top;
      // The row's first control, its label, sits 2 pixels below the row top as in the template;
      // the byte box is its row's only control and is not offset.
      rect.top = y + (id == rows[static_cast<std::size_t>(row)][0] && id != kNsByteMapping ? 2 : 0);
      rect.bottom = rect.top + height;
      control.Move(rect);
      lastBottom = std::max(lastBottom, rect.bottom);
    }
    if (placed) y += gridStep_;
  }
  // The window ends under the rows it shows: OK and Cancel keep their
  // distance from the last shown row, as from the full grid's.
  int buttonsBottom = 0;
  for (int id : {ui::IDOK, ui::IDCANCEL}) {
    ui::Rect rect = Item(id).GetRect();
    const int height = rect.Height();
    // Both buttons share one top, buttonsGap_ below the lowest placed control.
    rect.top = lastBottom + buttonsGap_;
    rect.bottom = rect.top + height;
    Item(id).Move(rect);
    buttonsBottom = rect.bottom;
  }
  // Only the height changes; the width stays the template's.
  Resize(GetClientRect().Width(), buttonsBottom + bottomMargin_);
  // Narrowed beside the unit id of a two-wire unit.
  ui::Rect esnRect = Item(kNsEsn).GetRect();
  // Recomputed on every call: 4 pixels left of the unit id label for a two-wire unit, otherwise
  // back to the name field's right edge, undoing an earlier narrowing.
  esnRect.right = twoWireUnit ? Item(kNsUnitIdLabel).GetRect().left - 4 : Item(kNsName).GetRect().right;
  Item(kNsEsn).Move(esnRect);
}

// A new system type refills the CPU list and relabels it ("RTU Type:" for type id 2); OnCpuChosen
// is forced because the list was replaced even when the selected index stays the same.
void NewSystemDlg::OnSystemTypeChosen() {
  systemTypeId_ = SystemTypeIdOf(catalogue, Selected(Combo(kNsSystemType)));
  ui::ComboCtrl cpus = Combo(kNsCpu);
  cpus.ResetContent();
  for (const CString& cpu : CpuChoices(catalogue, systemTypeId_)) cpus.AddString(cpu.str());
  if (cpus.GetCount() > 0) cpus.SetCurSel(0);
  SetItemText(kNsCpuLabel, systemTypeId_ == 2 ? "RTU Type:" : "Base CPU:");
  OnControllerChosen();
  OnCpuChosen(true);

  ui::ComboCtrl ids = Combo(kNsUnitId);
  ids.ResetContent();
  // Free two-wire ids for a unit of the system, the single id "0" for a new system, and nothing
  // for system type 1.
  if (systemTypeId_ != 1 && (mode == NewSystemMode::kNewUnit || mode == NewSystemMode::kPartlyDefined)) {
    for (int id : FreeUnitIds(user, systemId)) ids.AddString(configdb::IntToStr(id).str());
  } else if (systemTypeId_ != 1 && mode == NewSystemMode::kNewSystem) {
    ids.AddString("0");
  }
  if (ids.GetCount() > 0) ids.SetCurSel(0);
  // The unit id row depends on systemTypeId_, so the layout is redone for the new type.
  if (HasWindow()) ShowRows();
}

// View is enabled only for MODBUS, and when editing only while the system has no MODBUS mappings,
// so the alias mode cannot change beneath existing mappings. ShowRows follows because the byte box
// depends on the controller.
void NewSystemDlg::OnControllerChosen() {
  const bool modbus = CString(Selected(Combo(kNsController))).EqualsNoCase("MODBUS");
  bool view = false;
  if (modbus) {
    view = mode == NewSystemMode::kNewSystem ||
           (mode == NewSystemMode::kEditSystem && !HasModbusMappings(user, systemId));
  }
  Item(kNsView).Enable(view);
  ShowRows();
}

void NewSystemDlg::OnCpuChosen(bool force) {
  ui::ComboCtrl cpus = Combo(kNsCpu);
  const int index = cpus.GetCurSel();
  // lastCpu_ starts at -2, which GetCurSel never returns, so the first call always runs.
  if (!force && index == lastCpu_) return;
  lastCpu_ = index;
  const CString cpu = Selected(cpus);
  if (mode != NewSystemMode::kEditSystem) {
    // Outside edit mode a CPU change resets the ESN to its unit type's prefix, discarding digits
    // typed for the previous CPU.
    esnPrefix_ = configdb::GetEsnPrefixForUnitType(catalogue, cpu);
    SetItemText(kNsEsn, esnPrefix_.str());
    Item(kNsEsn).Enable(true);
  }
  ui::ComboCtrl platforms = Combo(kNsPlatform);
  platforms.ResetContent();
  for (const CString& choice : PlatformChoices(catalogue, cpu, mode)) platforms.AddString(choice.str());
  // The caller's preset platform is selected when listed, else the first entry.
  const int preset = platformChoice.IsEmpty() ? -1 : platforms.FindStringExact(platformChoice.str());
  if (platforms.GetCount() > 0) platforms.SetCurSel(preset >= 0 ? preset : 0);
  // A disabled platform combo makes OnOK return an empty platformChoice.
  if (mode != NewSystemMode::kEditSystem) platforms.Enable(platforms.GetCount() > 0);
  OnPlatformChosen(true);
}

// Refills the firmware list for the chosen platform type parsed from its label, or for the CPU
// when there is no platform.
void NewSystemDlg::OnPlatformChosen(bool force) {
  ui::ComboCtrl platforms = Combo(kNsPlatform);
  const int index = platforms.GetCurSel();
  if (!force && index == lastPlatform_) return;
  lastPlatform_ = index;
  ui::ComboCtrl firmwares = Combo(kNsFirmware);
  firmwares.ResetContent();
  CString platformType;
  if (index >= 0) platformType = ParseCardLabel(Selected(platforms)).type;
  // With platforms listed but none selected the firmware list stays empty; with no platforms at
  // all platformType is empty and firmware is listed by CPU.
  if (index < 0 && platforms.GetCount() > 0) return;
  const std::vector<CString> choices = FirmwareChoices(catalogue, platformType, Selected(Combo(kNsCpu)), mode);
  for (const CString& choice : choices) firmwares.AddString(choice.str());
  // A preset firmware is looked for only when the list comes from a platform type.
  const int preset =
      platformType.IsEmpty() || firmwareChoice.IsEmpty() ? -1 : firmwares.FindStringExact(firmwareChoice.str());
  if (firmwares.GetCount() > 0) firmwares.SetCurSel(preset >= 0 ? preset : 0);
}

// OK needs an ESN except in edit mode, and a name for a new system, unit or partly defined unit;
// only the ESN is trimmed, so a name of spaces counts as given.
void NewSystemDlg::OnNameOrEsnEdited() {
  CString esnText = GetItemText(kNsEsn);
  CString nameText = GetItemText(kNsName);
  esnText.Trim();
  const bool nameNeeded =
      mode == NewSystemMode::kNewSystem || mode == NewSystemMode::kNewUnit || mode == NewSystemMode::kPartlyDefined;
  const bool esnNeeded = mode != NewSystemMode::kEditSystem;
  Item(ui::IDOK).Enable(!(esnNeeded && esnText.IsEmpty()) && !(nameNeeded && nameText.IsEmpty()));
}

// Without an alias dialog only the caption is refreshed.
void NewSystemDlg::OnView() {
  if (aliasDialog != nullptr) aliasMode = aliasDialog->Choose(catalogue, user, aliasMode);
  RefreshViewCaption();
}

void NewSystemDlg::RefreshViewCaption() { SetItemText(kNsView, AliasModeCaption(catalogue, aliasMode).str()); }

// An invalid ESN with a proposed correction in the form "Use X instead?" is offered with Yes/No;
// Yes writes X into the field and passes. Any other invalid case warns. Both a decline and a
// warning end with focus on the ESN and false.
bool NewSystemDlg::CheckEsn() {
  CString text = GetItemText(kNsEsn);
  text.Trim();
  CString message;
  const int valid = configdb::ValidateEsn(text, message, catalogue, configdb::kEsnOptionPropose);
  if (valid == configdb::kEsnValid) return true;
  const int use = message.Find("Use ");
  const int instead = use >= 0 ? message.Find(" instead?", use) : -1;
  if (valid == configdb::kEsnCorrectionProposed && use >= 0 && instead > use) {
    if (ui::MessageBox(message.str(), "Invalid ESN", platform::kMbYesNo | platform::kMbIconQuestion, this) == ui::IDYES) {
      // E.g. "Use " at 10 and " instead?" at 19 give Mid(14, 5): the five characters between them.
      SetItemText(kNsEsn, message.Mid(use + 4, instead - use - 4).str());
      return true;
    }
  } else {
    ui::MessageBox(message.str(), "Invalid ESN", platform::kMbOk | platform::kMbIconWarning, this);
  }
  // The prefix comes from the unit type and is seldom what was mistyped:
  // leave it out of the selection so typing replaces only the digits after it.
  Item(kNsEsn).SetFocus();
  // Selects from the end of the prefix to the end of the text (-1).
  Edit(kNsEsn).SetSel(static_cast<int>(esnPrefix_.str().size()), -1);
  return false;
}

// Checks run in order (forbidden characters, duplicate system name, ESN, alias mode) and each
// failure returns with the dialog open; results are written only when every check passes.
void NewSystemDlg::OnOK() {
  const CString typed = GetItemText(kNsName);
  const bool system = mode == NewSystemMode::kNewSystem || mode == NewSystemMode::kEditSystem;
  if (dialogs::HasForbiddenNameChar(typed.str())) {
    ui::MessageBox(system ? "System name contains illegal characters!" : "Unit name contains illegal characters!",
                   "Invalid name", platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  // The duplicate check applies to systems only and is skipped when the name equals the stored
  // one, letter case ignored.
  if (system && !typed.EqualsNoCase(storedName_) && SystemNameTaken(user, typed)) {
    ui::MessageBox("Existing system name, please enter again.", "Existing name",
                   platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  if (mode != NewSystemMode::kEditSystem && !CheckEsn()) return;
  // An enabled View means MODBUS needs an alias mode; values below 1, such as the default -1,
  // count as none chosen.
  if (Item(kNsView).IsEnabled() && aliasMode < 1) {
    ui::MessageBox("You must choose an Alias mode for Modbus.", "Invalid Alias Mode",
                   platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  systemType = Selected(Combo(kNsSystemType));
  // The stored name is cut to its first 80 characters.
  name = typed.Left(80);
  controller = Selected(Combo(kNsController));
  cpu = Selected(Combo(kNsCpu));
  esn = GetItemText(kNsEsn);
  // In edit mode or with no platforms the platform combo is disabled, so any preset choice is
  // cleared.
  platformChoice = Item(kNsPlatform).IsEnabled() ? CString(Selected(Combo(kNsPlatform))) : CString();
  firmwareChoice = Selected(Combo(kNsFirmware));
  // Empty unless the unit id combo is shown, i.e. for a two-wire unit.
  unitId = Item(kNsUnitId).IsVisible() ? CString(Selected(Combo(kNsUnitId))) : CString();
  byteMapping = Button(kNsByteMapping).GetCheck() ? 1 : 0;
  EndDialog(ui::IDOK);
}

}  // namespace ioconfig
