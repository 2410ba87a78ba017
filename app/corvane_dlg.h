#pragma once
// "Corvane Interface" (dialog 401): the program's only top-level window. It
// holds the connection controls, shows the activated system and the system
// in the connected host, and offers six role buttons whose captions and
// actions follow the type of device the user works with.
#include <cstdint>
#include <functional>
#include <string>

#include "app/button_roles.h"
#include "devicelink/dialect.h"
#include "ui/dialog.h"

namespace app {

enum CorvaneDlgIds : int {
  kMainDlgId = 401,
  kExitId = 1,
  kConfigureConnectionId = 3021,
  kConnectId = 3022,
  kActivatedGroupId = 4607,
  kActivatedSystemId = 4608,
  kActivatedVersionId = 4609,
  kEditSystemsId = 3043,
  kButton2Id = 3045,
  kUnitGroupId = 4143,
  kHostLabel1Id = 4620,
  kHostLabel2Id = 4621,
  kAboutId = 3286,
  kFirmwareId = 3301,
  kReloadSystemId = 3289,
  kConfigureId = 3026,
};

constexpr int kMainTimerId = 1234;

ui::DialogTemplate CorvaneDlgTemplate();

// "Corvane (<role or type> - [dis]connected)".
std::string MainCaption(devicelink::DeviceType deviceType, devicelink::UnitRole unitRole, int appearance,
                        bool connected);

class CorvaneDlg : public ui::Dialog {
public:
  CorvaneDlg();
  ~CorvaneDlg() override;

  // Opens a role's feature; tests and later features replace it.
  using Launcher = std::function<int(ui::Dialog* parent, RoleAction action)>;
  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

  void ReadConnectionSettings(uint32_t lineSpeed);
  void ApplyButtonRoles();
  void OnRoleButton(int position);
  void UpdateCaption();
  void UpdateUnitGroupCaption();
  void UpdateConnectionState();
  void LayoutSystemGroups(bool afterSettings);
  void ShowActivatedSystem(bool emptyAsNotLoaded);
  void RefreshActivatedSystem(int mode);
  void ShowHostSystem();
  // The host labels: a connected radio's ESN and name.
  void ShowHostLabels(const std::string& first, const std::string& second);
  void WriteSystemsInfoFile();
  int SelectAndLoadSystem(const std::string& name, const std::string& version);
  int StartTimer(int id, int periodMs);
  // Controller actions run while connected, or offline once the user agreed.
  bool ConfirmWorkOffline();
  // "SysDetails=name:version!" into the debug log.
  void LogSystemDetails();

  uint32_t LineSpeed() const { return lineSpeed_; }
  int TimerId() const { return timerId_; }
  // How many ticks of its timer the dialog has handled.
  int TimerTicks() const { return timerTicks_; }
  bool ActivatedGroupShown() const { return activatedShown_; }
  bool HostLabelsShown() const { return hostLabelsShown_; }

  // The main dialog of this run, while it has a window; nullptr otherwise.
  static CorvaneDlg* Current();

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(int id) override;
  void OnDestroy() override;

private:
  void OnConfigureConnection();
  void OnConnectDisconnect();
  void OnAbout();
  void OnFirmware();
  void OnEditSystems();
  void LookUpComplianceScheme();
  void EnsureUserDatabase(bool* existed);
  void ShiftControl(int id, int dy);

  Launcher launcher_;
  uint32_t lineSpeed_ = 0;
  int timerId_ = 0;
  int timerTicks_ = 0;
  int activatedGroupHeight_ = 0;
  int hostLabelHeight_ = 0;
  bool activatedShown_ = true;
  bool hostLabelsShown_ = true;
  int kestrumHostId_ = -1;
  int deviceChoiceAtConnect_ = 0;
};

}  // namespace app
