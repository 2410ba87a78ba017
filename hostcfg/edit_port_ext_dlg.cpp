/*
 * Shows the port-setting dialog over an ElgalPortEditor that holds the rules. OnInitDialog copies
 * the public fields into a Point and builds the editor. Each network, unit and port click, and
 * each typed unit, goes to the editor, and the dialog then redraws from the editor's answers.
 * ShowNetwork refills the unit list and then calls ShowPorts, so a network change refreshes
 * everything below it. On OK the editor validates; a refusal shows a warning and keeps the dialog
 * open, and only an accepted change is copied back to kind, unit and port.
 */
#include "hostcfg/edit_port_ext_dlg.h"

#include "ui/interaction.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

const std::array<int, 32> kPortButtonIds = {3367, 3368, 3369, 3380, 3381, 3382, 3383, 3384, 3385, 3386, 3387,
                                            3388, 3389, 3400, 3401, 3402, 3403, 3404, 3405, 3406, 3407, 3408,
                                            3409, 3420, 3421, 3422, 3423, 3424, 3425, 3426, 3427, 3428};

ui::DialogTemplate EditPortExtDlg::MakeTemplate() {
  ui::DialogTemplate t{437, "Edit Port Setting", 8, 260, 176, {}};
  t.controls.push_back(Ctl(kPortNetworkGroup, ControlKind::GroupBox, "Network:", 7, 5, 110, 94));
  const auto& nets = ElgalNetworkChoices();
  for (int n = 0; n < kElgalNetworkChoices; ++n) {
    unsigned style = n == 0 ? ui::kGroup : ui::kNoStyle;
    // The sensor choice starts hidden and disabled; OnInitDialog only sets the visibility of the
    // choices before it, so it stays that way.
    if (n == kElgalSensorChoice) style |= ui::kHidden | ui::kDisabled;
    t.controls.push_back(Ctl(nets[static_cast<std::size_t>(n)].control, ControlKind::Radio,
                             nets[static_cast<std::size_t>(n)].caption, 15, 17 + 13 * n, 95, 10, style));
  }
  t.controls.push_back(Ctl(kPortUnitLabel, ControlKind::Static, "Unit:", 126, 9, 30, 10));
  t.controls.push_back(Ctl(kPortUnitList, ControlKind::Combo, "", 158, 7, 50, 13, ui::kEditable | ui::kVScroll));
  t.controls.push_back(Ctl(kPortIoGroup, ControlKind::GroupBox, "I/O:", 7, 102, 246, 50));
  // Four rows of eight: port p sits at column p % 8 and row p / 8, so p = 10 lands at x = 13 + 60
  // = 73, y = 113 + 9 = 122. All start hidden until ShowPorts shows the first PortCount().
  for (int p = 0; p < 32; ++p)
    t.controls.push_back(Ctl(kPortButtonIds[static_cast<std::size_t>(p)], ControlKind::Radio, std::to_string(p + 1),
                             13 + 30 * (p % 8), 113 + 9 * (p / 8), 28, 9,
                             ui::kHidden | (p == 0 ? ui::kGroup : ui::kNoStyle)));
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 146, 157, 50, 14));
  t.controls.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 203, 157, 50, 14));
  return t;
}

EditPortExtDlg::EditPortExtDlg(ui::Dialog* parent) : EditBaseDlg(MakeTemplate(), parent, "EditPortExtDlg") {
  const auto& nets = ElgalNetworkChoices();
  for (int n = 0; n < kElgalNetworkChoices; ++n)
    On(ui::BN_CLICKED, nets[static_cast<std::size_t>(n)].control, [this, n] {
      editor_->ChooseNetwork(n);
      ShowNetwork();
    });
  On(ui::CBN_SELCHANGE, kPortUnitList, [this] {
    editor_->ChooseUnitEntry(Combo(kPortUnitList).GetCurSel());
    ShowPorts();
  });
  On(ui::CBN_EDITCHANGE, kPortUnitList, [this] { OnUnitChosen(); });
  for (int p = 0; p < 32; ++p)
    On(ui::BN_CLICKED, kPortButtonIds[static_cast<std::size_t>(p)], [this, p] {
      editor_->ChoosePort(p);
      ShowPorts();
    });
}

EditPortExtDlg::~EditPortExtDlg() = default;

bool EditPortExtDlg::OnInitDialog() {
  SetCaption(title);
  ElgalPortEditor::Point point;
  point.slot = slot;
  point.subUnit = subUnit;
  point.index = index;
  point.group = group;
  point.kind = kind;
  point.unit = unit;
  point.port = port;
  editor_ = std::make_unique<ElgalPortEditor>(hiddenMask, point, linkList);
  const auto& nets = ElgalNetworkChoices();
  for (int n = 0; n < kElgalSensorChoice; ++n)
    Item(nets[static_cast<std::size_t>(n)].control).Show(editor_->NetworkVisible(n));
  ShowNetwork();
  // Cleared here so that only an OK the editor accepts can report a change.
  changed = false;
  return true;
}

void EditPortExtDlg::OnUnitChosen() {
  // When the typed text matches no entry, UnitEntry() is negative and the selection is left alone.
  editor_->TypeUnit(Combo(kPortUnitList).GetText());
  // Typing "1" on the way to "12" must not wipe the field.
  if (editor_->UnitEntry() >= 0) Combo(kPortUnitList).SetCurSel(editor_->UnitEntry());
  ShowPorts();
}

void EditPortExtDlg::ShowNetwork() {
  const auto& nets = ElgalNetworkChoices();
  for (int n = 0; n < kElgalNetworkChoices; ++n)
    Button(nets[static_cast<std::size_t>(n)].control).SetCheck(n == editor_->Network());
  ui::ComboCtrl units = Combo(kPortUnitList);
  units.ResetContent();
  for (const std::string& entry : editor_->UnitEntries()) units.AddString(entry);
  units.SetCurSel(editor_->UnitEntry());
  units.Enable(editor_->UnitListEnabled());
  ShowPorts();
}

void EditPortExtDlg::ShowPorts() {
  for (int p = 0; p < 32; ++p) {
    ui::ButtonCtrl button = Button(kPortButtonIds[static_cast<std::size_t>(p)]);
    // Buttons past the editor's port count are hidden, and only the one equal to the editor's port
    // is checked.
    button.Show(p < editor_->PortCount());
    button.Enable(editor_->PortEnabled(p));
    button.SetCheck(p == editor_->Port());
  }
}

void EditPortExtDlg::OnOK() {
  const ElgalPortEditor::OkAnswer answer = editor_->Ok();
  if (answer != ElgalPortEditor::OkAnswer::Ok) {
    ui::MessageBox(ElgalPortEditor::OkMessage(answer), "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
    // Returning without EndDialog leaves the dialog open for another try.
    return;
  }
  changed = editor_->Changed();
  if (changed) {
    kind = editor_->Setting().kind;
    unit = editor_->Setting().unit;
    port = editor_->Setting().port;
  }
  EndDialog(ui::IDOK);
}

}  // namespace hostcfg
