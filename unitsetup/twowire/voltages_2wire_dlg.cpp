// The two-wire voltage monitor Voltages2WireDlg (voltages_2wire_dlg.h):
// monitor/engine/'s poller in measurement mode on a ui::WorkerThread.
#include "unitsetup/twowire/voltages_2wire_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/twowire/two_wire_voltage_texts.h"
#include "ui/interaction.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

namespace {

// Refresh is sent, so the worker blocks until the dialog has shown the values. The end notice is
// posted, so the worker's thread can finish without waiting for the dialog.
constexpr unsigned kMsgRefresh = 0x0400 + 2;      // the worker waits for it
constexpr unsigned kMsgWorkerEnded = 0x0400 + 3;  // posted
constexpr const char* kTestTrip = "Test Trip";

}  // namespace

// Runs on the worker's thread and turns the poller's callbacks into messages to the dialog's
// window.
class Voltages2WireDlg::Sink final : public monitor::MonitorSink {
public:
  explicit Sink(Voltages2WireDlg& dlg) : dlg_(dlg) {}
  void RefreshViews() override { dlg_.SendMessage(kMsgRefresh); }
  void WorkerEnded() override { dlg_.PostMessage(kMsgWorkerEnded); }

private:
  Voltages2WireDlg& dlg_;
};

// The controls marked hidden are shown by OnInitDialog only when the host's version supports them.
ui::DialogTemplate Voltages2WireDlg::MakeTemplate() {
  ui::DialogTemplate t{kVoltages2WireDlgId, "Two-Wire Voltage Monitor", 8, 236, 178, {}};
  auto row = [&t](int y, int minId, int latestId, int maxId) {
    t.controls.push_back(Ctl(-1, ControlKind::Static, "Min:", 14, y, 18, 9));
    t.controls.push_back(Ctl(minId, ControlKind::Static, "", 33, y, 38, 9));
    t.controls.push_back(Ctl(-1, ControlKind::Static, "Latest:", 78, y, 26, 9));
    t.controls.push_back(Ctl(latestId, ControlKind::Static, "", 105, y, 38, 9));
    t.controls.push_back(Ctl(-1, ControlKind::Static, "Max:", 150, y, 18, 9));
    t.controls.push_back(Ctl(maxId, ControlKind::Static, "", 169, y, 50, 9));
  };
  t.controls.push_back(Ctl(-1, ControlKind::GroupBox, "Output Voltage (V)", 7, 7, 222, 28));
  row(20, kV2wVoltMin, kV2wVoltLatest, kV2wVoltMax);
  t.controls.push_back(Ctl(-1, ControlKind::GroupBox, "Output Current (mA)", 7, 39, 222, 42));
  row(52, kV2wCurrentMin, kV2wCurrentLatest, kV2wCurrentMax);
  t.controls.push_back(Ctl(kV2wMeanLabel, ControlKind::Static, "Mean:", 14, 65, 20, 9, ui::kHidden));
  t.controls.push_back(Ctl(kV2wMean, ControlKind::Static, "", 35, 65, 44, 9));
  t.controls.push_back(Ctl(kV2wPeakLabel, ControlKind::Static, "Peak:", 84, 65, 20, 9, ui::kHidden));
  t.controls.push_back(Ctl(kV2wPeak, ControlKind::Static, "", 105, 65, 38, 9));
  t.controls.push_back(Ctl(kV2wTripLabel, ControlKind::Static, "Trip:", 150, 65, 18, 9, ui::kHidden));
  t.controls.push_back(Ctl(kV2wTrip, ControlKind::Static, "", 169, 65, 50, 9, ui::kHidden));
  t.controls.push_back(Ctl(-1, ControlKind::GroupBox, "Return Voltage (V)", 7, 85, 222, 28));
  row(98, kV2wReturnMin, kV2wReturnLatest, kV2wReturnMax);
  t.controls.push_back(Ctl(kV2wErrors, ControlKind::GroupBox, "Errors ", 7, 117, 222, 28, ui::kHidden));
  t.controls.push_back(Ctl(kV2wOverCurrent, ControlKind::Static, "Over Current", 14, 130, 60, 9, ui::kHidden));
  t.controls.push_back(Ctl(kV2wVinLow, ControlKind::Static, "VIn Low", 84, 130, 50, 9, ui::kHidden));
  t.controls.push_back(Ctl(kV2wVinFailed, ControlKind::Static, "VIn Failed", 150, 130, 60, 9, ui::kHidden));
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "&OK", 7, 155, 50, 14));
  t.controls.push_back(Ctl(kV2wClear, ControlKind::PushButton, "&Clear", 62, 155, 50, 14));
  t.controls.push_back(Ctl(kV2wTestOut, ControlKind::PushButton, "&Test Out", 179, 155, 50, 14, ui::kHidden));
  return t;
}

Voltages2WireDlg::Voltages2WireDlg(ui::Dialog* parent, Voltages2WireSetup setup)
    : Dialog(MakeTemplate(), parent, "Voltages2WireDlg"), setup_(std::move(setup)), sink_(std::make_unique<Sink>(*this)) {
  // Clear only raises a request; the poller acts on it on its own thread.
  On(ui::BN_CLICKED, kV2wClear, [this] { params_.clearRequest = 1; });
  On(ui::BN_CLICKED, kV2wTestOut, [this] { OnTestTrip(); });
  OnMessage(kMsgRefresh, [this](ui::WParam, ui::LParam) {
    // Once a stop has been requested, refreshes are answered without touching the controls.
    if (params_.stop.load() == 0) {
      ShowValues();
      ShowTestResult();
    }
    return ui::LResult{0};
  });
  // The worker's end is what actually closes the dialog after OnCancel has asked it to stop.
  OnMessage(kMsgWorkerEnded, [this](ui::WParam, ui::LParam) {
    workerEnded_ = true;
    EndDialog(ui::IDCANCEL);
    return ui::LResult{0};
  });
}

Voltages2WireDlg::~Voltages2WireDlg() {
  // Stops the poller and waits for the worker's thread, so it never outlives params_ or the sink.
  params_.stop = 1;
  worker_.Join();
}

// A close from outside does not wait for the worker's end: it ends before
// any control goes.
void Voltages2WireDlg::OnDestroy() {
  params_.stop = 1;
  worker_.Join();
}

bool Voltages2WireDlg::OnInitDialog() {
  // Clears the shared abort flag before this dialog's own exchanges begin.
  devicelink::CommsAbortFlag() = 0;
  SetCaption(setup_.familyName + " Voltage Monitor");
  // With no connection, the port is released under the port lock and the dialog closes before any
  // worker is started.
  if (devicelink::CommsCheckConnected() != 0) {
    {
      std::lock_guard<devicelink::PortLock> lock(devicelink::CommsPortLock());
      devicelink::CommsRelease(true);
    }
    EndDialog(ui::IDCANCEL);
    return true;
  }
  stats_ = devicelink::VersionAtLeast(setup_.version, "v1.33");
  if (!stats_) {
    // No errors group: the buttons take its place and the window is shorter.
    const int shift = Item(ui::IDOK).GetRect().top - Item(kV2wErrors).GetRect().top;
    for (int id : {static_cast<int>(ui::IDOK), static_cast<int>(kV2wClear), static_cast<int>(kV2wTestOut)}) {
      ui::Rect r = Item(id).GetRect();
      r.Offset(0, -shift);
      Item(id).Move(r);
    }
    const ui::Rect client = GetClientRect();
    Resize(client.Width(), client.Height() - shift);
  } else {
    for (int id : {kV2wMeanLabel, kV2wPeakLabel, kV2wErrors}) Item(id).Show(true);
  }
  tripSupported_ = monitor::TwoWireTripSupported(setup_.version);
  if (tripSupported_)
    for (int id : {kV2wTripLabel, kV2wTrip, kV2wTestOut}) Item(id).Show(true);

  // Resets the shared values before the worker starts. phaseResults[3].average at −1 means no test
  // result is waiting, and lastShownState_ at −1 makes the first refresh set the caption.
  params_.tripCurrent = 0;
  params_.testRunning = 0;
  params_.vOut.latest = params_.vinSns.latest = params_.vSnsAvg.latest = params_.vSnsFiltered.latest = 0;
  params_.outputState = 0;
  params_.phaseResults[3].average = -1;
  lastShownState_ = -1;
  params_.sink = sink_.get();
  params_.controlTest = 0;
  params_.measurementMode = 1;
  params_.version = setup_.version;
  // Records whether the worker started; OnCancel relies on this to decide who ends the dialog.
  workerStarted_ = worker_.Start([this] { monitor::TwoWirePoller(params_); });
  return true;
}

void Voltages2WireDlg::OnCancel() {
  params_.stop = 1;
  // With a worker running, the dialog stays open until the worker posts its end message. OK and
  // the window's close both come here too.
  if (!workerStarted_) EndDialog(ui::IDCANCEL);
}

void Voltages2WireDlg::ShowValues() {
  const monitor::VoltageTexts t = monitor::MakeVoltageTexts(params_, stats_, tripSupported_);
  SetItemText(kV2wVoltMin, t.voltMin);
  SetItemText(kV2wVoltLatest, t.voltLatest);
  SetItemText(kV2wVoltMax, t.voltMax);
  SetItemText(kV2wCurrentMin, t.currentMin);
  SetItemText(kV2wCurrentLatest, t.currentLatest);
  SetItemText(kV2wCurrentMax, t.currentMax);
  if (stats_) {
    SetItemText(kV2wMean, t.mean);
    SetItemText(kV2wPeak, t.peak);
  }
  if (tripSupported_) {
    SetItemText(kV2wTrip, t.trip);
    const int shown = monitor::ShownOutputState(params_);
    // The caption is rewritten only when the shown output state changes. A trip ends any running
    // test and resets the button's text.
    if (shown != lastShownState_) {
      lastShownState_ = shown;
      if (shown == monitor::kShownTripped) {
        params_.testRunning = 0;
        SetItemText(kV2wTestOut, kTestTrip);
      }
      SetCaption(monitor::VoltageCaption(setup_.familyName, shown, params_.testRunning.load() != 0));
    }
  }
  SetItemText(kV2wReturnMin, t.returnMin);
  SetItemText(kV2wReturnLatest, t.returnLatest);
  SetItemText(kV2wReturnMax, t.returnMax);
  Item(kV2wOverCurrent).Show(t.overCurrent);
  Item(kV2wVinLow).Show(t.vinLow);
  Item(kV2wVinFailed).Show(t.vinFailed);
}

void Voltages2WireDlg::ShowTestResult() {
  // A waiting result has a non-negative average. The box opens inside the sent refresh, so the
  // worker waits until it is closed; resetting the average to −1 then keeps the same result from
  // being shown twice.
  if (params_.phaseResults[3].average.load() < 0) return;
  ++resultBoxes_;
  ui::MessageBox(monitor::OutputTestResultText(params_), "Corvane", platform::kMbOk | platform::kMbIconInformation, this);
  SetItemText(kV2wTestOut, kTestTrip);
  params_.testRunning = 0;
  params_.phaseResults[3].average = -1;
}

void Voltages2WireDlg::OnTestTrip() {
  // Starting a test discards any earlier result; each click flips testRunning and the button's
  // text together.
  if (params_.testRunning.load() == 0) {
    params_.phaseResults[3].average = -1;
    SetItemText(kV2wTestOut, "Stop Test");
  } else {
    SetItemText(kV2wTestOut, kTestTrip);
  }
  params_.testRunning = params_.testRunning.load() == 0 ? 1 : 0;
}

}  // namespace unitsetup
