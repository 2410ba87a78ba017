#pragma once
// "Setup Tavix Surveyor": a connected surveyor's frequency and output power
// within the default compliance. Read on opening, written by OK.
#include "ui/dialog.h"
#include "unitsetup/radio/surveyor_exchange.h"

namespace unitsetup {

enum SurveyorDlgIds : int {
  kSurveyorDlgId = 465,
  kSurveyorFrequencyId = 3545,
  kSurveyorSpinId = 4081,
  kSurveyorNarrowId = 4082,  // 12.5 kHz channels; 25 kHz follows
  kSurveyorWideId = 4083,
  kSurveyorOffsetId = 4264,
  kSurveyorPowerId = 4084,
  kSurveyorRangeId = 4445,
};

class SurveyorDlg : public ui::Dialog {
public:
  explicit SurveyorDlg(ui::Dialog* parent);
  bool OnInitDialog() override;
  void OnOK() override;

  const radio::SurveyorSettings& Settings() const { return read_; }
  uint32_t Frequency() const { return frequency_; }

private:
  radio::ChannelPlan Plan() const;
  void UpdateSpin();
  void ShowFrequency();
  void OnSpin(ui::Notify& n);
  void OnSpacingChange();
  void OnOffsetToggle();
  void OnFrequencyEdit();
  void OnPowerKillFocus();
  void ConnectionLost();

  radio::SurveyorSettings read_;
  uint32_t frequency_ = 402000000;
  bool linkFailed_ = false;
  bool loading_ = false;
};

int OpenSurveyorSetup(ui::Dialog* parent);

}  // namespace unitsetup
