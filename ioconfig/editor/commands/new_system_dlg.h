#pragma once
// "New System" (template 138): the one dialog with which the configuration
// tool asks for a new system, a new base unit, a new unit or a partly
// defined unit, and for the new name and controller of a system. The caller
// sets the mode and the members of the first group, runs it modally and
// reads the results after OK; the dialog writes nothing.
#include <string>

#include "ioconfig/editor/commands/new_system_rules.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

class AliasModeDialog;

enum NewSystemIds : int {
  kNewSystemDlgId = 138,
  kNsController = 1006,
  kNsCpu = 1086,
  kNsPlatform = 1101,
  kNsName = 1008,
  kNsEsn = 1102,
  kNsFirmware = 1143,
  kNsSystemType = 1283,
  kNsUnitId = 1327,
  kNsByteMapping = 1509,
  kNsView = 1464,
  kNsNameLabel = 1104,
  kNsControllerLabel = 1105,
  kNsCpuLabel = 1106,
  kNsEsnLabel = 1107,
  kNsPlatformLabel = 1108,
  kNsFirmwareLabel = 1285,
  kNsSystemTypeLabel = 1325,
  kNsUnitIdLabel = 1326,
};

class NewSystemDlg : public ui::Dialog {
public:
  explicit NewSystemDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Set before DoModal.
  NewSystemMode mode = NewSystemMode::kNewSystem;
  int systemId = 0;
  sqlite3* user = nullptr;
  sqlite3* catalogue = nullptr;
  int aliasMode = -1;     // read from the system's host at opening when systemId > 0
  int byteMapping = 0;    // edit mode: "Allow Byte mapping"
  CString platformChoice;  // preset, and the choice after OK
  CString firmwareChoice;
  AliasModeDialog* aliasDialog = nullptr;  // behind "View"

  // After OK.
  CString systemType;
  CString name;
  CString controller;
  CString cpu;
  CString esn;
  CString unitId;  // two-wire id of a new unit ("" when none)

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void ShowRows();
  void OnSystemTypeChosen();
  void OnControllerChosen();
  void OnCpuChosen(bool force);
  void OnPlatformChosen(bool force);
  void OnNameOrEsnEdited();
  void OnView();
  void RefreshViewCaption();
  bool CheckEsn();
  static std::string Selected(ui::ComboCtrl combo);

  CString storedName_;
  CString esnPrefix_;
  int lastCpu_ = -2;
  int lastPlatform_ = -2;
  int systemTypeId_ = 0;
  int gridTop_ = -1;  // the first row's top and the rows' spacing, in pixels
  int gridStep_ = 0;
  int buttonsGap_ = 0;    // from the last row's bottom to OK's top, in pixels
  int bottomMargin_ = 0;  // below OK
};

}  // namespace ioconfig
