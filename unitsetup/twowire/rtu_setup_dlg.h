#pragma once
// "Setup Two-Wire R.T.U.": a connected two-wire RTU's id, its pre-empt
// value (plain RTU) or the number of ids it uses (RTUx8), and the
// open-circuit detection of each output, stored in the unit by "&Update".
#include <functional>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "unitsetup/twowire/rtu_setup_rules.h"

namespace unitsetup {

enum RtuSetupDlgIds : int {
  kRtuSetupDlgId = 442,
  kRtuIdEditId = 3526,
  kRtuCountEditId = 3686,
  kRtuCountLabelId = 4964,
  kRtuCountRangeId = 4965,
  kRtuIdRangeId = 4966,
  kRtuUsedIdsId = 4967,
  kRtuDetectionLabelId = 4968,
  kRtuFirstOutputId = 4984,  // 16 boxes, two to a row
};

struct RtuSetupOpening {
  // Identifies the connected unit afresh; false when that failed.
  std::function<bool(RtuSetupUnit&)> identify;
  int appearance = 0;
};

class Setup2WRTUDlg : public ui::Dialog {
public:
  Setup2WRTUDlg(ui::Dialog* parent, RtuSetupOpening opening);
  bool OnInitDialog() override;
  void OnOK() override;  // "&Update"
  void OnCancel() override;

  const RtuSetupUnit& Unit() const { return unit_; }
  int InUseMask() const { return inUseMask_; }
  int RowsShown() const { return rowsShown_; }

private:
  void OnIdChanged();
  void OnCountChanged();
  void ShowUsedIds();
  void LayoutOutputRows();
  void ConnectionLost();

  RtuSetupOpening opening_;
  RtuSetupUnit unit_;
  bool openCircuit_ = false;
  int rtuId_ = 0;
  int count_ = 0;
  int inUseMask_ = 1;
  int rowsShown_ = 8;
  bool loading_ = false;
};

// The unit as the last identification left it, with the version it reported.
RtuSetupUnit IdentifiedRtu(const std::string& versionText);

int OpenRtuSetup(ui::Dialog* parent, RtuSetupOpening opening);

}  // namespace unitsetup
