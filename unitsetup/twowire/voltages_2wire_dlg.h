#pragma once
// "%s Voltage Monitor": the cable measurements of the connected two-wire
// host (output voltage and current with mean and peak, return voltage,
// errors, the trip current and the output state) and the output trip test.
// The poller measures on a worker in measurement mode; the dialog shows
// what it gathered at each refresh the worker waits for, and sets its
// requests (clear, test, stop).
//
// Template 441, opened by a two-wire host's "&Voltages".
#include <memory>
#include <string>

#include "monitor/engine/twowire/two_wire_poller.h"
#include "ui/dialog.h"
#include "ui/ui_calls.h"

namespace unitsetup {

enum Voltages2WireIds : int {
  kVoltages2WireDlgId = 441,
  kV2wVoltMin = 3543,
  kV2wVoltLatest = 3546,
  kV2wVoltMax = 3560,
  kV2wCurrentMin = 3564,
  kV2wCurrentLatest = 3582,
  kV2wCurrentMax = 3587,
  kV2wMean = 3622,
  kV2wPeak = 3627,
  kV2wReturnMin = 3569,
  kV2wReturnLatest = 3585,
  kV2wReturnMax = 3600,
  kV2wTrip = 3660,
  kV2wErrors = 3908,
  kV2wOverCurrent = 3909,
  kV2wVinLow = 3920,
  kV2wVinFailed = 3921,
  kV2wClear = 3603,
  kV2wTestOut = 3668,
  kV2wMeanLabel = 3621,
  kV2wPeakLabel = 3626,
  kV2wTripLabel = 3659,
};

struct Voltages2WireSetup {
  std::string version;     // the host's version text
  std::string familyName;  // "Two-wire", "Brevant"
};

class Voltages2WireDlg : public ui::Dialog {
public:
  Voltages2WireDlg(ui::Dialog* parent, Voltages2WireSetup setup);
  ~Voltages2WireDlg() override;
  static ui::DialogTemplate MakeTemplate();

  monitor::TwoWirePollerParams& Params() { return params_; }
  bool TripSupported() const { return tripSupported_; }
  int ResultBoxes() const { return resultBoxes_; }
  bool WorkerEnded() const { return workerEnded_; }
  // The worker thread has not returned yet (its end message may still be on its way).
  bool WorkerRunning() const { return worker_.Running(); }

protected:
  void OnDestroy() override;
  bool OnInitDialog() override;
  void OnOK() override { OnCancel(); }
  void OnCancel() override;
  void OnClose() override { OnCancel(); }

private:
  class Sink;
  void ShowValues();
  void ShowTestResult();
  void OnTestTrip();

  Voltages2WireSetup setup_;
  monitor::TwoWirePollerParams params_;
  std::unique_ptr<Sink> sink_;
  ui::WorkerThread worker_;
  bool stats_ = false;
  bool tripSupported_ = false;
  int lastShownState_ = -1;
  bool workerStarted_ = false, workerEnded_ = false;
  int resultBoxes_ = 0;
};

}  // namespace unitsetup
