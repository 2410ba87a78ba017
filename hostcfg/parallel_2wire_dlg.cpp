/*
 * Lays out and runs the interface mapping dialog, which has two views of the same area. The
 * controller view shows a point, its name, and its activated and free lists. The RTU view shows an
 * RTU number with two channel combos. The function-static InterfaceViewState picks between the
 * views and keeps the choice across instances. The constructor binds every control to a handler.
 * OnInitDialog fills the fixed lists and binds the first direction, then either reads from the
 * host and starts the presence timer or clears the mapping when offline. BindDirection builds a
 * fresh InterfaceMapView for the chosen direction. Handlers change the mapping through that view
 * or, in the RTU view, directly in the direction's MappingTable, then redraw with RefreshAll.
 * refreshing_ is held while combos and lists are refilled, so the notifications those fills raise
 * are ignored.
 */
#include "hostcfg/parallel_2wire_dlg.h"

#include <algorithm>
#include <cstdio>

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "platform/message_box.h"
#include "sysdef/state/control_mode.h"
#include "ui/interaction.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

namespace {
// OnInitDialog passes the id, a one-second period and the step to StartTimerFrom.
constexpr int kPresenceTimerId = 11;
constexpr int kPresenceTimerStep = 29;
constexpr int kPresencePeriodMs = 1000;
// kNotUsed is row 0 of each channel combo, so a row index equals its point number. kNoMux is row 0
// of each mux combo.
constexpr const char* kNotUsed = "<Not used>";
constexpr const char* kNoMux = "<N/A>";

// The number typed into an editable list, or -1.
int TypedNumber(const std::string& text, int low, int high) {
  // Only plain digits are accepted, at most six, so the value cannot overflow an int. Signs,
  // spaces and empty text give -1. For example, with a range of 1..64, "12" gives 12, while "70"
  // and "1a" give -1.
  if (text.empty() || text.size() > 6) return -1;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v < low || v > high ? -1 : v;
}
}  // namespace

// View 0 is the controller view and 1 is the RTU view. Being static, the choice survives closing
// and reopening the dialog.
int& InterfaceViewState() {
  static int view = 0;
  return view;
}

bool& Parallel2WireDlg::LastReadFailed() {
  static bool failed = false;
  return failed;
}

ui::DialogTemplate Parallel2WireDlg::MakeTemplate() {
  // The controller and RTU controls share the same rectangles, as do the two free lists.
  // RefreshTexts shows only one set at a time.
  ui::DialogTemplate t{kP2wDlgId, "Configure Interface", 8, 330, 262, {}};
  t.controls = {
      Ctl(kP2wHostGroup, ControlKind::GroupBox, "Host Action", 7, 3, 108, 26),
      Ctl(kP2wRead, ControlKind::PushButton, "&Read", 12, 12, 48, 14),
      Ctl(kP2wProgram, ControlKind::PushButton, "&Program", 63, 12, 48, 14),
      Ctl(kP2wLoad, ControlKind::PushButton, "&Load", 122, 12, 40, 14),
      Ctl(kP2wSave, ControlKind::PushButton, "&Save", 166, 12, 40, 14),
      Ctl(-1, ControlKind::Static, "Filename:", 212, 4, 60, 9),
      Ctl(kP2wFilename, ControlKind::Edit, "", 212, 13, 111, 13, ui::kReadOnly),
      Ctl(kP2wVariantLabel, ControlKind::Static, "for IVC Controller:", 122, 33, 70, 10, ui::kHidden),
      Ctl(kP2wRadio64, ControlKind::Radio, "IVC-64", 195, 33, 44, 10, ui::kHidden | ui::kGroup),
      Ctl(kP2wRadioPro, ControlKind::Radio, "IVC-PRO", 242, 33, 50, 10, ui::kHidden),
      Ctl(kP2wTabs, ControlKind::Tab, "", 7, 46, 316, 14),
      Ctl(kP2wFrame, ControlKind::GroupBox, "", 7, 46, 316, 188),
      // Controller viewpoint.
      Ctl(kP2wPointLabel, ControlKind::Static, "Output:", 13, 68, 70, 10),
      Ctl(kP2wPoint, ControlKind::Combo, "", 86, 66, 46, 13, ui::kEditable | ui::kVScroll),
      Ctl(kP2wMuxLabel, ControlKind::Static, "Mux Channel:", 145, 68, 50, 10, ui::kHidden),
      Ctl(kP2wMuxChannel, ControlKind::Combo, "", 198, 66, 36, 13, ui::kEditable | ui::kVScroll | ui::kHidden),
      Ctl(kP2wOneToOne, ControlKind::PushButton, "1:1", 270, 65, 40, 14),
      Ctl(kP2wNameLabel, ControlKind::Static, "Output Name:", 13, 86, 70, 10),
      Ctl(kP2wName, ControlKind::Edit, "", 86, 84, 224, 13),
      Ctl(kP2wListGroup, ControlKind::GroupBox, "Two-Wire Outputs:", 11, 102, 308, 128),
      Ctl(kP2wActivatedLabel, ControlKind::Static, "Outputs Activated:", 17, 113, 120, 10),
      Ctl(kP2wActivated, ControlKind::ListBox, "", 17, 125, 124, 100, ui::kVScroll),
      Ctl(kP2wMap, ControlKind::PushButton, "<", 152, 150, 26, 14),
      Ctl(kP2wUnmap, ControlKind::PushButton, ">", 152, 170, 26, 14),
      Ctl(kP2wFreeLabel, ControlKind::Static, "Free Outputs:", 189, 113, 120, 10),
      Ctl(kP2wFreeMulti, ControlKind::ListBox, "", 189, 125, 124, 100, ui::kVScroll | ui::kMultiSelect),
      Ctl(kP2wFreeSingle, ControlKind::ListBox, "", 189, 125, 124, 100, ui::kVScroll | ui::kHidden),
      // RTU viewpoint, in the same place.
      Ctl(kP2wRtuLabel, ControlKind::Static, "RTU Number:", 13, 68, 70, 10, ui::kHidden),
      Ctl(kP2wRtu, ControlKind::Combo, "", 86, 66, 46, 13, ui::kEditable | ui::kVScroll | ui::kHidden),
      Ctl(kP2wRtuGroup, ControlKind::GroupBox, "Two-Wire Outputs:", 11, 102, 308, 56, ui::kHidden),
      Ctl(kP2wChannel1Label, ControlKind::Static, "Out 1 =", 17, 118, 36, 10, ui::kHidden),
      Ctl(kP2wChannel1, ControlKind::Combo, "", 56, 116, 150, 13, ui::kVScroll | ui::kHidden),
      Ctl(kP2wChannel1Mux, ControlKind::Combo, "", 212, 116, 60, 13, ui::kVScroll | ui::kHidden),
      Ctl(kP2wChannel2Label, ControlKind::Static, "Out 2 =", 17, 138, 36, 10, ui::kHidden),
      Ctl(kP2wChannel2, ControlKind::Combo, "", 56, 136, 150, 13, ui::kVScroll | ui::kHidden),
      Ctl(kP2wChannel2Mux, ControlKind::Combo, "", 212, 136, 60, 13, ui::kVScroll | ui::kHidden),
      Ctl(kP2wClear, ControlKind::PushButton, "&Clear Settings", 7, 241, 64, 14),
      Ctl(kP2wOnlyPresent, ControlKind::CheckBox, "&Only show Available/Used Units", 76, 243, 130, 10),
      Ctl(kP2wChangeView, ControlKind::PushButton, "Change &View", 210, 241, 60, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "E&xit", 275, 241, 48, 14),
  };
  return t;
}

Parallel2WireDlg::Parallel2WireDlg(ui::Dialog* parent, InterfaceDescriptor& iface, MappingDirections& directions,
                                   FieldbusContext context)
    : Dialog(MakeTemplate(), parent, "Parallel2WireDlg"), iface_(iface), d_(directions), context_(std::move(context)) {
  On(ui::BN_CLICKED, kP2wRead, [this] { Read(); });
  On(ui::BN_CLICKED, kP2wProgram, [this] { Program(); });
  On(ui::BN_CLICKED, kP2wSave, [this] { Save(); });
  On(ui::BN_CLICKED, kP2wLoad, [this] { Load(); });
  On(ui::BN_CLICKED, kP2wClear, [this] { ClearSettings(); });
  OnNotify(ui::TCN_SELCHANGE, kP2wTabs, [this](ui::Notify& n) {
    // The tab index is added to the interface's first direction, and BindDirection clamps the sum
    // to 0..1.
    if (n.item >= 0) BindDirection(iface_.FirstDirection() + n.item);
  });
  On(ui::CBN_SELCHANGE, kP2wPoint, [this] {
    if (refreshing_ || !view_) return;
    // Row 0 holds point 1, so the point is the row plus one.
    view_->SelectPoint(Combo(kP2wPoint).GetCurSel() + 1);
    RefreshAll();
  });
  On(ui::CBN_EDITCHANGE, kP2wPoint, [this] {
    // The typed text is taken only when it is a whole number from 1 to the direction's point
    // count. Partial or out-of-range typing leaves the selection alone.
    const int p = TypedNumber(GetItemText(kP2wPoint), 1, d_[static_cast<std::size_t>(dir_)].count);
    if (refreshing_ || !view_ || p < 0) return;
    view_->SelectPoint(p);
    RefreshAll();
  });
  On(ui::CBN_SELCHANGE, kP2wMuxChannel, [this] {
    if (refreshing_ || !view_) return;
    view_->SelectMux(Combo(kP2wMuxChannel).GetCurSel() + 1);
    RefreshAll();
  });
  On(ui::CBN_SELCHANGE, kP2wRtu, [this] {
    if (refreshing_) return;
    const int row = Combo(kP2wRtu).GetCurSel();
    // Rows carry the RTU number as item data because RefreshRtu can skip absent RTUs, so a row
    // index need not equal its RTU.
    if (row >= 0) rtu_ = static_cast<int>(Combo(kP2wRtu).GetItemData(row));
    RefreshRtu();
  });
  On(ui::CBN_EDITCHANGE, kP2wRtu, [this] {
    const int r = TypedNumber(GetItemText(kP2wRtu), 0, kMappingRtus - 1);
    if (refreshing_ || r < 0) return;
    rtu_ = r;
    RefreshRtu();
  });
  for (int channel : {1, 2}) {
    On(ui::CBN_SELCHANGE, channel == 1 ? kP2wChannel1 : kP2wChannel2, [this, channel] { OnChannelChosen(channel); });
    On(ui::CBN_SELCHANGE, channel == 1 ? kP2wChannel1Mux : kP2wChannel2Mux, [this, channel] {
      const int m = Combo(channel == 1 ? kP2wChannel1Mux : kP2wChannel2Mux).GetCurSel();
      // Row 0 is kNoMux, so only a real mux channel replaces rtuMux_. Picking kNoMux keeps the
      // previous channel, and the point is stored again with it.
      if (m > 0) rtuMux_ = m;
      OnChannelChosen(channel);
    });
  }
  for (int list : {kP2wFreeMulti, kP2wFreeSingle}) {
    // Both free lists get the same handlers because only the one FreeListId names is filled and
    // shown.
    On(ui::LBN_SELCHANGE, list, [this] { RefreshButtons(); });
    On(ui::LBN_DBLCLK, list, [this] { Map(); });
  }
  On(ui::LBN_DBLCLK, kP2wActivated, [this] { Unmap(); });
  On(ui::BN_CLICKED, kP2wMap, [this] { Map(); });
  On(ui::BN_CLICKED, kP2wUnmap, [this] { Unmap(); });
  On(ui::BN_CLICKED, kP2wOneToOne, [this] { OneToOne(); });
  On(ui::EN_KILLFOCUS, kP2wName, [this] { OnNameLeft(); });
  On(ui::BN_CLICKED, kP2wOnlyPresent, [this] { SetOnlyPresent(Button(kP2wOnlyPresent).GetCheck()); });
  On(ui::BN_CLICKED, kP2wChangeView, [this] {
    InterfaceViewState() = InterfaceViewState() == 0 ? 1 : 0;
    RefreshTexts();
    RefreshAll();
  });
  On(ui::BN_CLICKED, kP2wRadio64, [this] {
    // If the switch to IVC-64 is declined, the radio is set back to the IVC-PRO choice.
    if (!SwitchVariant(0, true)) CheckRadio(kP2wRadio64, 1);
  });
  On(ui::BN_CLICKED, kP2wRadioPro, [this] { SwitchVariant(1, true); });
}

Parallel2WireDlg::~Parallel2WireDlg() = default;

bool Parallel2WireDlg::OnInitDialog() {
  // The flag is cleared so a cancel from an earlier dialog does not abort this dialog's host
  // exchanges.
  devicelink::CommsAbortFlag().store(0);
  devicelink::LogText("Dialog Parallel2WireDlg");
  mux_ = sysdef::ControlModes().controlMode.load() == sysdef::kControlIvcMux;
  // In mux control mode the mux variant is forced before SwitchVariant sets names and point counts
  // from it.
  if (mux_) sysdef::ControlModes().ivcVariant.store(sysdef::kIvcVariantMux);
  if (iface_.Ivc()) SwitchVariant(sysdef::ControlModes().ivcVariant.load(), false);
  if (mux_) {
    // Mux rows are kNoMux followed by 1..kMuxChannels, so a row index equals the mux number kept
    // in the thousands of a table value.
    for (int id : {kP2wChannel1Mux, kP2wChannel2Mux}) {
      Combo(id).AddString(kNoMux);
      for (int m = 1; m <= kMuxChannels; ++m) Combo(id).AddString("Mux " + std::to_string(m));
    }
    for (int m = 1; m <= kMuxChannels; ++m) Combo(kP2wMuxChannel).AddString(std::to_string(m));
    Combo(kP2wMuxChannel).SetCurSel(0);
  }
  for (int r = 0; r < kMappingRtus; ++r) {
    const int row = Combo(kP2wRtu).AddString(std::to_string(r));
    Combo(kP2wRtu).SetItemData(row, r);
  }
  // One tab per direction worked on.
  const int first = iface_.FirstDirection();
  // Only a two-direction interface gets tabs. Otherwise the strip is hidden, and RefreshTexts
  // gives the frame the direction's title instead.
  if (iface_.Directions() == 2) {
    Tab(kP2wTabs).InsertItem(0, "Outputs");
    Tab(kP2wTabs).InsertItem(1, "Inputs");
    Tab(kP2wTabs).SetCurSel(0);
  } else {
    Item(kP2wTabs).Show(false);
  }
  SetCaption(iface_.title);
  BindDirection(first);

  connected_ = devicelink::CommsIsConnected();
  if (connected_) {
    Read();
    // Read closes the dialog when it fails, and then no timer is started.
    if (!HasWindow()) return true;
    timerId_ = StartTimerFrom(kPresenceTimerId, kPresencePeriodMs, kPresenceTimerStep);
  } else {
    // Offline, the host controls are hidden, IVC interfaces show the variant radios, and the
    // mapping starts blank.
    for (int id : {kP2wHostGroup, kP2wRead, kP2wProgram, kP2wOnlyPresent}) Item(id).Show(false);
    if (iface_.Ivc()) {
      for (int id : {kP2wVariantLabel, kP2wRadio64, kP2wRadioPro}) Item(id).Show(true);
      CheckRadio(kP2wRadio64, sysdef::ControlModes().ivcVariant.load() == 0 ? 0 : 1);
    }
    ClearSettings();
  }
  return true;
}

void Parallel2WireDlg::BindDirection(int d) {
  // The old view's point carries over to the new one. A mux combo with no selection gives -1 + 1 =
  // 0, which max raises to channel 1.
  dir_ = std::clamp(d, 0, 1);
  const int point = view_ ? view_->Point() : 1;
  const int muxChannel = mux_ ? std::max(1, Combo(kP2wMuxChannel).GetCurSel() + 1) : 1;
  view_ = std::make_unique<InterfaceMapView>(d_, dir_, mux_);
  view_->SelectPoint(point);
  view_->SelectMux(muxChannel);
  view_->SetPresence(presence_.get());
  // The caption says "Input Name:" when exactly one of these is true: dir_ is non-zero, or
  // firstDirectionIsInput is set. For example, dir_ 1 with the flag false gives "Input Name:".
  SetItemText(kP2wNameLabel, ((dir_ != 0) != firstDirectionIsInput) ? "Input Name:" : "Output Name:");
  Item(kP2wFreeMulti).Show(dir_ == 0 && InterfaceViewState() == 0);
  Item(kP2wFreeSingle).Show(dir_ != 0 && InterfaceViewState() == 0);
  FillPointLists();
  RefreshTexts();
  RefreshAll();
}

void Parallel2WireDlg::FillPointLists() {
  const MappingDirection& dir = d_[static_cast<std::size_t>(dir_)];
  // Refilling the combos raises selection notifications, and the handlers ignore them while this
  // flag is set.
  refreshing_ = true;
  Combo(kP2wPoint).ResetContent();
  for (int p = 1; p <= dir.count; ++p) Combo(kP2wPoint).AddString(std::to_string(p));
  for (int id : {kP2wChannel1, kP2wChannel2}) {
    Combo(id).ResetContent();
    Combo(id).AddString(kNotUsed);
    for (int p = 1; p <= dir.count; ++p)
      Combo(id).AddString(dir.names && p <= static_cast<int>(dir.names->size()) ? (*dir.names)[p - 1]
                                                                                 : std::to_string(p));
  }
  refreshing_ = false;
}

void Parallel2WireDlg::RefreshTexts() {
  const MappingDirection& dir = d_[static_cast<std::size_t>(dir_)];
  const bool rtuView = InterfaceViewState() == 1;
  const bool out = dir_ == 0;
  SetCaption(iface_.title);
  SetItemText(kP2wFrame, iface_.Directions() == 1 ? dir.pluralTitle : "");
  Item(kP2wFrame).Show(iface_.Directions() == 1);
  SetItemText(kP2wPointLabel, dir.pointLabel);
  SetItemText(kP2wActivatedLabel, out ? "Outputs Activated:" : "Input Used:");
  SetItemText(kP2wFreeLabel, out ? "Free Outputs:" : "Free Inputs:");
  SetItemText(kP2wListGroup, out ? "Two-Wire Outputs:" : "Two-Wire Inputs:");
  SetItemText(kP2wRtuGroup, out ? "Two-Wire Outputs:" : "Two-Wire Inputs:");
  SetItemText(kP2wChannel1Label, out ? "Out 1 =" : "In 1 =");
  SetItemText(kP2wChannel2Label, out ? "Out 2 =" : "In 2 =");
  for (int id : {kP2wPointLabel, kP2wPoint, kP2wNameLabel, kP2wName, kP2wListGroup, kP2wActivatedLabel,
                 kP2wActivated, kP2wMap, kP2wUnmap, kP2wFreeLabel, kP2wOneToOne})
    Item(id).Show(!rtuView);
  Item(kP2wFreeMulti).Show(!rtuView && out);
  Item(kP2wFreeSingle).Show(!rtuView && !out);
  Item(kP2wMuxLabel).Show(!rtuView && mux_);
  Item(kP2wMuxChannel).Show(!rtuView && mux_);
  for (int id : {kP2wRtuLabel, kP2wRtu, kP2wRtuGroup, kP2wChannel1Label, kP2wChannel1, kP2wChannel2Label,
                 kP2wChannel2})
    Item(id).Show(rtuView);
  Item(kP2wChannel1Mux).Show(rtuView && mux_);
  Item(kP2wChannel2Mux).Show(rtuView && mux_);
  // The single input a point takes needs less room than the outputs' list.
  ui::Rect activated = Item(kP2wActivated).GetRect();
  const ui::Rect free = Item(kP2wFreeMulti).GetRect();
  const ui::Rect name = Item(kP2wName).GetRect();
  activated.bottom = out ? free.bottom : free.top + name.Height();
  Item(kP2wActivated).Move(activated);
}

void Parallel2WireDlg::ShowPointSelection() {
  refreshing_ = true;
  // Point p is row p - 1. The guard keeps this selection from calling SelectPoint again.
  Combo(kP2wPoint).SetCurSel(view_->Point() - 1);
  refreshing_ = false;
  const MappingDirection& dir = d_[static_cast<std::size_t>(dir_)];
  const int p = view_->Point();
  SetItemText(kP2wName, dir.names && p <= static_cast<int>(dir.names->size()) ? (*dir.names)[p - 1] : "");
}

void Parallel2WireDlg::RefreshAll() {
  if (!view_) return;
  ShowPointSelection();
  RefreshLists();
  RefreshRtu();
}

// selectFree and selectActivated are channel codes to select after the refill. A code not in the
// list selects nothing.
void Parallel2WireDlg::RefreshLists(int selectFree, int selectActivated) {
  refreshing_ = true;
  ui::ListBoxCtrl activated = ListBox(kP2wActivated);
  activated.ResetContent();
  for (const ChannelEntry& e : view_->Activated()) {
    const int row = activated.AddString(e.text);
    activated.SetItemData(row, e.code);
    if (e.code == selectActivated) activated.SetCurSel(row);
  }
  for (int id : {kP2wFreeMulti, kP2wFreeSingle}) {
    ui::ListBoxCtrl free = ListBox(id);
    free.ResetContent();
    // Both free lists are emptied, but only the visible one is filled, so the hidden one never
    // keeps stale rows.
    if (id != FreeListId()) continue;
    for (const ChannelEntry& e : view_->Free()) {
      const int row = free.AddString(e.text);
      free.SetItemData(row, e.code);
      if (e.code == selectFree) free.SetSel(row, true);
    }
  }
  refreshing_ = false;
  // The buttons are updated after the flag is cleared, from the refilled lists.
  RefreshButtons();
}

void Parallel2WireDlg::RefreshButtons() {
  if (!view_) return;
  Item(kP2wMap).Enable(view_->CanMap());
  // Whether 1:1 is enabled depends on how many free rows are selected.
  Item(kP2wOneToOne).Enable(view_->CanOneToOne(ListBox(FreeListId()).GetSelCount()));
}

void Parallel2WireDlg::RefreshRtu() {
  refreshing_ = true;
  // While only present RTUs show, an absent one stays listed where it is
  // selected or mapped, in parentheses.
  ui::ComboCtrl list = Combo(kP2wRtu);
  list.ResetContent();
  const MappingTable& table = *d_[static_cast<std::size_t>(dir_)].table;
  for (int r = 0; r < kMappingRtus; ++r) {
    const bool present = !presence_ || presence_->Present(r);
    // An absent RTU is skipped unless it is the selected one or has a point on either channel.
    if (!present && r != rtu_ && table.At(r, 1) == 0 && table.At(r, 2) == 0) continue;
    const int row = list.AddString(present ? std::to_string(r) : "( " + std::to_string(r) + " )");
    list.SetItemData(row, r);
    if (r == rtu_) list.SetCurSel(row);
  }
  for (int channel : {1, 2}) {
    const int value = table.At(rtu_, channel);
    // A table value is the mux number times 1000 plus the point. For example, 2017 selects point
    // row 17 and mux row 2. A value of 0 selects kNotUsed and kNoMux.
    Combo(channel == 1 ? kP2wChannel1 : kP2wChannel2).SetCurSel(value % 1000);
    if (mux_) Combo(channel == 1 ? kP2wChannel1Mux : kP2wChannel2Mux).SetCurSel(value / 1000);
  }
  refreshing_ = false;
}

void Parallel2WireDlg::OnChannelChosen(int channel) {
  if (refreshing_) return;
  MappingTable& table = *d_[static_cast<std::size_t>(dir_)].table;
  const int point = Combo(channel == 1 ? kP2wChannel1 : kP2wChannel2).GetCurSel();
  if (point < 0) return;
  // kNotUsed stores 0. Otherwise the point is stored, plus rtuMux_ × 1000 in mux mode. For
  // example, mux 3 and point 12 store 3012.
  table.At(rtu_, channel) = static_cast<uint16_t>(point == 0 ? 0 : (mux_ ? rtuMux_ * 1000 + point : point));
  RefreshRtu();
  // The controller-view lists are rebuilt as well, after the table change.
  RefreshLists();
}

void Parallel2WireDlg::ReadTypedPoint() {
  const int count = d_[static_cast<std::size_t>(dir_)].count;
  const std::string text = GetItemText(kP2wPoint);
  // Any number up to six digits is accepted, then clamped to 1..count. For example, "0" selects
  // point 1, and "999" with 64 points selects 64. Text that is not a number leaves the view's
  // point unchanged.
  const int p = TypedNumber(text, 0, 999999);
  if (p >= 0) view_->SelectPoint(std::clamp(p, 1, count));
}

std::vector<int> Parallel2WireDlg::SelectedFree() const {
  ui::ListBoxCtrl free = ListBox(FreeListId());
  std::vector<int> codes;
  for (int row : free.GetSelItems()) codes.push_back(static_cast<int>(free.GetItemData(row)));
  return codes;
}

void Parallel2WireDlg::Map() {
  if (!view_) return;
  ReadTypedPoint();
  // A negative result means nothing was mapped, and nothing is redrawn.
  const int last = view_->Map(SelectedFree());
  if (last < 0) return;
  ShowPointSelection();
  RefreshLists(-1, last);
  RefreshRtu();
}

void Parallel2WireDlg::OneToOne() {
  if (!view_) return;
  ReadTypedPoint();
  const std::vector<int> selected = SelectedFree();
  // The first selected free row is used. Without a selection, the first free entry is used, and
  // with no free entries nothing happens.
  int code = selected.empty() ? -1 : selected.front();
  if (code < 0) {
    const std::vector<ChannelEntry> free = view_->Free();
    if (free.empty()) return;
    code = free.front().code;
  }
  const int next = view_->OneToOne(code);
  ShowPointSelection();
  // The code OneToOne returns is selected in the refilled free list.
  RefreshLists(next, -1);
  RefreshRtu();
}

void Parallel2WireDlg::Unmap() {
  if (!view_) return;
  ReadTypedPoint();
  std::vector<int> selected;
  ui::ListBoxCtrl activated = ListBox(kP2wActivated);
  for (int row : activated.GetSelItems()) selected.push_back(static_cast<int>(activated.GetItemData(row)));
  // The code Unmap returns is selected in the refilled free list.
  const int freed = view_->Unmap(selected);
  ShowPointSelection();
  RefreshLists(freed, -1);
  RefreshRtu();
}

void Parallel2WireDlg::OnNameLeft() {
  MappingDirection& dir = d_[static_cast<std::size_t>(dir_)];
  // Without a view, p is 0, so the range check below returns and nothing is stored.
  const int p = view_ ? view_->Point() : 0;
  if (!dir.names || p < 1 || p > static_cast<int>(dir.names->size())) return;
  std::string text = GetItemText(kP2wName);
  // The name is cut to kPointNameMax characters. If it then matches the stored name, nothing is
  // refilled.
  if (text.size() > static_cast<std::size_t>(kPointNameMax)) text.resize(kPointNameMax);
  if (text == (*dir.names)[p - 1]) return;
  (*dir.names)[p - 1] = text;
  // Names appear in the channel combos, so those are refilled after a change.
  FillPointLists();
  RefreshAll();
}

void Parallel2WireDlg::Warn(const std::string& text) {
  // Every warning in the dialog goes through this one OK box with a warning icon.
  ui::MessageBox(text, "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
}

}  // namespace hostcfg
