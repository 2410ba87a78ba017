// The "IO Parameter" dialog: one parameter's value, description and target (io_parameter_dlg.h).
#include "ioconfig/params/io/io_parameter_dlg.h"

#include "ioconfig/params/io/param_display.h"
#include "platform/message_box.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

using ui::ControlKind;
using ui::Ctl;

// The seven header labels, in the same order as the texts OnInitDialog writes into them.
constexpr int kLabelIds[] = {kParamSystem,  kParamUnit,   kParamCardNumber, kParamCardType,
                             kParamIoNumber, kParamIoType, kParamName};

ui::Rect At(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

}  // namespace

// The value edit and the value-choice combo share the same spot, and Layout shows only one of
// them.
ui::DialogTemplate IoParameterDlg::MakeTemplate() {
  ui::DialogTemplate t{134, "IO Parameter", 8, 590, 262, {}, true};
  for (int i = 0; i < 7; ++i) t.controls.push_back(Ctl(kLabelIds[i], ControlKind::Static, "", 12, 16 + 26 * i, 210, 20));
  t.controls.push_back(Ctl(kParamRawCaption, ControlKind::Static, "(In raw units)", 350, 8, 110, 18));
  t.controls.push_back(Ctl(kParamRealCaption, ControlKind::Static, "(In real units)", 465, 8, 110, 18));
  t.controls.push_back(Ctl(kParamValueCaption, ControlKind::Static, "Value:", 236, 32, 110, 20));
  t.controls.push_back(Ctl(kParamValue, ControlKind::Edit, "", 350, 30, 110, 24));
  t.controls.push_back(Ctl(kParamReal, ControlKind::Edit, "", 465, 30, 80, 24));
  t.controls.push_back(Ctl(kParamUnitLabel, ControlKind::Static, "", 550, 32, 32, 20));
  t.controls.push_back(Ctl(kParamValueChoice, ControlKind::Combo, "", 350, 30, 228, 24));
  t.controls.push_back(Ctl(kParamDescriptionCaption, ControlKind::Static, "Description or Comment", 236, 66, 300, 20));
  t.controls.push_back(Ctl(kParamDescription, ControlKind::Edit, "", 236, 88, 342, 24));
  t.controls.push_back(Ctl(kParamFullRange, ControlKind::CheckBox, "Full range addresses", 236, 120, 220, 22,
                           ui::kDisabled));
  t.controls.push_back(Ctl(kParamMapCaption, ControlKind::Static, "Map address:", 236, 154, 110, 20));
  t.controls.push_back(Ctl(kParamMapAddress, ControlKind::Combo, "", 350, 152, 228, 24, ui::kEditable | ui::kDisabled));
  t.controls.push_back(Ctl(kParamTargetCaption, ControlKind::Static, "Target:", 236, 186, 110, 20));
  t.controls.push_back(Ctl(kParamTarget, ControlKind::Combo, "", 350, 184, 228, 24, ui::kEditable | ui::kSorted));
  t.controls.push_back(Ctl(kParamOk, ControlKind::PushButton, "OK", 388, 224, 90, 28));
  t.controls.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 488, 224, 90, 28));
  return t;
}

IoParameterDlg::IoParameterDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CIOParameterDlg") {
  // Description and value changes set modified, which EditParameter passes on to the template
  // group. A target change only enables OK.
  On(ui::EN_CHANGE, kParamDescription, [this] {
    Item(kParamOk).Enable(true);
    modified = true;
  });
  On(ui::EN_CHANGE, kParamValue, [this] { OnValueChange(); });
  On(ui::EN_CHANGE, kParamReal, [this] { OnRealChange(); });
  On(ui::CBN_SELCHANGE, kParamValueChoice, [this] {
    Item(kParamOk).Enable(true);
    modified = true;
  });
  On(ui::CBN_SELCHANGE, kParamTarget, [this] { Item(kParamOk).Enable(true); });
  On(ui::BN_CLICKED, kParamOk, [this] { OnOkButton(); });
}

// The name is the trimmed text after the first blank of paramText, so "Parameter: gain" gives
// "gain". Without a blank, the name is empty.
CString IoParameterDlg::ParamName() const {
  const int blank = paramText.Find(' ');
  CString name = blank >= 0 ? paramText.Mid(blank + 1) : CString();
  name.Trim();
  return name;
}

// Raw and real values are paired only when the parameter label contains "raw" and the I/O type
// label contains "Analog Input", letter case included.
bool IoParameterDlg::RawRealMode() const {
  return paramText.Find("raw") >= 0 && ioTypeText.Find("Analog Input") >= 0;
}

// The port_cfg value is taken from the caller's rows when they have one, so an unsaved port change
// is used. Otherwise PortConfigOf is called with no rows.
CString IoParameterDlg::PortConfig() const {
  if (paramRows) {
    for (const ParamRow& row : *paramRows) {
      if (row.name.EqualsNoCase("port_cfg")) return row.value;
    }
  }
  return PortConfigOf({}, user, ioId);
}

bool IoParameterDlg::OnInitDialog() {
  // While updating_ is set, filling the value edit neither enables OK nor sets modified.
  updating_ = true;
  const CString labels[] = {systemText, unitText, cardNumberText, cardTypeText, ioNumberText, ioTypeText, paramText};
  for (int i = 0; i < 7; ++i) SetItemText(kLabelIds[i], labels[i].str());
  SetCaption(("IO " + paramText).str());
  const bool rawReal = RawRealMode();
  const bool valueList = !valueTexts.empty();
  // The unit label reads "mA" when the port configuration contains "mA", and "V" otherwise.
  SetItemText(kParamUnitLabel, rawReal ? (PortConfig().Find("mA") >= 0 ? "mA" : "V") : "");
  SetItemText(kParamDescription, description.str());
  SetItemText(kParamValue, value.str());
  Layout(rawReal, valueList);
  if (valueList) {
    ui::ComboCtrl combo = Combo(kParamValueChoice);
    for (const CString& text : valueTexts) combo.AddString(text.str());
    if (!valueChoice.IsEmpty()) {
      for (int i = 0; i < combo.GetCount(); ++i) {
        // Selects the first entry whose start matches valueChoice, ignoring case; for example, "2"
        // selects "2 = Off" and also "20 = x" if that entry comes first.
        if (CString(combo.GetItemText(i)).Left(valueChoice.GetLength()).EqualsNoCase(valueChoice)) {
          combo.SetCurSel(i);
          break;
        }
      }
    }
    Item(kParamValueChoice).SetFocus();
  } else {
    Item(kParamValue).SetFocus();
  }

  const ParamInfo info = LoadParamInfo(user, catalogue, ioId, ParamName(), busType);
  // The current map address is shown only for parameters that are not targeted. The combo itself
  // is always disabled.
  if (!info.targeted && !currentAddress.IsEmpty()) {
    Combo(kParamMapAddress).AddString(currentAddress.str());
    Combo(kParamMapAddress).SetCurSel(0);
  }
  Item(kParamMapAddress).Enable(false);
  Item(kParamFullRange).Enable(false);
  // The value can be edited only for parameters stored in "EE".
  Item(kParamValue).Enable(info.storage == "EE");
  Item(kParamTarget).Enable(false);
  // For a pointer parameter with targets, the value edit is disabled and the target is chosen
  // instead. An empty currentTarget matches, and so selects, the first entry.
  if (info.pointer && !info.targets.empty()) {
    ui::ComboCtrl targets = Combo(kParamTarget);
    for (const CString& choice : info.targets) targets.AddString(choice.str());
    for (int i = 0; i < targets.GetCount(); ++i) {
      if (CString(targets.GetItemText(i)).Left(currentTarget.GetLength()).EqualsNoCase(currentTarget)) {
        targets.SetCurSel(i);
        break;
      }
    }
    Item(kParamValue).Enable(false);
    Item(kParamTarget).Enable(true);
  }
  Item(kParamOk).Enable(false);
  updating_ = false;
  // The real value is computed once from the initial raw value. Because that call enables OK and
  // sets modified, both are reset after it.
  if (rawReal) OnValueChange();
  Item(kParamOk).Enable(false);
  modified = false;
  return true;
}

void IoParameterDlg::Layout(bool rawReal, bool valueList) {
  Item(kParamValueChoice).Show(valueList);
  Item(kParamValue).Show(!valueList);
  for (int id : {kParamReal, kParamRawCaption, kParamRealCaption, kParamUnitLabel}) Item(id).Show(!valueList && rawReal);
  // Without the real value beside it the value edit takes the whole row.
  Item(kParamValue).Move(rawReal ? At(350, 30, 110, 24) : At(350, 30, 228, 24));
}

// The guard stops the EN_CHANGE raised here from converting back, so raw to real does not loop
// into real to raw.
void IoParameterDlg::SetEditQuietly(int id, const CString& text) {
  updating_ = true;
  SetItemText(id, text.str());
  updating_ = false;
}

void IoParameterDlg::OnValueChange() {
  if (!updating_) {
    Item(kParamOk).Enable(true);
    modified = true;
  }
  // Conversion runs only while the real edit is shown, that is, in raw/real mode without a value
  // list.
  if (updating_ || !Item(kParamReal).IsVisible()) return;
  const CString raw = GetItemText(kParamValue);
  if (raw.IsEmpty()) {
    SetEditQuietly(kParamReal, "");
    return;
  }
  const std::optional<long long> number = ParseWholeNumber(raw);
  // Raw values must be whole numbers from 0 to 4095; "4096" gives "out of range". After a refusal
  // the real edit keeps its old text.
  const char* refusal = !number ? "Raw value must be integer numeric!"
                        : *number < 0 ? "Raw value must be positive!"
                        : *number > 4095 ? "Raw value out of range!"
                                         : nullptr;
  if (refusal) {
    ui::MessageBox(refusal, "Raw value", platform::kMbIconWarning, this);
    Item(kParamValue).SetFocus();
    return;
  }
  // A configuration without a full scale has no real value to show.
  const std::optional<CString> real = RawToRealText(static_cast<double>(*number), PortConfig());
  SetEditQuietly(kParamReal, real ? *real : CString());
}

void IoParameterDlg::OnRealChange() {
  // A real-value change enables OK but does not set modified.
  if (updating_ || !Item(kParamValue).IsVisible()) return;
  Item(kParamOk).Enable(true);
  const CString text = GetItemText(kParamReal);
  if (text.IsEmpty()) {
    SetEditQuietly(kParamValue, "");
    return;
  }
  const std::optional<double> real = ParseDecimal(text);
  // The full scale comes from the port configuration, and any real value above it is refused.
  const double scale = PortFullScale(PortConfig());
  const char* refusal = !real ? "Real value must be numeric!"
                        : *real < 0 ? "Real value must be positive!"
                        : *real > scale ? "Real value out of range!"
                                        : nullptr;
  if (refusal) {
    ui::MessageBox(refusal, "Real value", platform::kMbIconWarning, this);
    Item(kParamReal).SetFocus();
    return;
  }
  const std::optional<int> raw = RealToRaw(*real, PortConfig());
  // When RealToRaw gives no number, the raw edit is cleared.
  SetEditQuietly(kParamValue, raw ? CString(std::to_string(*raw)) : CString());
}

// If the value edit is hidden or disabled, nothing is checked and the result is whether OK is
// enabled. A refused value also disables OK. So an untouched dialog, with OK still disabled, never
// validates.
bool IoParameterDlg::ValidateValue() {
  if (!Item(kParamValue).IsVisible() || !Item(kParamValue).IsEnabled()) return Item(kParamOk).IsEnabled();
  const std::optional<CString> refusal = ValueRefusal(user, ioId, ParamName(), GetItemText(kParamValue));
  if (refusal) {
    ui::MessageBox(refusal->str(), "Value", platform::kMbIconInformation, this);
    Item(kParamOk).Enable(false);
    Item(kParamValue).SetFocus();
    return false;
  }
  return Item(kParamOk).IsEnabled();
}

void IoParameterDlg::OnOkButton() {
  if (ValidateValue()) {
    Accept();
  } else {
    Item(kParamValue).SetFocus();
  }
}

// Every output is read from its control, whichever of them were shown; target and map address are
// the combos' texts.
void IoParameterDlg::Accept() {
  description = GetItemText(kParamDescription);
  value = GetItemText(kParamValue);
  const int choice = Combo(kParamValueChoice).GetCurSel();
  valueChoice = choice >= 0 ? CString(Combo(kParamValueChoice).GetItemText(choice)) : CString();
  target = GetItemText(kParamTarget);
  mapAddress = GetItemText(kParamMapAddress);
  accepted = true;
  EndDialog(ui::IDOK);
}

void IoParameterDlg::OnOK() {
  // Enter: what it does depends on where the focus is; a close always goes
  // through validation and counts as accepted.
  const int focus = GetFocusId();
  if (focus == kParamDescription) {
    if (Item(kParamOk).IsEnabled()) {
      OnOkButton();
    } else {
      Item(kParamValue).SetFocus();
    }
  } else if (focus == kParamValue || focus == kParamReal) {
    // Enter in a value field accepts as soon as the value is valid, without needing the OK button.
    if (ValidateValue()) {
      Accept();
    } else {
      Item(kParamMapAddress).SetFocus();
    }
  } else if (focus == kParamMapAddress) {
    // Enter on the map address moves focus to OK and shows it pressed, and a further Enter there
    // runs OnOkButton.
    Item(kParamOk).SetFocus();
    Button(kParamOk).SetState(true);
  } else if (focus == kParamOk) {
    OnOkButton();
  }
}

// The outputs are cleared and accepted is reset, so EditParameter returns without applying
// anything.
void IoParameterDlg::OnCancel() {
  mapAddress.Empty();
  description.Empty();
  value.Empty();
  accepted = false;
  modified = false;
  EndDialog(ui::IDCANCEL);
}

}  // namespace ioconfig
