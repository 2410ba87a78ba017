// The monitor of an RTUx8 connected to the PC (monitor_2wrtu_x8_dlg.h).
#include "monitor/rtu/monitor_2wrtu_x8_dlg.h"

#include <algorithm>

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/dialect.h"
#include "devicelink/unit/rtu_id_line.h"
#include "ui/interaction.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

namespace {

// Handed through the base constructor to StartTimerFrom with the one-second poll period; the plain
// RTU monitor passes 29.
constexpr int kTimerStep = 67;

// Dialog units of the arrangement: a point's cell and the margins.
constexpr int kCellWidth = 150;
// Arrange places a cell at x = 7 + 8 + column * 150 and y = 26 + 8 + 2 + row * 16, so column 1,
// row 2 starts at (165, 68).
constexpr int kCellHeight = 16;
constexpr int kGroupLeft = 7;
constexpr int kGroupTop = 26;
constexpr int kInset = 8;

}  // namespace

// Outputs 1 and 2 reuse the plain monitor's button ids; from 3 on the id is 4894 + n, so output 3
// gets 4897 and output 16 gets 4910.
int RtuX8OnButton(int output) {
  if (output == 1) return 3720;
  if (output == 2) return 3747;
  return 4894 + output;
}

// Same scheme as the On buttons with base 4918: output 3 gets 4921 and output 16 gets 4934, clear
// of the On range 4897..4910.
int RtuX8OffButton(int output) {
  if (output == 1) return 3728;
  if (output == 2) return 3764;
  return 4918 + output;
}

ui::DialogTemplate Monitor2WRTUX8Dlg::MakeTemplate() {
  ui::DialogTemplate t{kMonitor2WRtuX8DlgId, "Monitor Two-Wire RTUx8", 8, 330, 260, {}};
  for (int cap = 1; cap <= 4; ++cap) {
    // The four capacitor readouts sit 78 units apart: cap 1 at x = 7, cap 4 at x = 241, each with
    // its value 30 and its unit 58 units to the right.
    const int x = 7 + (cap - 1) * 78;
    t.controls.push_back(Ctl(kX8CapLabel + cap, ControlKind::Static, "Cap " + std::to_string(cap) + ":", x, 9, 28, 10));
    t.controls.push_back(Ctl(kX8CapValue + cap, ControlKind::Static, "", x + 30, 9, 26, 10));
    t.controls.push_back(Ctl(kX8CapUnit + cap, ControlKind::Static, "V", x + 58, 9, 10, 10));
  }
  // Arrange replaces this box's size with one fitted to the chosen arrangement.
  t.controls.push_back(Ctl(kX8Group, ControlKind::GroupBox, "", kGroupLeft, kGroupTop, 316, 200));
  // The cells are placed by the layout; their template places are only a start.
  for (int n = 1; n <= kRtuX8Points; ++n) {
    t.controls.push_back(Ctl(kX8InputLabel + n, ControlKind::Static, "", 15, 36, 66, 10));
    t.controls.push_back(Ctl(kX8InputValue + n, ControlKind::Static, "", 83, 36, 30, 10));
    t.controls.push_back(Ctl(kX8OutputLabel + n, ControlKind::Static, "", 15, 36, 56, 10));
    t.controls.push_back(Ctl(kX8OutputValue + n, ControlKind::Static, "", 73, 36, 20, 10));
    t.controls.push_back(Ctl(RtuX8OnButton(n), ControlKind::PushButton, "On", 95, 34, 24, 13));
    t.controls.push_back(Ctl(RtuX8OffButton(n), ControlKind::PushButton, "Off", 121, 34, 24, 13));
  }
  // Never shown: Arrange measures its pixel size to convert dialog units, since the cells are
  // moved in pixels.
  t.controls.push_back(Ctl(kX8ArrangementUnit, ControlKind::Static, "", 0, 0, 64, 64));
  t.controls.push_back(Ctl(kX8Layout, ControlKind::PushButton, "Layout 0", 7, 232, 50, 14));
  t.controls.push_back(Ctl(kX8ShowIds, ControlKind::CheckBox, "Show IDs", 65, 234, 60, 10));
  // Hidden by OnInitDialog, so it takes no part in the arrangement.
  t.controls.push_back(Ctl(kX8Units, ControlKind::PushButton, "Units", 130, 232, 40, 14));
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "Close", 273, 232, 50, 14));
  return t;
}

Monitor2WRTUX8Dlg::Monitor2WRTUX8Dlg(ui::Dialog* parent, RtuMonitorOpening opening)
    : RtuMonitorDlgBase(MakeTemplate(), parent, "Monitor2WRTUX8Dlg", std::move(opening), RtuKind::X8, kTimerStep) {
  On(ui::BN_CLICKED, kX8Layout, [this] { OnLayout(); });
  // Arrange rewrites every point's label, so toggling the box relabels the points at once.
  On(ui::BN_CLICKED, kX8ShowIds, [this] {
    showIds_ = Button(kX8ShowIds).GetCheck();
    Arrange();
  });
  for (int n = 1; n <= kRtuX8Points; ++n) {
    // n is captured by value so each pair of buttons queues its own output.
    On(ui::BN_CLICKED, RtuX8OnButton(n), [this, n] { QueueOutputCommand(n, true); });
    On(ui::BN_CLICKED, RtuX8OffButton(n), [this, n] { QueueOutputCommand(n, false); });
  }
}

bool Monitor2WRTUX8Dlg::OnInitDialog() {
  devicelink::LogText("Dialog Monitor2WRTUX8Dlg");
  devicelink::CommsAbortFlag().store(0);
  SetCaption(std::string("Monitor ") +
             devicelink::UnitRoleName(devicelink::UnitRole::RtuX8, opening_.appearance));
  const devicelink::ConnectedRtuState& rtu = devicelink::ConnectedRtu();
  // Only the low 8 bits are kept; ShowInputs reads one bit per pair of points, bit 0 for points 1
  // and 2 up to bit 7 for points 15 and 16.
  inUseMask_ = rtu.layout.inUseMask & 0xFF;
  firstRtuId_ = rtu.rtuId;
  Item(kX8Units).Show(false);
  Item(kX8ArrangementUnit).Show(false);
  // Arrange runs first so the cells are placed and labelled; ShowInputs then shows 0 for inputs in
  // use, as no poll has filled the counts yet.
  Arrange();
  ShowInputs();
  StartMonitoring();
  return true;
}

void Monitor2WRTUX8Dlg::OnLayout() {
  layout_ = NextRtuX8Layout(layout_);
  Arrange();
}

void Monitor2WRTUX8Dlg::Arrange() {
  SetItemText(kX8Layout, "Layout " + std::to_string(layout_));
  // The arrangement gives each input and output a row, a column and whether it is shown, plus the
  // row and column counts used to size the box.
  const RtuX8Arrangement a = ArrangeRtuX8(layout_, inUseMask_);
  // The hidden box is 64 dialog units square: its size in pixels scales
  // every place below.
  const ui::Rect unit = Item(kX8ArrangementUnit).GetRect();
  // With the hidden box 96 pixels wide, px(150) = 150 * 96 / 64 = 225 pixels.
  const auto px = [&](int du) { return du * std::max(unit.Width(), 1) / 64; };
  const auto py = [&](int du) { return du * std::max(unit.Height(), 1) / 64; };
  // Hidden controls are not moved; the right and bottom edges are converted from x + w and y + h,
  // not as px(x) + px(w), so neighbouring edges land on the same pixel.
  const auto place = [&](int id, int x, int y, int w, int h, bool shown) {
    ui::Control item = Item(id);
    item.Show(shown);
    if (shown) item.Move(ui::Rect{px(x), py(y), px(x + w), py(y + h)});
  };
  for (int n = 1; n <= kRtuX8Points; ++n) {
    const RtuX8Cell& in = a.inputs[static_cast<std::size_t>(n - 1)];
    const int inX = kGroupLeft + kInset + in.column * kCellWidth;
    const int inY = kGroupTop + kInset + 2 + in.row * kCellHeight;
    SetItemText(kX8InputLabel + n, RtuX8Label(true, n, showIds_, firstRtuId_));
    // Labels and values sit 2 units below the cell top so their 10-unit text lines up with the
    // 13-unit buttons placed at the top.
    place(kX8InputLabel + n, inX, inY + 2, 70, 10, in.shown);
    place(kX8InputValue + n, inX + 72, inY + 2, 30, 10, in.shown);
    const RtuX8Cell& out = a.outputs[static_cast<std::size_t>(n - 1)];
    const int outX = kGroupLeft + kInset + out.column * kCellWidth;
    const int outY = kGroupTop + kInset + 2 + out.row * kCellHeight;
    SetItemText(kX8OutputLabel + n, RtuX8Label(false, n, showIds_, firstRtuId_));
    place(kX8OutputLabel + n, outX, outY + 2, 60, 10, out.shown);
    place(kX8OutputValue + n, outX + 62, outY + 2, 22, 10, out.shown);
    place(RtuX8OnButton(n), outX + 86, outY, 26, 13, out.shown);
    place(RtuX8OffButton(n), outX + 114, outY, 26, 13, out.shown);
  }
  // At least two columns wide: with two, 2 * 150 + 16 - 6 = 310 units; the height with 8 rows is 8
  // * 16 + 16 + 4 = 148.
  const int groupWidth = std::max(a.columns, 2) * kCellWidth + 2 * kInset - 6;
  const int groupHeight = std::max(a.rows, 1) * kCellHeight + 2 * kInset + 4;
  place(kX8Group, kGroupLeft, kGroupTop, groupWidth, groupHeight, true);
  // The button row follows the box by 6 units; with the 310 by 148 box it sits at y = 180 and the
  // window becomes px(324) by py(201).
  const int buttonsY = kGroupTop + groupHeight + 6;
  place(kX8Layout, 7, buttonsY, 50, 14, true);
  place(kX8ShowIds, 65, buttonsY + 2, 60, 10, true);
  const int right = kGroupLeft + groupWidth;
  place(ui::IDOK, right - 50, buttonsY, 50, 14, true);
  Resize(px(right + 7), py(buttonsY + 14 + 7));
}

void Monitor2WRTUX8Dlg::Show(const RtuPollResult& result) {
  // Outputs and inputs are optional in a result; a part that is absent leaves its readouts as the
  // last poll showed them.
  if (result.outputs) {
    outputWords_ = result.outputs;
    ShowOutputs();
  }
  if (result.inputs) {
    inputCounts_ = *result.inputs;
    ShowInputs();
  }
  // A command sent with nothing asked since leaves no change waiting.
  if (!result.commandSent.empty() && poller_.Pending().empty()) requests_.Sent();
}

void Monitor2WRTUX8Dlg::ShowOutputs() {
  // Nothing is shown until the first poll that read the outputs.
  if (!outputWords_) return;
  // Passed to the output text, which takes fault reporting into account only for firmware v3.11 or
  // later.
  const bool faults = RtuFirmwareAtLeast(opening_.unitVersion, "v3.11");
  for (int n = 1; n <= kRtuX8Points; ++n)
    SetItemText(kX8OutputValue + n, RtuX8OutputText(*outputWords_, n, faults));
  for (int cap = 1; cap <= 4; ++cap)
    SetItemText(kX8CapValue + cap, RtuX8CapacitorText(outputWords_->capacitorTenths[static_cast<std::size_t>(cap - 1)]));
}

void Monitor2WRTUX8Dlg::ShowInputs() {
  for (int n = 1; n <= kRtuX8Points; ++n) {
    // A mask of 0x05 shows counts for points 1, 2, 5 and 6; the rest get a single space, blanking
    // any earlier text.
    const bool inUse = (inUseMask_ >> ((n - 1) / 2)) & 1;
    SetItemText(kX8InputValue + n,
                inUse ? std::to_string(static_cast<unsigned>(inputCounts_[static_cast<std::size_t>(n - 1)])) : " ");
  }
}

void Monitor2WRTUX8Dlg::QueueOutputCommand(int output, bool on) {
  // The request record builds the command the poller holds as pending; Show marks it sent once a
  // poll sends it with nothing newer waiting.
  poller_.SetPending(requests_.Request(output, on));
  Item(ui::IDOK).SetFocus();
}

// Returns DoModal's result: IDOK from Close, IDCANCEL when the link is lost or the window is
// closed.
int OpenRtuX8Monitor(ui::Dialog* parent, RtuMonitorOpening opening) {
  Monitor2WRTUX8Dlg dlg(parent, std::move(opening));
  return dlg.DoModal();
}

}  // namespace monitor
