#pragma once
// Dialog 158 "Setup Tavix Unit": the thin window over UnitSetupModel, one
// tab per tab of the unit's kind, four rows of lists or the tick list.
// "OK" (1300) saves and closes; Enter (the OK command), Cancel,
// Escape and the close box close without saving. Every way out drops the
// tick tables. The opener reads Modified() afterwards.

#include "ioconfig/settings/unit_setup_model.h"
#include "ui/dialog.h"

namespace ioconfig::settings {

enum UnitSetupIds : int {
  kUsSave = 1300,
  kUsTicks = 1366,
  kUsTabs = 1367,
  kUsCaption = 1368,
  kUsRow1 = 1387,
  kUsRow2 = 1388,
  kUsRow3 = 1389,
  kUsRow4 = 1400,
};
constexpr int kUsRowLists[4] = {kUsRow1, kUsRow2, kUsRow3, kUsRow4};
constexpr int kUsRowLabels[4] = {1369, 1380, 1381, 1382};
constexpr int kUsRowUnits[4] = {1383, 1384, 1385, 1386};

class UnitSetupDlg : public ui::Dialog {
public:
  UnitSetupDlg(int unitId, const Connections& connections, ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  bool Modified() const { return model_.Modified(); }
  const UnitSetupModel& Model() const { return model_; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  bool ShowSettingsTab(int index);
  void ShowRows();
  void OnTabChange();
  void OnRowChange(int row);
  void SyncTicks();
  void OnSave();

  UnitSetupModel model_;
};

// Runs the dialog for a unit; true when its settings were written.
bool EditUnitSetup(int unitId, const Connections& connections);

}  // namespace ioconfig::settings
