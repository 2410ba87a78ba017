#pragma once
// Dialog 157 "Radio Compliance": the thin window over RadioComplianceModel.
// "OK" (1300) saves and closes; Enter (the OK command) and
// Cancel close without writing. The opener reads Changed() afterwards.
#include "ioconfig/settings/radio_compliance_model.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig::settings {

enum RadioComplianceIds : int {
  kRcSave = 1300,
  kRcRegion = 1332,
  kRcBand = 1364,
  kRcChannel = 1362,
  kRcOffset = 1348,
  kRcFrequency = 1349,
  kRcPower = 1360,
  kRcNetwork = 1361,
};

class RadioComplianceDlg : public ui::Dialog {
public:
  RadioComplianceDlg(int systemId, sqlite3* user, sqlite3* catalogue, ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  bool Changed() const { return model_.Changed(); }
  const RadioComplianceModel& Model() const { return model_; }

protected:
  bool OnInitDialog() override;
  void OnOK() override { EndDialog(ui::IDOK); }

private:
  void Choose(int id);
  void ShowLists();
  void OnSave();

  RadioComplianceModel model_;
};

// Runs the dialog for a system; true when the user changed a choice.
bool EditRadioCompliance(int systemId, sqlite3* user, sqlite3* catalogue);

}  // namespace ioconfig::settings
