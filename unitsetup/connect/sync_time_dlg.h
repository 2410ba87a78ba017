#pragma once
// "Synchronise date/time": right after connecting to a host or a Kestrum
// unit, its clock is compared with the PC's; the dialog asks whether to set
// it (a host within two minutes of the PC is not asked about).
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "ui/dialog.h"
#include "unitsetup/connect/clock_sync.h"

namespace unitsetup {

enum SyncTimeIds : int {
  kSyncTimeDlgId = 420,
  kSyncPcDate = 3187,
  kSyncPcTime = 3203,
  kSyncUnitDate = 3220,
  kSyncUnitTime = 3225,
  kSyncPcGroup = 4729,
};

struct SyncTimeUnit {
  std::string version;
  uint32_t versionCode = 0;  // three-part version as one number
};

struct SyncTimeOpening {
  // Identifies the connected unit (option as the main dialog's
  // identification takes it); false when that failed.
  std::function<bool(int option, SyncTimeUnit& unit)> identify;
};

// What was read before the dialog is shown.
struct SyncTimeReading {
  bool kestrum = false;
  SyncTimeUnit unit;
  UnitClock unitClock;
  std::tm pc{};
  bool asStandardTime = false;
};

class SyncTimeDlg : public ui::Dialog {
public:
  SyncTimeDlg(ui::Dialog* parent, SyncTimeReading reading);
  bool OnInitDialog() override;
  void OnOK() override;  // "&Yes"

private:
  SyncTimeReading reading_;
};

// Identifies the unit, reads its clock and shows the dialog when the user
// has something to decide; IDCANCEL when it was not shown or was answered
// "&No".
int RunSyncTime(ui::Dialog* parent, const SyncTimeOpening& opening);

}  // namespace unitsetup
