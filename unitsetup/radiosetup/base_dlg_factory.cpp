// The radio setup dialog as the factory test panel: radio up, transmit and
// receive tests, and what the radio says between them read on a timer.
#include "devicelink/link/link_session.h"
#include "unitsetup/radiosetup/base_dlg.h"
#include "unitsetup/radio/radio_factory.h"

namespace unitsetup {

void CBaseDlg::ShowFactoryPanel() {
  Item(ui::IDOK).Show(false);
  SetItemText(ui::IDCANCEL, "&Close");
  ResetTestCaptions();
  timerId_ = StartTimerFrom(kFactoryTimerId, 250, 83);
}

void CBaseDlg::ResetTestCaptions() {
  SetItemText(kBaseRadioUpId, "Radio Up");
  SetItemText(kBaseRadioTxId, "Radio TX");
  SetItemText(kBaseRadioRxId, "Radio RX 2880");
}

void CBaseDlg::OnRadioUp(bool tx) {
  devicelink::LinkSession link;
  if (testRunning_) {
    (void)link.Send("radio down");
    testRunning_ = false;
    return;
  }
  // The test starts by taking the radio down, which ends any other test.
  ResetTestCaptions();
  rxRunning_ = false;
  if (!radio::StartRadioTest(link, editFrequency_, SelectedPower(), tx ? "radio tx" : "radio up", "Up")) return;
  testRunning_ = true;
  SetItemText(tx ? kBaseRadioTxId : kBaseRadioUpId, tx ? "RADIO TX" : "RADIO UP");
}

void CBaseDlg::OnRadioRx() {
  devicelink::LinkSession link;
  ResetTestCaptions();
  testRunning_ = rxRunning_ = false;
  if (!radio::StartRadioTest(link, editFrequency_, SelectedPower(), "radio rx 2880", "RX UART Mode")) return;
  SetItemText(kBaseRadioRxId, "RADIO RX 2880");
  rx_.Reset();
  rxRunning_ = true;
}

void CBaseDlg::OnTimer(int id) {
  if (id != timerId_ || closing_) return;
  std::string line;
  {
    devicelink::LinkSession link;
    line = radio::ReadFactoryLine(link);
  }
  if (line.empty()) return;
  if (watch_.Take(line)) {
    testRunning_ = rxRunning_ = false;
    ResetTestCaptions();
  }
  if (!rxRunning_) return;
  const radio::RxStats::Changed c = rx_.AddLine(line);
  if (c.average) SetItemText(kBaseRxAverageId, rx_.AverageText());
  if (c.peak) SetItemText(kBaseRxPeakId, rx_.PeakText());
}

}  // namespace unitsetup
