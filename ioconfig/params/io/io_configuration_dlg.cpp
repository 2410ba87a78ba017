// The "IO Configuration" dialog: one card's I/Os and the chosen I/O's parameters (io_configuration_dlg.h).
#include "ioconfig/params/io/io_configuration_dlg.h"

#include <cstdlib>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/params/io/io_parameter_dlg.h"
#include "ioconfig/params/io/io_save.h"
#include "ioconfig/params/templates/template_link_group.h"
#include "ioconfig/params/io/param_display.h"
#include "ioconfig/params/io/param_edit.h"
#include "ioconfig/params/io/param_lookups.h"
#include "platform/message_box.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// The base trace number for this dialog's queries; each query passes kTrace plus its own offset.
constexpr unsigned kTrace = 52600;

using configdb::IntToStr;
using ui::ControlKind;
using ui::Ctl;

// The parameter list's width in pixels; the Parameters group is 30 pixels wider around it.
constexpr int kListWidth = 640;
// The Enter chain of the left column.
constexpr int kFocusChain[] = {kIoConfigIoNumber, kIoConfigName, kIoConfigType, kIoConfigVersion, kIoConfigDescription,
                               kIoConfigList};

}  // namespace

// The version caption and combo are created hidden.
ui::DialogTemplate IoConfigurationDlg::MakeTemplate() {
  ui::DialogTemplate t{133, "IO Configuration", 8, 920, 480, {}, true};
  t.controls = {
      Ctl(kIoConfigIoGroup, ControlKind::GroupBox, "IO", 10, 8, 220, 256),
      Ctl(kIoConfigCardInfo, ControlKind::Static, "CardInfo", 20, 30, 200, 20),
      Ctl(kIoConfigIoNumberCaption, ControlKind::Static, "IO No.", 20, 50, 200, 20),
      Ctl(kIoConfigIoNumber, ControlKind::Combo, "", 20, 70, 200, 24, ui::kSorted),
      Ctl(kIoConfigNameCaption, ControlKind::Static, "IO Name:", 20, 100, 200, 20),
      Ctl(kIoConfigName, ControlKind::Edit, "", 20, 120, 200, 22),
      Ctl(kIoConfigTypeCaption, ControlKind::Static, "IO Type:", 20, 150, 200, 20),
      Ctl(kIoConfigType, ControlKind::Combo, "", 20, 170, 200, 24, ui::kSorted),
      Ctl(kIoConfigDescriptionCaption, ControlKind::Static, "Description:", 20, 200, 200, 20),
      Ctl(kIoConfigDescription, ControlKind::Edit, "", 20, 220, 200, 22),
      Ctl(kIoConfigVersionCaption, ControlKind::Static, "IO Version:", 20, 240, 200, 20, ui::kHidden),
      Ctl(kIoConfigVersion, ControlKind::Combo, "", 20, 260, 200, 24, ui::kSorted | ui::kHidden),
      Ctl(kTemplateGroupBox, ControlKind::GroupBox, "Templates", 10, 276, 220, 190),
      Ctl(-1, ControlKind::Static, "Loaded", 20, 298, 200, 18),
      Ctl(kTemplateName, ControlKind::Edit, "", 20, 318, 200, 22, ui::kReadOnly),
      Ctl(kTemplateLink, ControlKind::CheckBox, "Link", 20, 350, 200, 22),
      Ctl(kTemplateApplyManage, ControlKind::PushButton, "Apply and Manage", 20, 386, 200, 28),
      Ctl(kTemplateSave, ControlKind::PushButton, "Save", 20, 424, 200, 28),
      Ctl(kIoConfigParamsGroup, ControlKind::GroupBox, "Parameters", 240, 8, kListWidth + 30, 420),
      Ctl(kIoConfigList, ControlKind::ReportList, "", 255, 30, kListWidth, 388, ui::kSingleSelect | ui::kShowSelAlways),
      Ctl(kIoConfigOk, ControlKind::PushButton, "OK", 700, 440, 100, 30),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 810, 440, 100, 30),
  };
  return t;
}

// A selection raises both CBN_SELCHANGE and CBN_CLOSEUP. OnSelectIO returns at once when the index
// has not changed, so the second notification does nothing. templates_ starts as
// MakeTemplateGroup's group and can be replaced through SetTemplateGroup.
IoConfigurationDlg::IoConfigurationDlg(ui::Dialog* parent)
    : Dialog(MakeTemplate(), parent, "CIOConfigDlg"), templates_(MakeTemplateGroup()) {
  On(ui::CBN_SELCHANGE, kIoConfigIoNumber, [this] { OnSelectIO(); });
  On(ui::CBN_CLOSEUP, kIoConfigIoNumber, [this] { OnSelectIO(); });
  On(ui::EN_CHANGE, kIoConfigName, [this] { OnNameOrDescriptionChange(); });
  On(ui::EN_CHANGE, kIoConfigDescription, [this] { OnNameOrDescriptionChange(); });
  On(ui::BN_CLICKED, kIoConfigOk, [this] { OnOkButton(); });
  On(ui::BN_CLICKED, kTemplateApplyManage, [this] { templates_->OnApplyAndManage(TemplateContext()); });
  On(ui::BN_CLICKED, kTemplateLink, [this] { templates_->OnLinkClicked(TemplateContext()); });
  On(ui::BN_CLICKED, kTemplateSave, [this] { templates_->OnSaveTemplate(TemplateContext()); });
  OnNotify(ui::NM_DBLCLK, kIoConfigList, [this](ui::Notify& n) {
    const std::vector<int> selected = Report(kIoConfigList).GetSelectedRows();
    if (!selected.empty()) EditParameter(selected.front());
    n.result = 0;
  });
  // Only the space bar edits the first selected row, as a double-click does; every other key
  // returns untouched.
  OnNotify(ui::LVN_KEYDOWN, kIoConfigList, [this](ui::Notify& n) {
    if (n.key != ui::VK_SPACE) return;
    const std::vector<int> selected = Report(kIoConfigList).GetSelectedRows();
    if (!selected.empty()) EditParameter(selected.front());
    n.result = 1;
  });
}

IoConfigurationDlg::~IoConfigurationDlg() = default;

// A new context is built for each call, so it carries the ioId, type and version that OnSelectIO
// last loaded. Its rows pointer and lambdas point back into this dialog and must not be used after
// the dialog is gone.
TemplateGroupContext IoConfigurationDlg::TemplateContext() {
  TemplateGroupContext c;
  c.dialog = this;
  c.user = user;
  c.catalogue = catalogue;
  c.unitId = unitId;
  c.ioId = ioId;
  c.ioType = ioType_;
  c.ioVersion = ioVersion_;
  c.cardType = cardType_;
  c.ioTypeDescription = ioTypeDescription_;
  c.rows = &rows_;
  c.showRows = [this] { ShowRows(); };
  // Template changes enable OK, so AskKeepChanges treats them as unsaved changes of the I/O.
  c.markChanged = [this] {
    ioChanged = true;
    Item(kIoConfigOk).Enable(true);
  };
  c.templatesChanged = &templatesChanged;
  return c;
}

// OK is disabled before LoadCardIOs, which may call OnSelectIO, so AskKeepChanges has nothing to
// ask during loading. ioChanged is reset afterwards.
bool IoConfigurationDlg::OnInitDialog() {
  Item(kIoConfigOk).Enable(false);
  SetupColumns();
  for (int id : {kTemplateApplyManage, kTemplateSave, kTemplateLink}) Item(id).Enable(false);
  LoadCardIOs();
  ioChanged = false;
  return true;
}

void IoConfigurationDlg::SetupColumns() {
  ui::ReportCtrl list = Report(kIoConfigList);
  // Two pixels are taken off each side, and the five weights add up to 69. With a usable width of
  // 636, the first column gets 636 * 18 / 69 = 165 pixels.
  const int usable = list.GetRect().right - list.GetRect().left - 2 * 2;
  constexpr int kWeights[] = {18, 18, 6, 17, 10};
  configdb::SqlRows headings(catalogue, "SELECT Property FROM IOParamProperties WHERE Attribute = 'User' ORDER BY Sort",
                             kTrace);
  int column = 0;
  // At most five headings become columns; any further user properties are ignored.
  while (headings.Next() && column < 5) {
    CString heading = headings.Text(0);
    // The "Map Address" column is titled with the unit's bus type; if the unit has no row, the
    // heading is empty.
    if (heading.EqualsNoCase("Map Address")) {
      heading = configdb::SqlQueryText(user, "SELECT BusType FROM UnitList WHERE UnitID = ?", kTrace + 1,
                                       {IntToStr(unitId)});
    }
    list.InsertColumn(column, heading.str(), ui::ReportCtrl::kAlignLeft, usable * kWeights[column] / 69);
    ++column;
  }
}

void IoConfigurationDlg::LoadCardIOs() {
  int cardNumber = 0;
  {
    configdb::SqlRows card(user, "SELECT CardType, Version, CardNumber FROM TempCards WHERE CardID = ?", kTrace + 2,
                           {IntToStr(cardId)});
    // With no card row, cardType_ stays empty and the I/Os are treated as the base unit's.
    if (card.Next()) {
      cardType_ = card.Text(0);
      cardType_.Trim();
      cardVersion_ = card.Text(1);
      cardNumber = card.Int(2);
    }
  }
  {
    configdb::SqlRows unit(user, "SELECT ESN, Description FROM TempBaseUnit WHERE UnitID = ?", kTrace + 3,
                           {IntToStr(unitId)});
    if (unit.Next()) {
      SetCaption(CString::Printf("IO Configuration for Unit %s (%s)", unit.Text(0).GetString(),
                                 unit.Text(1).GetString())
                     .str());
    }
  }
  ui::ComboCtrl numbers = Combo(kIoConfigIoNumber);
  numbers.ResetContent();
  // A nonzero I/O number means the caller named one I/O. The combo then holds only that number,
  // and it is loaded at once. Otherwise n is 0 and every I/O of the card is offered.
  const int n = configdb::SqlQueryInt(user, "SELECT IONumber FROM TempIOs WHERE IOID = ?", kTrace + 4, {IntToStr(ioId)});
  const bool onCard = !cardType_.IsEmpty();
  if (n != 0) {
    SetItemText(kIoConfigCardInfo, onCard ? CString::Printf("Config IO %d on %s card %d", n, cardType_.GetString(),
                                                            cardNumber)
                                                .str()
                                          : CString::Printf("Config IO%d on base unit ", n).str());
    numbers.AddString(std::to_string(n));
    numbers.SetCurSel(0);
    // OnSelectIO is called directly, so the named I/O's parameters show without the user choosing
    // it.
    OnSelectIO();
    return;
  }
  SetItemText(kIoConfigCardInfo, onCard ? CString::Printf("Config IOs on %s card %d ", cardType_.GetString(), cardNumber)
                                              .str()
                                        : std::string("Config IOs on base unit "));
  // Base-unit I/Os are looked up with CardID 0.
  configdb::SqlRows ios(user, "SELECT IONumber FROM TempIOs WHERE CardID = ? AND UnitID = ? ORDER BY IONumber",
                        kTrace + 5, {IntToStr(onCard ? cardId : 0), IntToStr(unitId)});
  while (ios.Next()) numbers.AddString(std::to_string(ios.Int(0)));
}

// The enabled state of OK serves as the unsaved-changes flag.
int IoConfigurationDlg::AskKeepChanges() {
  if (!Item(kIoConfigOk).IsEnabled()) return 0;
  const int answer = ui::MessageBox("IO parameters changed, do you want to keep those changes?", "Parameter changed",
                                    platform::kMbYesNoCancel | platform::kMbIconQuestion, this);
  // Yes saves before returning. With No, the edits in rows_ are simply replaced by the next load.
  if (answer == ui::IDYES) SaveIO();
  return answer;
}

void IoConfigurationDlg::OnSelectIO() {
  ui::ComboCtrl numbers = Combo(kIoConfigIoNumber);
  const int selected = numbers.GetCurSel();
  if (selected == ioIndex_) return;
  if (AskKeepChanges() == ui::IDCANCEL) {
    // Cancel puts back the previous I/O, and nothing is loaded.
    numbers.SetCurSel(ioIndex_);
    return;
  }
  ioIndex_ = selected;
  // loading_ stops the EN_CHANGE raised while the name and description are filled from enabling
  // OK.
  loading_ = true;
  if (selected >= 0) {
    ioNumber_ = numbers.GetItemText(selected);
    const int n = std::atoi(ioNumber_.GetString());
    // The combo text is the I/O number; IoIdOfNumber maps it to the I/O id on this unit and card.
    const int shown = IoIdOfNumber(user, unitId, cardId, n);
    Combo(kIoConfigType).ResetContent();
    Combo(kIoConfigVersion).ResetContent();
    configdb::SqlRows io(user, "SELECT IOType, Version, IOName, Description, IOID, AllowRename FROM TempIOs WHERE IOID = ?",
                         kTrace + 6, {IntToStr(shown)});
    if (io.Next()) {
      ioType_ = io.Text(0);
      ioVersion_ = io.Text(1);
      ioTypeDescription_ = configdb::SqlQueryText(
          catalogue, "SELECT Description FROM IOTypes_View WHERE IOType = ? AND Version = ?", kTrace + 7,
          {ioType_, ioVersion_});
      // When the catalogue has no description for the type and version, the type code itself is
      // shown.
      if (ioTypeDescription_.IsEmpty()) ioTypeDescription_ = ioType_;
      ioName = io.Text(2);
      description_ = io.Text(3);
      // From here on ioId is the shown I/O, so edits, saves and template contexts address it.
      ioId = io.Int(4);
      Combo(kIoConfigType).AddString(ioTypeDescription_.str());
      Combo(kIoConfigType).SetCurSel(0);
      Combo(kIoConfigVersion).AddString(ioVersion_.str());
      Combo(kIoConfigVersion).SetCurSel(0);
      SetItemText(kIoConfigName, ioName.str());
      SetItemText(kIoConfigDescription, description_.str());
      // The name can be edited only when the I/O's AllowRename is nonzero.
      Item(kIoConfigName).Enable(io.Int(5) != 0);
    }
    // The list is filled for the resolved id even when no TempIOs row was found.
    FillParameterList(shown);
    templates_->ShowTemplateLink(TemplateContext());
  }
  loading_ = false;
  // A freshly loaded I/O has no unsaved changes.
  Item(kIoConfigOk).Enable(false);
}

void IoConfigurationDlg::FillParameterList(int forIoId) {
  ParamRowsSource source;
  source.user = user;
  source.catalogue = catalogue;
  source.ioId = forIoId;
  source.headIoId = headIoId;
  source.ioTypeDescription = ioTypeDescription_;
  rows_ = LoadParamRows(source);
  ShowRows();
}

void IoConfigurationDlg::ShowRows() {
  ui::ReportCtrl list = Report(kIoConfigList);
  list.DeleteAllItems();
  const int columns = list.GetColumnCount();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const int row = list.InsertItem(static_cast<int>(i), rows_[i].name.str());
    // Column 0 holds the parameter name; every other column is taken from ParamRow::Column for the
    // same index.
    for (int column = 1; column < columns; ++column) list.SetItemText(row, column, rows_[i].Column(column).str());
  }
}

void IoConfigurationDlg::OnNameOrDescriptionChange() {
  ioName = GetItemText(kIoConfigName);
  description_ = GetItemText(kIoConfigDescription);
  if (!loading_) Item(kIoConfigOk).Enable(true);
}

void IoConfigurationDlg::EditParameter(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  ParamRow& row = rows_[static_cast<std::size_t>(index)];
  // The name is copied because the list may be reloaded at the end of the edit.
  const CString name = row.name;
  const ParamIdentity who = LoadParamIdentity(user, unitId, cardId);

  IoParameterDlg dlg;
  dlg.paramRows = &rows_;
  dlg.user = user;
  dlg.catalogue = catalogue;
  dlg.ioId = ioId;
  dlg.busType = who.busType;
  dlg.systemText = "System: " + who.systemName;
  dlg.unitText = "Unit: " + who.unitDescription;
  dlg.cardNumberText = "Card number: " + IntToStr(who.cardNumber);
  dlg.cardTypeText = "Card type: " + who.cardType;
  dlg.ioNumberText = "IO number: " + ioNumber_;
  dlg.ioTypeText = "IO type: " + ioTypeDescription_;
  dlg.paramText = "Parameter: " + name;
  const CString dataType = configdb::SqlQueryText(
      user, "SELECT DataType FROM TempIOParams WHERE IOID = ? AND ParamName = ?", kTrace + 8, {IntToStr(ioId), name});
  // A data type containing "ptr" from position 1 on marks a pointer parameter. Its current target
  // is the row's value, and no value is passed.
  if (dataType.Find("ptr", 1) >= 1) {
    dlg.currentTarget = row.value;
  } else {
    // For "function" and "addr", the stored value is read from TempIOParams. For every other
    // parameter, the shown value is passed through CutDecoration.
    const CString v = name.EqualsNoCase("function") || name.EqualsNoCase("addr")
                          ? configdb::SqlQueryText(user, "SELECT Value FROM TempIOParams WHERE IOID = ? AND ParamName = ?",
                                                   kTrace + 9, {IntToStr(ioId), name})
                          : CutDecoration(row.value, 1);
    dlg.value = v;
    dlg.valueChoice = v;
  }
  dlg.description = row.description;
  dlg.currentAddress = row.mapAddress;
  dlg.valueTexts = ValueListTexts(user, catalogue, ioId, headIoId, name, who.cardNumber);
  // With a value list, the full shown value replaces the trimmed one, since the parameter dialog
  // selects its entry by prefix.
  if (!dlg.valueTexts.empty()) {
    dlg.value = row.value;
    dlg.valueChoice = row.value;
  }
  dlg.DoModal();
  if (!dlg.accepted) return;

  ui::WaitCursor busy;
  AcceptedEdit edit;
  // The value comes from the choice combo when a value list was shown, and from the edit
  // otherwise.
  edit.value = dlg.valueTexts.empty() ? dlg.value : dlg.valueChoice;
  edit.description = dlg.description;
  edit.mapAddress = dlg.mapAddress;
  edit.target = dlg.target;
  // OK is enabled only when ApplyAcceptedEdit reports that the row changed.
  if (ApplyAcceptedEdit(row, edit, ioTypeDescription_, PortConfigOf(rows_, user, ioId))) {
    Item(kIoConfigOk).Enable(true);
  }
  ShowRows();
  if (dlg.modified) templates_->ParametersEdited(TemplateContext());
  // These edits are saved at once and the list is reloaded from the working copy. That commit
  // counts in committedOnce_ even if the user later answers No.
  if (EditReloadsList(name, ioTypeDescription_)) {
    SaveIO();
    FillParameterList(ioId);
  }
}

void IoConfigurationDlg::SaveIO() {
  SaveIoRequest request;
  request.user = user;
  request.catalogue = catalogue;
  request.unitId = unitId;
  request.cardId = cardId;
  request.ioNumber = ioNumber_;
  request.ioName = ioName;
  request.description = description_;
  request.rows = &rows_;
  const bool committed = SaveIo(request);
  // An earlier save of this run (after a function or address edit) stays
  // committed whatever this one does, so the caller still hears of it.
  committedOnce_ = committedOnce_ || committed;
  lastSaveCommitted_ = committed;
  ioChanged = committedOnce_;
  // What was written is what the list shows from now on.
  if (committed) {
    for (ParamRow& row : rows_) row.edited = false;
  }
}

// The template link is saved only when this save committed. The dialog closes with IDOK either
// way.
void IoConfigurationDlg::OnOkButton() {
  SaveIO();
  if (lastSaveCommitted_) templates_->SaveTemplateLink(TemplateContext());
  EndDialog(ui::IDOK);
}

// Enter on the list edits the first selected row. Enter on a left-column field moves focus to the
// next field in kFocusChain. Anywhere else, Enter does nothing.
void IoConfigurationDlg::OnOK() {
  ui::ReportCtrl list = Report(kIoConfigList);
  const int focus = GetFocusId();
  if (focus == kIoConfigList) {
    const std::vector<int> selected = list.GetSelectedRows();
    if (!selected.empty()) EditParameter(selected.front());
    return;
  }
  // Stopping at i + 1 leaves the last chain entry, the list, without a successor; the list is
  // handled above.
  for (std::size_t i = 0; i + 1 < std::size(kFocusChain); ++i) {
    if (focus == kFocusChain[i]) {
      Item(kFocusChain[i + 1]).SetFocus();
      return;
    }
  }
}

void IoConfigurationDlg::OnCancel() {
  const int answer = AskKeepChanges();
  if (answer == ui::IDCANCEL) {
    // Answering Cancel to the question keeps the dialog open.
    Combo(kIoConfigIoNumber).SetCurSel(ioIndex_);
    return;
  }
  // After No, ioChanged reports only what was already committed or what templates wrote. After
  // Yes, SaveIO has already set it. With nothing asked, it stays as it was.
  if (answer == ui::IDNO) ioChanged = committedOnce_ || templatesChanged;
  EndDialog(ui::IDCANCEL);
}

}  // namespace ioconfig
