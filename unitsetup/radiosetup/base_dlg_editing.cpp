// The radio setup dialog's editing rules: frequency and channel, voltages,
// times and rates, each control kept within its limits.
#include <algorithm>

#include "unitsetup/radiosetup/base_dlg.h"
#include "unitsetup/radio/radio_band.h"

namespace unitsetup {

// GetCheckedRadio counts from the 12.5 kHz button, so 1 means the 25 kHz button and a wide plan;
// the range is the one read from the radio, not anything typed.
radio::ChannelPlan CBaseDlg::Plan() const {
  radio::ChannelPlan p;
  p.rangeMin = read_.rangeMin;
  p.rangeMax = read_.rangeMax;
  p.wide = GetCheckedRadio(kBaseNarrowId) == 1;
  p.offset = offset_;
  return p;
}

// The spin's position is the channel holding editFrequency_, so this keeps spin and text in step
// after a spacing, offset or frequency change.
void CBaseDlg::UpdateFrequencySpin() {
  const radio::ChannelPlan p = Plan();
  Spin(kBaseChannelSpinId).SetRange(p.FirstChannel(), p.LastChannel());
  Spin(kBaseChannelSpinId).SetPos(p.ChannelOf(editFrequency_));
}

// filling_ stops OnFrequencyChange from disabling OK and re-parsing the text written here.
void CBaseDlg::ShowFrequency() {
  filling_ = true;
  SetItemText(kBaseFrequencyId, radio::FrequencyText(editFrequency_));
  filling_ = false;
}

// The spin is rebuilt only when SetChannel had to clamp; enabling OK ends the pause
// OnFrequencyChange began.
void CBaseDlg::ApplyChannel(int channel) {
  const radio::ChannelResult r = radio::SetChannel(Plan(), channel);
  editFrequency_ = r.frequency;
  if (r.clamped) UpdateFrequencySpin();
  ShowFrequency();
  Item(ui::IDOK).Enable(true);
}

// OK stays off until the field is left; unparseable text keeps the old frequency, and one outside
// the read range waits for OnFrequencyLeave to snap it.
void CBaseDlg::OnFrequencyChange() {
  if (filling_) return;
  Item(ui::IDOK).Enable(false);
  const auto typed = radio::ParseRadioFrequency(GetItemText(kBaseFrequencyId));
  if (!typed) return;
  editFrequency_ = *typed;
  if (editFrequency_ >= read_.rangeMin && editFrequency_ <= read_.rangeMax) UpdateFrequencySpin();
}

// Channels are whole steps above kChannelBase, truncated: with a spacing of 12500, kChannelBase +
// 30000 gives channel 2, and anything below the base gives 0.
void CBaseDlg::OnFrequencyLeave() {
  if (filling_) return;
  const radio::ChannelPlan p = Plan();
  ApplyChannel(editFrequency_ < radio::kChannelBase
                   ? 0
                   : static_cast<int>((editFrequency_ - radio::kChannelBase) / p.Spacing()));
}

void CBaseDlg::OnChannelSpin() { ApplyChannel(Spin(kBaseChannelSpinId).GetPos()); }

void CBaseDlg::OnSpacing() {
  if (read_.rangeMax != 0) UpdateFrequencySpin();
}

// Shifts by 6250 each way, so 434750000 becomes 434756250 and back; the spin is left as it was.
void CBaseDlg::OnOffset() {
  offset_ = !offset_;
  editFrequency_ = offset_ ? editFrequency_ + 6250 : editFrequency_ - 6250;
  ShowFrequency();
}

// The spins, not the edits, hold the last accepted values the clamp compares against.
radio::ThresholdValues CBaseDlg::SpinThresholds() const {
  return {Spin(kBaseGoodSpinId).GetPos(), Spin(kBaseWarnSpinId).GetPos(), Spin(kBaseLowSpinId).GetPos(),
          Spin(kBaseFailSpinId).GetPos()};
}

void CBaseDlg::OnVoltageText(int editId) {
  if (filling_) return;
  Item(ui::IDOK).Enable(false);
  const auto tenths = radio::ParseVolts(GetItemText(editId));
  // The up-down control keeps its own range: a value outside it waits for
  // the field to be left.
  if (tenths) {
    ui::SpinCtrl spin = Spin(editId + 1);
    const int before = spin.GetPos();
    spin.SetPos(*tenths);
    // SetPos keeps within the spin's range, so a different read-back means the value lay outside
    // it and the old position returns.
    if (spin.GetPos() != *tenths) spin.SetPos(before);
  }
}

// Unparseable text falls back to the spin's position.
void CBaseDlg::OnVoltageLeave(int editId) {
  if (filling_) return;
  if (const auto typed = radio::ParseVolts(GetItemText(editId))) OnVoltageSet(editId, *typed);
  else OnVoltageSet(editId, Spin(editId + 1).GetPos());
}

void CBaseDlg::OnVoltageSet(int editId, int value) {
  ui::SpinCtrl spin = Spin(editId + 1);
  // Fire has a fixed range, so 200 becomes 155; the other four are clamped against each other's
  // spins and limits_.
  if (editId == kBaseFireId) {
    value = std::clamp(value, 90, 155);
  } else {
    const radio::Threshold which = editId == kBaseGoodId   ? radio::Threshold::Good
                                   : editId == kBaseWarnId ? radio::Threshold::Warn
                                   : editId == kBaseLowId  ? radio::Threshold::Low
                                                           : radio::Threshold::Fail;
    value = radio::ClampThreshold(which, value, SpinThresholds(), limits_);
  }
  spin.SetPos(value);
  filling_ = true;
  SetItemText(editId, radio::VoltsText(value));
  filling_ = false;
  Item(ui::IDOK).Enable(true);
}

void CBaseDlg::OnTimeText(int editId) {
  if (filling_) return;
  const int seconds = radio::ParseMinutesSeconds(GetItemText(editId));
  if (seconds < 0) return;
  Spin(editId + 1).SetPos(editId == kBaseIdleId ? radio::SnapWhenIdleIndex(seconds) : radio::SnapOutputOnIndex(seconds));
}

void CBaseDlg::OnTimeSpin(int editId) {
  const bool idle = editId == kBaseIdleId;
  const int index = std::clamp(Spin(editId + 1).GetPos(), 0, idle ? radio::kWhenIdleSteps - 1 : radio::kOutputOnSteps - 1);
  Spin(editId + 1).SetPos(index);
  filling_ = true;
  SetItemText(editId, radio::TimeText(idle ? radio::WhenIdleTimes()[index] : radio::OutputOnTimes()[index]));
  filling_ = false;
}

namespace {

// RepAfter stops at 60, DiOver at 30, and the two percentage rates at 100.
int RateLimit(int editId) {
  return editId == kBaseRepAfterId ? 60 : editId == kBaseDiOverId ? 30 : 100;
}

}  // namespace

void CBaseDlg::OnRateText(int editId) {
  if (filling_) return;
  const std::string text = GetItemText(editId);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
  // Four digits at most keep stoi from overflowing; a value over the limit leaves the spin
  // unchanged.
  if (text.size() > 4) return;
  const int value = std::stoi(text);
  if (value <= RateLimit(editId)) Spin(editId + 1).SetPos(value);
}

void CBaseDlg::OnRateSpin(int editId) {
  const int value = std::clamp(Spin(editId + 1).GetPos(), 0, RateLimit(editId));
  Spin(editId + 1).SetPos(value);
  filling_ = true;
  SetItemText(editId, radio::RateText(value));
  filling_ = false;
}

void CBaseDlg::OnPowerLeave() {
  const int selected = Combo(kBasePowerId).GetCurSel();
  if (selected >= 0) SetItemText(kBasePowerId, radio::RadioPowerLabels()[selected]);
}

int CBaseDlg::SelectedPower() const {
  const int selected = Combo(kBasePowerId).GetCurSel();
  // The combo index is the power only when freqSettable; otherwise the read power stands, and the
  // factory tests pass this value on.
  return read_.freqSettable && selected >= 0 ? selected : read_.powerDbm;
}

}  // namespace unitsetup
