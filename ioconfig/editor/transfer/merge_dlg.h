#pragma once
// "Merge" (template 167): shows the reference and subsidiary systems and the
// reference's bus type, lets the user swap them when the command allows it,
// and asks for the two options. The caller fills it, runs it modally and
// reads the names and choices back after "Merge"; it writes nothing.
#include "platform/cstring.h"
#include "ui/dialog.h"

namespace ioconfig {

enum MergeDlgIds : int {
  kMergeDlgId = 167,
  kMergeSwap = 1542,
  kMergeReference = 1543,
  kMergeSubsidiary = 1009,
  kMergeBusType = 1021,
  kMergeAddUnits = 1704,
  kMergeHonourRouting = 1705,
};

class MergeDlg : public ui::Dialog {
public:
  explicit MergeDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Set before DoModal; the names are read back after it (Swap may have exchanged them).
  CString referenceName;
  CString subsidiaryName;
  CString referenceBusType;
  CString subsidiaryBusType;
  bool swapAllowed = false;
  bool addUnits = false;
  bool honourRouting = false;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void OnSwap();
  void ShowNames();
};

}  // namespace ioconfig
