#pragma once
// "Copy Units" (template 154): how many copies, from which start ESN, with
// which names, parents and mappings. The caller sets the system type and
// the start ESN, runs it modally and reads the values back; Cancel leaves
// the copies at "0". It writes nothing; OK only checks the start ESN's form.
#include <string>

#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum CopyUnitsDlgIds : int {
  kCopyUnitsDlgId = 154,
  kCopyUnitsCopies = 1184,
  kCopyUnitsMap = 1185,
  kCopyUnitsAlignmentLabel = 1188,
  kCopyUnitsStartEsn = 1200,
  kCopyUnitsChildOfBase = 1202,
  kCopyUnitsSameParent = 1203,
  kCopyUnitsSourceName = 1207,
  kCopyUnitsEsnName = 1209,
  kCopyUnitsAlignment = 1288,
  kCopyUnitsPrefix = 1529,
  kCopyUnitsPreview = 1540,
};

class CopyUnitsDlg : public ui::Dialog {
public:
  explicit CopyUnitsDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  int systemTypeId = 1;  // 2: a two-wire system, whose routing is fixed
  sqlite3* catalogue = nullptr;
  // Exchanged with the controls.
  int routing = 1;  // 0 child of base, 1 same parent
  std::string copies = "1";
  bool copyMap = false;
  std::string startEsn;
  std::string alignment = "1 (Next address)";
  int naming = 0;   // 0 source name - Copy(), 1 prefix + last 5 ESN digits
  std::string prefix = "Unit ";

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void ShowPreview();
  void EnableControls();
};

}  // namespace ioconfig
