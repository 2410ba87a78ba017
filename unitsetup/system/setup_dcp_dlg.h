#pragma once
// "Setup Data Collection Platform" (dialog 475), opened from the main
// dialog for the connected unit. On a host it is "Tavix System Definition":
// "&Write Capture" writes the system's capture into the host, and in
// advanced mode "&Read Capture" hands the host's archive to the database
// import. On a radio unit it checks the plug-in cards against the system
// and, on a data-collection platform, the stored configuration.
//
// What the dialog needs of the main dialog arrives in SetupDcpOpening, so
// this folder never reaches the main program.
#include <functional>
#include <memory>
#include <string>

#include "devicelink/unit/unit_identity.h"
#include "route/dialog/route_table_dlg.h"
#include "sysdef/capture/host_capture.h"
#include "ui/dialog.h"

namespace capture {
struct CaptureWriteResult;
class DcpUnitConfig;
}
namespace sysdef {
struct UnitRecord;
}

namespace unitsetup {

enum SetupDcpIds : int {
  kSetupDcpDlgId = 475,
  kSdUnitGroup = 4541,
  kSdType0 = 4503,    // 4503..4508
  kSdEsn0 = 4509,     // slot 0; slots 1..5 are 4520..4524
  kSdEsn1 = 4520,
  kSdStatus0 = 4525,  // slots 0..4; slot 5 is 4540
  kSdStatus5 = 4540,
  kSdWriteSystem = 3941,
  kSdSaveSystem = 3922,
  kSdUpdateCfg = 3943,
  kSdReadSystem = 3928,
  kSdLoadSystem = 3929,
  kSdConfigFile = 3923,
  kSdMapFile = 4001,
  kSdSaveUnit = 3926,
  kSdDeleteUnit = 3008,
  kSdUnitList = 4501,
  kSdIoDetail = 4287,   // the first of the unused I/O detail edits
};
constexpr int kCardSlots = 6;
int CardTypeId(int slot);
int CardEsnId(int slot);
int CardStatusId(int slot);

// What the main dialog hands over when it opens the dialog. Every call is
// made on the UI thread.
struct SetupDcpOpening {
  // Names the host's system (empty: none) and shows it in the main dialog.
  std::function<void(const std::string& name, const std::string& version)> showHostSystem;
  // Connects again and identifies the unit; false when either failed.
  std::function<bool()> reconnectAndIdentify;
  // The connected unit's ESN text, as the last identification read it.
  std::function<std::string()> connectedEsn;
  // The host maintenance's control-mode dialog, run before a write whose
  // system asks for another controller.
  std::function<void()> runControlModeDialog;
  // Fetches the host's chosen archive into the import file and, when that
  // worked (1), queues it for the database import with the flags. Returns
  // the fetch's result.
  std::function<int(unsigned flags)> fetchAndQueueArchive;
  // The system the identification found in the host.
  std::string hostSystemName;
  std::string hostSystemVersion;
  // The identified unit: its firmware version text, and a host's health for
  // the restart after a write.
  std::string unitVersion;
  devicelink::HostHealth health;
  // The host the written capture is built for.
  sysdef::CaptureLink captureLink;
  // The identification found the unit outside the activated system.
  bool unitNotInSystem = false;
  // The route table dialog as the main dialog would open it; the dialog
  // gives it the system's layout file.
  routedlg::RouteTableOpening routeOpening;
  std::string programFolder;
  bool advancedMode = false;
};

class CSetupDCPDlg : public ui::Dialog {
public:
  CSetupDCPDlg(ui::Dialog* parent, SetupDcpOpening opening);
  ~CSetupDCPDlg() override;
  static ui::DialogTemplate MakeTemplate();

  bool HostFace() const { return hostFace_; }
  // Bits of the last capture write: 1 it failed, 2 it was written.
  unsigned WriteResult() const { return writeResult_; }

  void OnWriteCapture();
  void OnReadCapture();
  void OnUpdateCfg();
  // The data-collection face: whether its first idle examination is due,
  // and the card rows that disagree with the system.
  bool ExaminationPending() const { return examinePending_; }
  int CardMismatches() const { return cardMismatches_; }

protected:
  bool OnInitDialog() override;
  void OnDestroy() override;

private:
  void LayoutHostFace();
  void LayoutUnitFace();
  // The data-collection face's opening card check; false when the unit was
  // lost (the dialog is closing then).
  bool OpenUnitFace();
  void ExamineOnce();
  // After a session with the unit: a lost unit releases the link and closes.
  void EndIfLost();
  void RunAutomaticWrite();
  // The checks before a write; false when the write is not to happen.
  bool ReadyToWrite(unsigned& restartFlags);
  void ReportWrite(const capture::CaptureWriteResult& result);
  void KeepWriteResult(const capture::CaptureWriteResult& result);
  void OpenRouteTable();
  int Box(const std::string& text, const std::string& caption, unsigned style);

  SetupDcpOpening opening_;
  bool hostFace_ = true;
  class UnitView;
  std::unique_ptr<UnitView> unitView_;
  std::unique_ptr<capture::DcpUnitConfig> unitConfig_;
  sysdef::UnitRecord* record_ = nullptr;
  bool examinePending_ = false;
  int cardMismatches_ = 0;
  unsigned writeResult_ = 0;
};

}  // namespace unitsetup
