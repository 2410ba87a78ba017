/*
 * Runs the card configuration dialog. ElgalConfig holds the cards and program state and draws them
 * through an ElgalTreeAdapter on the dialog's tree, while this class turns button clicks, tree
 * clicks and menu choices into calls on that config. On opening it reads the cards from a
 * connected device, or starts blank. It may then go straight to the mapping designer or schedule
 * an automatic program-and-map pass. Read and Program drive the device link behind a progress box,
 * and New, Load and Save manage the card file named in the read-only field. A tree click remembers
 * its item in menuItem_ until the menu command returns through OnCommand.
 */
#include "hostcfg/elgal_dlg.h"

#include <fstream>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "dialogs/move_card_dlg.h"
#include "dialogs/progress_box.h"
#include "hostcfg/edit_port_ext_dlg.h"
#include "hostcfg/elgal_tree_adapter.h"
#include "hostcfg/logic/text_format.h"
#include "hostcfg/tavix_ivc_dlg.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "ui/interaction.h"
#include "ui/menu.h"

namespace hostcfg {

using devicelink::DeviceType;
using ui::ControlKind;
using ui::Ctl;

namespace {


constexpr int kTimerFirstId = 50;
constexpr int kTimerStep = 93;
constexpr int kTimerDelayMs = 250;

// Host types for which the enable and show-all boxes are hidden and EditPoint passes a
// hidden-network mask.
bool ListsAllCards(DeviceType linkType) { return linkType == DeviceType::HostV1 || linkType == DeviceType::TwoWireHost; }

// The progress box as the card models step it; the dialog behind it is
// painted now and then, as a long programming keeps the UI thread busy.
class BoxProgress final : public ElgalProgress {
public:
  BoxProgress(dialogs::BusyDlg& box, ui::Dialog& owner) : box_(box), owner_(owner) {}
  void Start(const std::string& caption, const std::string& text, int steps) override {
    box_.Start(caption, text, steps);
    owner_.UpdateWindow();
  }
  void Step() override {
    box_.Step();
    // Repaints the dialog on every sixteenth step (steps 16, 32, 48 and so on); the count keeps
    // running across Start calls.
    if (++steps_ % 16 == 0) owner_.UpdateWindow();
  }

private:
  dialogs::BusyDlg& box_;
  ui::Dialog& owner_;
  int steps_ = 0;
};

}  // namespace

ui::DialogTemplate ElgalDlg::MakeTemplate() {
  ui::DialogTemplate t{kElgalDlgId, "Configure Elgal Cards", 8, 300, 262, {}};
  t.controls = {
      Ctl(kElgalEnable, ControlKind::CheckBox, "&Enable Elgal", 7, 9, 70, 10),
      Ctl(kElgalShowAll, ControlKind::CheckBox, "Show &All", 82, 9, 50, 10, ui::kDisabled),
      Ctl(kElgalRead, ControlKind::PushButton, "&Read", 190, 7, 50, 14),
      Ctl(kElgalProgram, ControlKind::PushButton, "&Program", 243, 7, 50, 14),
      Ctl(-1, ControlKind::GroupBox, "Configuration File", 7, 26, 286, 36),
      Ctl(kElgalFileName, ControlKind::Edit, "", 13, 40, 115, 13, ui::kReadOnly),
      Ctl(kElgalNew, ControlKind::PushButton, "&New", 134, 40, 48, 14),
      Ctl(kElgalLoad, ControlKind::DefPushButton, "&Load", 186, 40, 48, 14),
      Ctl(kElgalSave, ControlKind::PushButton, "&Save", 238, 40, 48, 14),
      Ctl(-1, ControlKind::Static, "Card Definitions", 7, 68, 100, 10),
      Ctl(kElgalTree, ControlKind::Tree, "", 7, 80, 286, 154, ui::kHasButtons | ui::kShowSelAlways),
      Ctl(kElgalMapping, ControlKind::PushButton, "&Mapping", 7, 241, 50, 14, ui::kHidden | ui::kDisabled),
      Ctl(kElgalVerify, ControlKind::PushButton, "&Verify", 62, 241, 50, 14, ui::kHidden | ui::kDisabled),
      Ctl(kElgalChangeType, ControlKind::PushButton, "&Change Type", 117, 241, 50, 14, ui::kHidden | ui::kDisabled),
      Ctl(kElgalDelete, ControlKind::PushButton, "&Delete", 172, 241, 50, 14, ui::kHidden | ui::kDisabled),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "E&xit", 243, 241, 50, 14),
  };
  return t;
}

// tree_ is declared before config_, so it is built first and config_ can take a reference to it.
ElgalDlg::ElgalDlg(ElgalOpening opening)
    : Dialog(MakeTemplate(), nullptr, "ElgalDlg"),
      opening_(std::move(opening)),
      tree_(std::make_unique<ElgalTreeAdapter>(*this, kElgalTree)),
      config_(std::make_unique<ElgalConfig>(opening_.linkType, *tree_)) {
  On(ui::BN_CLICKED, kElgalProgram, [this] { Program(); });
  On(ui::BN_CLICKED, kElgalEnable, [this] {
    config_->State().enableElgal = Button(kElgalEnable).GetCheck();
    UpdateControls();
  });
  On(ui::BN_CLICKED, kElgalRead, [this] { Read(); });
  On(ui::BN_CLICKED, kElgalShowAll, [] {});  // the check box's value changes nothing
  On(ui::BN_CLICKED, kElgalLoad, [this] { Load(); });
  On(ui::BN_CLICKED, kElgalNew, [this] { New(); });
  On(ui::BN_CLICKED, kElgalSave, [this] { Save(); });
  On(ui::BN_CLICKED, kElgalMapping, [this] { Mapping(); });
  OnNotify(ui::NM_RCLICK, kElgalTree, [this](ui::Notify& n) { OnTreeClick(n, false); });
  OnNotify(ui::NM_DBLCLK, kElgalTree, [this](ui::Notify& n) { OnTreeClick(n, true); });
}

ElgalDlg::~ElgalDlg() {
  // The cards go before the adapter that holds their items' records.
  config_.reset();
}

const ElgalTreeRecord* ElgalDlg::RecordOf(ui::TreeItem item) const { return tree_->Record(item); }

bool ElgalDlg::OnInitDialog() {
  // Resets the shared comms abort flag to 0 before any read or program starts.
  devicelink::CommsAbortFlag().store(0);
  tree_->LoadImages();
  const DeviceType linkType = opening_.linkType;
  // These hosts list all cards, so the enable and show-all check boxes are hidden.
  if (ListsAllCards(linkType)) {
    Item(kElgalEnable).Enable(false);
    Item(kElgalEnable).Show(false);
    Item(kElgalShowAll).Show(false);
  }
  if (opening_.deviceType == DeviceType::HostV1) {
    Item(kElgalMapping).Enable(true);
    Item(kElgalMapping).Show(true);
  }
  // Defaults before any read; Read replaces elgalInHost, sentekInHost and enableElgal with the
  // device's values.
  ElgalProgramState& state = config_->State();
  state.elgalInHost = true;
  state.enableElgal = true;
  state.sentekInHost = false;
  state.readDone = false;
  menuItem_ = ui::kNoItem;
  fileText_.clear();
  config_->FillEmpty();
  // With no connection there is nothing to read or program, so both buttons are hidden and the
  // tree starts blank.
  if (devicelink::CommsIsConnected()) {
    Read();
  } else {
    Item(kElgalRead).Show(false);
    Item(kElgalProgram).Show(false);
    New();
  }
  // A failed Read calls OnCancel, which ends the dialog and sets ended_, so nothing more may run
  // here.
  if (ended_) return true;
  UpdateControls();
  // In playback setup, except on HostV3 devices, the dialog only opens the mapping designer and
  // then closes.
  if (sysdef::ControlModes().playbackSetupFlag.load() && opening_.deviceType != DeviceType::HostV3) {
    Mapping();
    OnCancel();
    return true;
  }
  // Only the automatic V1 host restore starts a timer; OnTimer then programs, maps and closes.
  if (sysdef::Automation().mode == sysdef::kAutoRestoreV1Host)
    timerId_ = StartTimerFrom(kTimerFirstId, kTimerDelayMs, kTimerStep);
  return true;
}

void ElgalDlg::OnTimer(int id) {
  // Other timers are ignored. Killing this one and zeroing timerId_ makes the pass run once, and
  // the pass is skipped if the mode changed in the meantime.
  if (id != timerId_) return;
  KillTimer(id);
  timerId_ = 0;
  if (sysdef::Automation().mode != sysdef::kAutoRestoreV1Host) return;
  Program();
  Mapping();
  OnCancel();
}

void ElgalDlg::UpdateControls() {
  const bool on = config_->State().enableElgal;
  Button(kElgalEnable).SetCheck(on);
  SetItemText(kElgalFileName, fileText_);
  // Turning Elgal off greys the tree and the file controls, but not Read, Program or Exit.
  for (int id : {kElgalTree, kElgalFileName, kElgalNew, kElgalLoad, kElgalSave}) Item(id).Enable(on);
}

void ElgalDlg::Warn(const std::string& text) {
  ui::MessageBox(text, "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
}

bool ElgalDlg::Ask(const std::string& text) {
  return ui::MessageBox(text, "Corvane", platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2,
                        this) == platform::kIdYes;
}

void ElgalDlg::Read() {
  // A nonzero answer from the connection check closes the dialog.
  if (devicelink::CommsCheckConnected() != 0) {
    OnCancel();
    return;
  }
  // The field shows that the tree came from the device and not from a file, until a Save or Load
  // names one.
  fileText_ = "Read-unsaved";
  SetItemText(kElgalFileName, fileText_);
  bool failed = false;
  {
    devicelink::LinkSession link;
    const auto controller = ReadElgalControllerState(link, opening_.linkType);
    if (!controller) {
      failed = true;
    } else {
      ElgalProgramState& state = config_->State();
      state.elgalInHost = controller->elgalInHost;
      state.sentekInHost = controller->sentekInHost;
      state.enableElgal = state.elgalInHost;
      // The old cards are destroyed only after the controller state has been read.
      config_->DestroyCards();
      dialogs::BusyDlg box(this);
      box.Create();
      BoxProgress progress(box, *this);
      // config_->Read returns true on failure.
      failed = config_->Read(link, &progress);
    }
  }
  if (failed) {
    Warn("Connection lost");
    devicelink::CommsRelease(true);
    OnCancel();
    return;
  }
  config_->State().readDone = true;
  UpdateControls();
}

void ElgalDlg::Program() {
  ElgalProgramState& state = config_->State();
  // Nothing is programmed when Elgal is neither enabled nor in the host; with no connection the
  // method also returns silently.
  if (!state.enableElgal && !state.elgalInHost) return;
  if (devicelink::CommsCheckConnected() != 0) return;
  dialogs::BusyDlg box(this);
  box.Create();
  BoxProgress progress(box, *this);
  // Passed to ProgramElgalCards; it calls the opener's restart, if one was given, with this
  // progress box.
  auto restart = [this, &box] {
    if (opening_.restart) opening_.restart(&box);
  };
  if (ProgramElgalCards(opening_.linkType, state, config_->Cards(), &progress, restart) ==
      ElgalProgramResult::Failed) {
    Warn("Elgal save error");
    // After the warning the link is released with false; the box is destroyed on every path.
    devicelink::CommsRelease(false);
  }
  box.DestroyWindow();
  UpdateControls();
}

void ElgalDlg::New() {
  fileText_ = "Blank";
  config_->New();
  UpdateControls();
}

namespace {

ui::FileRequest CardFileRequest(bool save, const std::string& initial) {
  ui::FileRequest r;
  r.save = save;
  r.caption = save ? "Save Elgal Configuration" : "Load Elgal Configuration";
  // Only the first 255 characters of the current field text become the initial path.
  r.initialPath = initial.substr(0, 255);
  r.filter = "Text file (*.txt)|*.txt";
  return r;
}

// The default extension of the save dialog.
std::string WithTxt(const std::string& path) {
  // Adds .txt only when the last name has no dot: "/a/notes" and "/a.b/notes" become
  // "/a/notes.txt" and "/a.b/notes.txt", while "/a/notes.dat" stays. Only '/' counts as a
  // separator.
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path + ".txt" : path;
}

}  // namespace

void ElgalDlg::Save() {
  std::string path;
  // A cancelled chooser or an empty path leaves everything as it was.
  if (!ui::ChooseFile(CardFileRequest(true, fileText_), &path) || path.empty()) return;
  path = WithTxt(path);
  lastFile_ = path;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    // %.44s shows at most the first 44 characters of the path.
    Warn(FormatText("Error opening file %.44s", path.c_str()));
    return;
  }
  const bool written = config_->Save(file);
  file.close();
  // Success needs both the config's own result and a stream still good after close, so a failed
  // flush is also reported.
  if (written && file) {
    fileText_ = path;
    SetItemText(kElgalFileName, fileText_);
  } else {
    Warn(FormatText("Error writing file %.44s", path.c_str()));
  }
}

void ElgalDlg::Load() {
  std::string path;
  if (!ui::ChooseFile(CardFileRequest(false, fileText_), &path) || path.empty()) return;
  lastFile_ = path;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Warn(FormatText("Error opening file %.44s", path.c_str()));
    return;
  }
  // Loaded only records the path here; the UpdateControls call below writes it to the field.
  switch (config_->Load(file)) {
    case ElgalConfig::LoadResult::Loaded: fileText_ = path; break;
    case ElgalConfig::LoadResult::Corrupted:
      fileText_ = "Corrupted";
      SetItemText(kElgalFileName, fileText_);
      Warn(FormatText("Error reading file %.44s", path.c_str()));
      break;
    // A file that is not a card file says so and leaves everything as it was.
    case ElgalConfig::LoadResult::EmptyFile:
    case ElgalConfig::LoadResult::NotHeader: Warn(FormatText("Error reading file %.44s", path.c_str())); break;
  }
  UpdateControls();
}

void ElgalDlg::Mapping() {
  // The context is a local that the designer points to, and it stays valid because DoModal returns
  // before the context goes.
  const ElgalMapContext context = config_->MapContext(tree_.get());
  TavixIVCDlg designer(this);
  designer.elgal = &context;
  designer.hostCardCodes = opening_.hostCardCodes;
  designer.unitVersion = opening_.unitVersion;
  designer.autoActionState = sysdef::Automation().mode;
  designer.DoModal();
}

void ElgalDlg::OnCancel() {
  const ElgalProgramState& state = config_->State();
  // Compares each slot's host mark with its edit mark; the first difference asks once, and a No
  // keeps the dialog open.
  for (int s = 0; s < kElgalSlots; ++s) {
    if (state.hostSlotMarks[static_cast<std::size_t>(s)] == state.editSlotMarks[static_cast<std::size_t>(s)]) continue;
    if (!Ask(kElgalUnprogrammedWarning)) return;
    break;
  }
  config_->DeleteTreeItems();
  ended_ = true;
  EndDialog(ui::IDCANCEL);
}

void ElgalDlg::OnDestroy() {
  config_->DestroyCards();
}

bool ElgalDlg::OnCommand(int id, int code) {
  // A set menuItem_ means a tree menu is waiting for its command. Ids in the closed range
  // kElgalCmdClearUnit to kElgalCmdChangeEmpty run on that item. The item is forgotten whatever
  // the id, so a later command cannot reach a stale item.
  if (menuItem_ != ui::kNoItem) {
    const bool menuCommand = id >= kElgalCmdClearUnit && id <= kElgalCmdChangeEmpty;
    if (menuCommand) MenuCommand(id);
    menuItem_ = ui::kNoItem;
    if (menuCommand) {
      UpdateControls();
      return true;
    }
  }
  return Dialog::OnCommand(id, code);
}

void ElgalDlg::OnTreeClick(ui::Notify& n, bool doubleClick) {
  ui::TreeCtrl tree = Tree(kElgalTree);
  // A right click names its item by the drop highlight; a double click by
  // the item it landed on.
  ui::TreeItem item = doubleClick ? n.treeItem : tree.GetDropHilight();
  // With neither, the selected item is used; with no item at all the click is ignored.
  if (item == ui::kNoItem) item = tree.GetSelected();
  if (item == ui::kNoItem) return;
  menuItem_ = item;
  tree.Select(item);
  const ElgalTreeRecord* record = tree_->Record(item);
  // Items without a record get no menu.
  if (!record) {
    menuItem_ = ui::kNoItem;
    return;
  }
  if (doubleClick) {
    // Double click: an empty card changes type, a full card, unit or group is cleared, and any
    // other item is edited.
    int command = kElgalCmdEdit;
    if (record->kind == ElgalTreeRecord::Card)
      command = config_->Card(record->slot).Kind() == kElgalEmpty ? kElgalCmdChangeType : kElgalCmdClearCard;
    else if (record->kind == ElgalTreeRecord::Unit) command = kElgalCmdClearUnit;
    else if (record->kind == ElgalTreeRecord::Group) command = kElgalCmdClearGroup;
    MenuCommand(command);
    menuItem_ = ui::kNoItem;
    UpdateControls();
    n.result = 1;
    return;
  }
  ui::Menu menu;
  switch (record->kind) {
    case ElgalTreeRecord::Card:
      // An empty card offers only Change Type, sent as kElgalCmdChangeEmpty.
      if (config_->Card(record->slot).Kind() == kElgalEmpty) menu = ui::Menu{{kElgalCmdChangeEmpty, "Change &Type"}};
      else
        menu = ui::Menu{{kElgalCmdChangeType, "Change &Type"},
                        {kElgalCmdDelete, "&Delete"},
                        {kElgalCmdMove, "&Move"},
                        {kElgalCmdClearCard, "&Clear"}};
      break;
    case ElgalTreeRecord::Unit: menu = ui::Menu{{kElgalCmdClearUnit, "&Clear"}}; break;
    case ElgalTreeRecord::Group: menu = ui::Menu{{kElgalCmdClearGroup, "&Clear"}}; break;
    default: menu = ui::Menu{{kElgalCmdEdit, "&Edit"}, {kElgalCmdClearPoint, "&Clear"}}; break;
  }
  // A chosen command reaches MenuCommand later through OnCommand, with menuItem_ still set.
  const int command = TrackPopupMenu(menu, n.point, true);
  // A menu closed without a choice sends nothing: the item is forgotten here.
  if (command == 0) menuItem_ = ui::kNoItem;
  n.result = 0;
}

void ElgalDlg::MenuCommand(int command) {
  // The target comes from the records running from the remembered item up to its card; if none
  // resolves, nothing happens.
  const std::optional<ElgalMenuTarget> target = config_->Resolve(tree_->Upwards(menuItem_));
  if (!target) return;
  const int slot = target->slot;
  ElgalCard& card = config_->Card(slot);
  switch (command) {
    case kElgalCmdMove: {
      const std::string caption = ElgalMoveCaption(card);
      const std::string group = ElgalMoveGroupText(slot);
      dialogs::RadioDlg dlg(this);
      // The dialog takes c_str pointers of these locals, which stay valid until DoModal returns.
      dlg.caption = caption.c_str();
      dlg.groupTitle = group.c_str();
      dlg.selection = slot;
      // Choosing the card's own slot, or cancelling, moves nothing.
      if (dlg.DoModal() == ui::IDOK && dlg.selection != slot) config_->Move(slot, dlg.selection);
      break;
    }
    case kElgalCmdChangeType:
    case kElgalCmdChangeEmpty: {
      const std::string caption = ElgalChangeCaption(card);
      const ElgalConfig::TypeChoices choices = config_->ChangeTypeChoices(slot);
      dialogs::RadioDlg dlg(this);
      dlg.caption = caption.c_str();
      dlg.groupTitle = "Change Card Type to:";
      // One option text per name, from index 0; optionCount tells the dialog how many are set.
      for (std::size_t i = 0; i < choices.names.size(); ++i) dlg.optionTexts[i] = choices.names[i].c_str();
      dlg.optionCount = static_cast<int>(choices.names.size());
      dlg.selection = choices.preselected;
      // Keeping the preselected type changes nothing.
      if (dlg.DoModal() == ui::IDOK && dlg.selection != choices.preselected) config_->ChangeType(slot, dlg.selection);
      break;
    }
    case kElgalCmdDelete:
      // Each delete and clear first asks a yes/no question whose default button is No.
      if (Ask(ElgalQuestion(command, card, *target))) config_->Delete(slot);
      break;
    case kElgalCmdClearCard:
      if (Ask(ElgalQuestion(command, card, *target))) config_->ClearCard(slot);
      break;
    case kElgalCmdClearUnit:
      if (Ask(ElgalQuestion(command, card, *target))) config_->ClearUnit(slot, target->unit);
      break;
    case kElgalCmdClearGroup:
      if (Ask(ElgalQuestion(command, card, *target))) config_->ClearGroup(slot, target->unit, target->group);
      break;
    case kElgalCmdClearPoint:
      // Clearing or editing a point applies only when the target is a point item.
      if (target->itemKind == ElgalTreeRecord::Point && Ask(ElgalQuestion(command, card, *target)))
        config_->ClearPoint(slot, target->flatIndex);
      break;
    case kElgalCmdEdit:
      if (target->itemKind == ElgalTreeRecord::Point) EditPoint(*target);
      break;
    default: break;
  }
}

void ElgalDlg::EditPoint(const ElgalMenuTarget& target) {
  ElgalCard& card = config_->Card(target.slot);
  const sysdef::ElgalPoint& point = card.Point(target.flatIndex);
  EditPortExtDlg dlg(this);
  dlg.title = ElgalEditTitle(card, target);
  // Radio and two-wire hosts offer only "2-wire #1".
  dlg.hiddenMask = ListsAllCards(opening_.linkType) ? ~(1 << 2) : 0;
  dlg.slot = target.slot;
  dlg.subUnit = target.unit;
  dlg.index = target.index;
  dlg.group = target.group;
  // The link list of the point's own group, indexed by group.
  dlg.linkList = &config_->Lists()[static_cast<std::size_t>(target.group)];
  dlg.kind = point.network;
  dlg.unit = point.unit;
  // The stored port counts from 0 and the dialog's from 1, so a stored 3 shows as port 4.
  dlg.port = point.port + 1;
  dlg.DoModal();
  // Only an accepted change is stored, with the dialog's values as they came back.
  if (dlg.changed) config_->StorePortEdit(target.slot, target.flatIndex, dlg.kind, dlg.unit, dlg.port);
}

}  // namespace hostcfg
