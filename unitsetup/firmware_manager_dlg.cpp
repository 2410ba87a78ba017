/*
 * Builds the firmware manager's controls, fills the port, product, version and speed lists from
 * the stored profile and the FirmwareChoice, and runs the built command through the RelayRunner. A
 * run starts in OnProgram, which disables the inputs and starts a 100 ms timer. The reader thread
 * hands each output chunk to the UI thread through the log sink, counting posts in logPosted_,
 * while the UI thread counts the chunks it applied in logApplied_. The timer finishes the run only
 * when the runner reports it ended and both counts match; it then joins the reader, ends the
 * relays and re-enables the controls. A close during a run only sets closeRequested_, and the
 * timer ends the dialog once the run is over.
 */
#include "unitsetup/firmware_manager_dlg.h"

#include <climits>
#include <strings.h>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "resources/conrelay/relay_image.h"
#include "resources/icons/icons.h"
#include "ui/interaction.h"
#include "unitsetup/connect/comm_cfg_logic.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

namespace {

constexpr const char* kHintFirst = "Please copy your desired firmware";
constexpr const char* kHintSecond = "files into the OSRFW folder.";
constexpr int kColumnWidth = 180;
constexpr int kMargin = 10;
// How long Exit waits for a stopped run to end, pumping events meanwhile.
constexpr int kExitWaitMs = 10000;

// Read twice in the constructor, once for the template and once for filtered_, so both see the
// same setting.
bool FilterOn() { return devicelink::Comms().firmwareFilter != 0; }

// The lists of the column from the top, in the filtered layout.
constexpr int kColumnLists[] = {kFwPortListId, kFwTypeListId, kFwProductListId, kFwVersionListId, kFwSpeedListId};
// Entry i labels list i of kColumnLists; index 1 is the system-type row, which only the filtered
// layout shows.
constexpr int kColumnLabels[] = {kFwPortLabelId, kFwTypeLabelId, kFwProductLabelId, kFwVersionLabelId,
                                 kFwSpeedLabelId};

}  // namespace

std::string FirmwareFolder() { return platform::ProgramFolder() + "/" + kFwFolderName; }

// Lays out a fixed 640 by 480 pixel dialog, with the log on the left and a 180-pixel column on the
// right for the five labelled lists, the hint box and three buttons. Layout later moves the same
// controls to fit the real client size.
ui::DialogTemplate FirmwareManagerDlg::MakeTemplate(bool filtered) {
  ui::DialogTemplate t{kFirmwareManagerDlgId, "Corvane Firmware Manager", 8, 640, 480, {}};
  t.pixels = true;
  auto& c = t.controls;
  // The column's left edge: 640 - 10 - 180 = 450.
  const int x = 640 - kMargin - kColumnWidth;
  c.push_back(Ctl(kFwLogId, ControlKind::Edit, "", kMargin, kMargin, x - 2 * kMargin, 480 - 2 * kMargin,
                  ui::kMultiLine | ui::kReadOnly | ui::kVScroll));
  const char* labels[] = {"Port:", "System:", "Product:", "Version:", "Speed:"};
  // Unfiltered, the type row is hidden and takes no space, so the four shown rows use 60-pixel
  // steps at y 30, 90, 150 and 210. Filtered, five rows use 45-pixel steps at y 30, 75, 120, 165
  // and 210.
  const int step = filtered ? 45 : 60;
  int y = 30;
  for (int i = 0; i < 5; ++i) {
    const bool typeRow = i == 1;
    // The hidden type row still gets its controls, placed over the product row, so code addressing
    // kFwTypeListId always finds them.
    const unsigned hidden = typeRow && !filtered ? ui::kHidden : ui::kNoStyle;
    c.push_back(Ctl(kColumnLabels[i], ControlKind::Static, labels[i], x, y - 16, kColumnWidth, 14, hidden));
    c.push_back(Ctl(kColumnLists[i], ControlKind::Combo, "", x, y, kColumnWidth, 22, hidden));
    if (!typeRow || filtered) y += step;
  }
  c.push_back(Ctl(kFwHintFrameId, ControlKind::GroupBox, "", x, 257, kColumnWidth, 70));
  c.push_back(Ctl(kFwPlatformHintId, ControlKind::Static, kHintFirst, x + 6, 274, kColumnWidth - 12, 18));
  c.push_back(Ctl(kFwFileHintId, ControlKind::Static, kHintSecond, x + 6, 298, kColumnWidth - 12, 18));
  // Centres the 80-pixel buttons in the column: 450 + (180 - 80) / 2 = 500.
  const int bx = x + (kColumnWidth - 80) / 2;
  c.push_back(Ctl(kFwProgramId, ControlKind::PushButton, "Program", bx, 350, 80, 22));
  c.push_back(Ctl(kFwStopId, ControlKind::PushButton, "Stop", bx, 400, 80, 22));
  c.push_back(Ctl(kFwExitId, ControlKind::PushButton, "Exit", bx, 450, 80, 22));
  // Always hidden.
  c.push_back(Ctl(kFwCategoryLabelId, ControlKind::Static, "Category", x, 0, 60, 14, ui::kHidden));
  c.push_back(Ctl(kFwCategoryListId, ControlKind::Combo, "", x, 0, 60, 22, ui::kHidden));
  c.push_back(Ctl(kFwVarietyLabelId, ControlKind::Static, "Variety", x, 0, 60, 14, ui::kHidden));
  c.push_back(Ctl(kFwVarietyListId, ControlKind::Combo, "", x, 0, 60, 22, ui::kHidden));
  c.push_back(Ctl(kFwShowPlatformIdsId, ControlKind::CheckBox, "Show Platform IDs", x, 0, 120, 16, ui::kHidden));
  for (int i = 0; i < 4; ++i)
    c.push_back(Ctl(kFwFormat1Id + i, ControlKind::Radio, "Format " + std::to_string(i + 1), x, 0, 70, 16,
                    ui::kHidden | (i == 0 ? ui::kGroup : ui::kNoStyle)));
  c.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 0, 0, 60, 22, ui::kHidden));
  c.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 0, 0, 60, 22, ui::kHidden));
  return t;
}

// choice_ can use filtered_ because filtered_ is declared first and so is set first. runner_ gets
// the OSRFW folder and the relay image it writes before each run.
FirmwareManagerDlg::FirmwareManagerDlg(ui::Dialog* parent)
    : Dialog(MakeTemplate(FilterOn()), parent, "FirmwareManagerDlg"),
      filtered_(FilterOn()),
      choice_(devicelink::Comms().appearance, filtered_, devicelink::Comms().systemKind == devicelink::SystemKind::TwoWire),
      runner_(FirmwareFolder(), resources::RelayImage()) {
  SetIcon(ui::Image(resources::FirmwareIconPng()));
  On(ui::BN_CLICKED, kFwProgramId, [this] { OnProgram(); });
  On(ui::BN_CLICKED, kFwStopId, [this] { OnStop(); });
  On(ui::BN_CLICKED, kFwExitId, [this] { OnExit(); });
  On(ui::CBN_CLOSEUP, kFwPortListId, [this] { OnPortChange(); });
  // Every list except the port list goes to OnListClosed, which tells them apart by the captured
  // id.
  for (int id : {kFwTypeListId, kFwCategoryListId, kFwProductListId, kFwVersionListId, kFwSpeedListId})
    On(ui::CBN_CLOSEUP, id, [this, id] { OnListClosed(id); });
}

bool FirmwareManagerDlg::OnInitDialog() {
  // The reader posts each chunk; it never waits for the UI thread.
  runner_.SetLogSink([channel = Channel(), this](const firmware::ChunkOutcome& out) {
    // Counted before the post, so RunOver cannot see equal counts while a chunk is queued but not
    // yet applied.
    logPosted_.fetch_add(1);
    // The lambda captures out by value, so the posted task keeps its own copy of the chunk's
    // outcome.
    channel.Post([this, out] {
      log_.Apply(out);
      ++logApplied_;
      ShowLog();
    });
  });
  SetMinClientSize(640, 480);
  // Stop is usable only during a run; SetIdle switches it from then on.
  Button(kFwStopId).Enable(false);
  Layout();
  FillPorts();

  platform::Profile& profile = platform::AppProfile();
  ui::ComboCtrl ports = Combo(kFwPortListId);
  int portIndex = -1;
  // A port matches when it begins with portText, ignoring case. Only this match sets
  // linkPortEntry_, which OnProgram uses to close the device link before programming.
  for (std::size_t i = 0; i < ports_.size() && !portText.empty(); ++i)
    if (::strncasecmp(ports_[i].c_str(), portText.c_str(), portText.size()) == 0) {
      portIndex = static_cast<int>(i);
      linkPortEntry_ = portIndex;
      break;
    }
  if (portIndex < 0) {
    // The profile does not keep an entry's trailing blank ("com3 = /dev/ttyS2 ").
    const std::string stored = profile.GetString(kFwProfileSection, "Port");
    for (std::size_t i = 0; i < ports_.size() && portIndex < 0; ++i) {
      std::string entry = ports_[i];
      // For an all-blank entry find_last_not_of gives npos, and npos + 1 wraps to 0, so the entry
      // becomes empty.
      entry.erase(entry.find_last_not_of(' ') + 1);
      // The stored.empty() check keeps an empty stored value from matching an entry trimmed to
      // empty.
      if (ports_[i] == stored || (!stored.empty() && entry == stored)) portIndex = static_cast<int>(i);
    }
  }
  // With no match the first port is selected.
  if (!ports_.empty()) ports.SetCurSel(portIndex < 0 ? 0 : portIndex);

  // A product passed in by the caller takes precedence over the stored one.
  if (productText.empty()) productText = profile.GetString(kFwProfileSection, "Product");
  ui::ComboCtrl speeds = Combo(kFwSpeedListId);
  for (const char* s : {"High", "Normal", "Low"}) speeds.AddString(s);
  int speed = profile.GetInt(kFwProfileSection, "FWSpeed", 0);
  // Only three speeds exist, so a stored value outside 0 to 2 falls back to index 0, High.
  if (speed < 0 || speed > 2) speed = 0;
  speeds.SetCurSel(speed);

  choice_.Open(FirmwareFolder(), productText, speed);
  // The product actually chosen is stored, so the next opening starts from it.
  if (!choice_.ChosenPrefix().empty()) profile.WriteString(kFwProfileSection, "Product", choice_.ChosenPrefix());
  ShowLists();
  // The port chosen at opening is kept once there is a product to program.
  OnPortChange();
  if (!choice_.Products().items.empty()) ShowHints();
  Item(kFwExitId).SetFocus();
  return false;
}

void FirmwareManagerDlg::FillPorts() {
  ports_.clear();
  for (const PortChoice& p : ListPortChoices()) ports_.push_back(p.text);
  ui::ComboCtrl list = Combo(kFwPortListId);
  list.ResetContent();
  for (const std::string& p : ports_) list.AddString(p);
}

void FirmwareManagerDlg::OnPortChange() {
  // max turns a negative selection into entry 0.
  const int selected = std::max(0, Combo(kFwPortListId).GetCurSel());
  // portCache_ skips the profile write when the list closes on the same entry.
  if (selected == portCache_) return;
  portCache_ = selected;
  // The port is stored only when there are products to program.
  if (Combo(kFwProductListId).GetCount() > 0)
    platform::AppProfile().WriteString(kFwProfileSection, "Port", Combo(kFwPortListId).GetItemText(selected));
}

// Each Choose call reports whether the selection really changed; nothing is stored or refreshed
// otherwise.
void FirmwareManagerDlg::OnListClosed(int id) {
  const int index = Combo(id).GetCurSel();
  bool changed = false;
  switch (id) {
    case kFwTypeListId: changed = choice_.ChooseSystemType(index); break;
    case kFwCategoryListId: changed = choice_.ChooseCategory(index); break;
    case kFwProductListId: changed = choice_.ChooseProduct(index); break;
    case kFwVersionListId:
      changed = choice_.ChooseVersion(index);
      if (changed) platform::AppProfile().WriteString(kFwProfileSection, "Version", choice_.VersionText());
      break;
    case kFwSpeedListId:
      changed = choice_.ChooseSpeed(index);
      if (changed) platform::AppProfile().WriteInt(kFwProfileSection, "FWSpeed", choice_.SpeedIndex());
      break;
    default: break;
  }
  if (!changed) return;
  // A new type, category or product rebuilds the lists from choice_ and stores the product prefix.
  // Version and speed only change the hints.
  if (id != kFwVersionListId && id != kFwSpeedListId) {
    platform::AppProfile().WriteString(kFwProfileSection, "Product", choice_.ChosenPrefix());
    ShowLists();
  }
  ShowHints();
}

void FirmwareManagerDlg::ShowLists() {
  // Rebuilds each combo from its ChoiceList and selects that list's selected index. Speed is left
  // out because its three entries are fixed.
  const std::pair<int, const firmware::ChoiceList*> lists[] = {{kFwTypeListId, &choice_.SystemTypes()},
                                                               {kFwCategoryListId, &choice_.Categories()},
                                                               {kFwProductListId, &choice_.Products()},
                                                               {kFwVersionListId, &choice_.Versions()}};
  for (const auto& [id, list] : lists) {
    ui::ComboCtrl combo = Combo(id);
    combo.ResetContent();
    for (const std::string& item : list->items) combo.AddString(item);
    combo.SetCurSel(list->selected);
  }
}

void FirmwareManagerDlg::ShowHints() {
  const firmware::ProgrammerSelection s = choice_.Selected();
  SetItemText(kFwPlatformHintId, s.platformText);
  SetItemText(kFwFileHintId, s.fileText);
}

// Replaces the whole edit text with the log and moves the caret to the end, so the newest output
// stays in view. HasWindow covers posts that arrive after the window is gone.
void FirmwareManagerDlg::ShowLog() {
  if (!HasWindow()) return;
  ui::EditCtrl log = Edit(kFwLogId);
  log.SetText(log_.Text());
  log.SetSel(INT_MAX, INT_MAX);
}

void FirmwareManagerDlg::SetIdle(bool idle) {
  for (int id : {kFwProgramId, kFwPortListId, kFwTypeListId, kFwProductListId, kFwVersionListId, kFwExitId})
    Item(id).Enable(idle);
  Item(kFwStopId).Enable(!idle);
  // RequestCloseWhileRunning reads running_ to decide whether a close must wait.
  running_ = !idle;
}

void FirmwareManagerDlg::OnProgram() {
  // The log starts with two blank lines ahead of the run's output.
  log_.Set(" \r\n \r\n");
  ShowLog();
  SetIdle(false);
  const int port = Combo(kFwPortListId).GetCurSel();
  // Only when the selected entry is the one matched to the device link's port and that link was
  // connected.
  if (port >= 0 && port == linkPortEntry_ && connected) {
    // The programmer opens the port itself.
    devicelink::CommsClosePort();
    connected = false;
  }
  // With no port selected, the command is built with an empty port entry.
  const std::string portEntry = port >= 0 ? Combo(kFwPortListId).GetItemText(port) : "";
  const std::vector<std::string> command = choice_.BuildCommand(portEntry);
  ShowHints();
  // Clears a close asked for before this run, so only a close during this run ends the dialog when
  // the run finishes.
  closeRequested_ = false;
  if (runner_.RunThroughRelay(command) != 0) {
    // Nothing runs that a timer could wait for.
    log_.Append("Cannot start programming.\r\n");
    ShowLog();
    // KillRelays also deletes the relay file a failed start may have written.
    runner_.KillRelays();
    SetIdle(true);
    return;
  }
  // The timer checks RunOver every 100 ms.
  SetTimer(kFwRunTimerId, 100);
}

// The reader marks the end after posting its last chunk, but the timer may
// see the mark before the UI thread took those posts: the run shows as over
// only once the log has the result line too.
bool FirmwareManagerDlg::RunOver() const {
  // logPosted_ is read after the state, so every chunk posted before the end mark is already
  // counted.
  return runner_.RunState() == firmware::kRunEnded && logApplied_ == logPosted_.load();
}

void FirmwareManagerDlg::OnTimer(int id) {
  // Other timers and unfinished runs are ignored.
  if (id != kFwRunTimerId || !RunOver()) return;
  AfterRun();
  // A close requested during the run is carried out now that the run is over.
  if (closeRequested_) EndDialog(ui::IDOK);
}

void FirmwareManagerDlg::AfterRun() {
  KillTimer(kFwRunTimerId);
  // The reader has marked its end, so it is joined before KillRelays ends any relay still running
  // and deletes the relay file.
  runner_.JoinReader();
  runner_.KillRelays();
  SetIdle(true);
}

void FirmwareManagerDlg::OnStop() { runner_.OnStop(); }

bool FirmwareManagerDlg::RequestCloseWhileRunning() {
  // The runner's stop flag is set in every case. During a run this returns true, so the caller
  // leaves the dialog open.
  runner_.RequestStop();
  if (!running_) return false;
  closeRequested_ = true;
  return true;
}

void FirmwareManagerDlg::OnClose() {
  if (!RequestCloseWhileRunning()) EndDialog(ui::IDCANCEL);
}

void FirmwareManagerDlg::OnExit() {
  if (running_ && Item(kFwStopId).IsEnabled()) {
    OnStop();
    // Sends the stop request, then pumps events for up to 10 seconds, so posted chunks and the run
    // timer keep being handled while RunOver is awaited.
    ui::PumpUntil([this] { return RunOver(); }, kExitWaitMs);
    // The timer may already have run AfterRun during the pump, which clears running_. The check
    // keeps AfterRun from running twice.
    if (RunOver() && running_) AfterRun();
  }
  // If the run did not end within the wait, OnOK only requests the close, and the timer ends the
  // dialog later.
  OnOK();
}

void FirmwareManagerDlg::OnOK() {
  if (!RequestCloseWhileRunning()) EndDialog(ui::IDOK);
}

void FirmwareManagerDlg::OnCancel() {
  if (!RequestCloseWhileRunning()) EndDialog(ui::IDCANCEL);
}

void FirmwareManagerDlg::OnDestroy() {
  KillTimer(kFwRunTimerId);
  // The reader ends before its sink goes: the sink runs on the reader's
  // thread and counts on this dialog.
  runner_.KillRelays();
  runner_.JoinReader();
  // Cleared only after the join, when no thread can call it any more.
  runner_.SetLogSink(nullptr);
}

void FirmwareManagerDlg::OnSize(int, int) {
  // OnSize can arrive before the controls exist, so Layout runs only once the log control is
  // there.
  if (HasControl(kFwLogId) && Item(kFwLogId).IsValid()) Layout();
}

// Repeats MakeTemplate's positions with the column right-aligned to the current client width. When
// unfiltered, the type row is skipped instead of moved.
void FirmwareManagerDlg::Layout() {
  const ui::Rect client = GetClientRect();
  const int width = client.Width(), height = client.Height();
  // The column's width was measured for the classic dialog font: here it
  // takes what this platform's font needs, so the hint lines fit on one
  // line each.
  const int column = DesignWidth(kColumnWidth);
  const int x = width - kMargin - column;
  Item(kFwLogId).Move({kMargin, kMargin, x - kMargin, height - kMargin});
  const int step = filtered_ ? 45 : 60;
  int y = 30;
  for (int i = 0; i < 5; ++i) {
    if (i == 1 && !filtered_) continue;
    Item(kColumnLabels[i]).Move({x, y - 16, x + column, y - 2});
    ui::Rect r = Item(kColumnLists[i]).GetRect();
    // Each combo keeps its current height instead of the template's 22.
    Item(kColumnLists[i]).Move({x, y, x + column, y + r.Height()});
    y += step;
  }
  Item(kFwHintFrameId).Move({x, 257, x + column, 327});
  Item(kFwPlatformHintId).Move({x + 6, 274, x + column - 6, 292});
  Item(kFwFileHintId).Move({x + 6, 298, x + column - 6, 316});
  const int bx = x + (column - 80) / 2;
  Item(kFwProgramId).Move({bx, 350, bx + 80, 372});
  Item(kFwStopId).Move({bx, 400, bx + 80, 422});
  Item(kFwExitId).Move({bx, 450, bx + 80, 472});
}

}  // namespace unitsetup
