#pragma once
// "Corvane Interface" (dialog 401): the program's only top-level window. It
// holds the connection controls, shows the activated system and the system
// in the connected host, and offers six role buttons whose captions and
// actions follow the type of device the user works with.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/button_roles.h"
#include "app/feature_launcher.h"
#include "devicelink/dialect.h"
#include "devicelink/unit/radio_outputs.h"
#include "ui/dialog.h"

namespace sysdef {
class SystemCompiler;
}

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
// Posted by the host settings dialog, the v1 monitor and the route-table
// dialog after they left a transcript file name in the automation text.
constexpr unsigned kWmReopenEditor = ui::WM_USER + 10;

// What connecting to a radio that the activated system does not hold needs
// of the unit setup: the card ESNs of the connected radio and a transcript
// of it for the import. Tests put their own in its place.
class RadioUnitServices {
public:
  virtual ~RadioUnitServices() = default;
  // Card ESNs 0 to 5 (8 texts); false when they could not be read.
  virtual bool ReadCardEsns(std::array<std::string, 8>& esns) = 0;
  // Writes the transcript named by `text`; above 0 on success with its path.
  virtual int WriteRadioUnitTranscript(const std::string& text, const std::array<std::string, 8>& esns, bool queue,
                                       std::string& path) = 0;
};

// One run of the v3 host monitor: what it is opened with, and its
// extended-options switch, which it starts from and closes with.
struct HostMonitorRun {
  int mode = -1;  // -1 full, 0 limited
  std::string systemName;
  std::string systemVersion;
  bool extendedOptions = false;
};

// What the host settings dialog reports when it closes.
struct HostSettingsOutcome {
  bool captureCleared = false;  // it cleared the capture in the host
};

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
  // Runs the configuration tool (steps up to the log line); tests replace it.
  using EditorRunner = std::function<IoConfigToolResult(ui::Dialog* parent, unsigned trigger)>;
  void SetEditorRunner(EditorRunner runner) { editorRunner_ = std::move(runner); }
  void SetRadioUnitServices(RadioUnitServices* services) { radioServices_ = services; }
  // Runs the v3 host monitor (the monitor's own dialog when it is part of
  // the build); tests replace it.
  using HostMonitorRunner = std::function<void(ui::Dialog* parent, HostMonitorRun& run)>;
  void SetHostMonitorRunner(HostMonitorRunner runner) { monitorRunner_ = std::move(runner); }
  // Runs the host settings dialog; tests replace it.
  using HostSettingsRunner = std::function<HostSettingsOutcome(ui::Dialog* parent)>;
  void SetHostSettingsRunner(HostSettingsRunner runner) { settingsRunner_ = std::move(runner); }
  // The id the host id dialog read from a Kestrum host (-1 none).
  void SetKestrumHostId(int id) { kestrumHostId_ = id; }
  int KestrumHostId() const { return kestrumHostId_; }

  // --- Actions (main_actions.cpp, host_actions.cpp) ---
  void OnConnectDisconnect();
  void LoadActivatedOnConnect();
  // Runs the editor and reloads the models it names afterwards.
  void LaunchIoConfigTool(unsigned trigger);
  void OnEditSystems();
  void OnReloadSystem();
  int OnReopenEditor();
  bool CheckActivatedInDatabase(bool showMessage);
  // The capture decision for a connected v3 host: 0 nothing asked, -1
  // cancelled or looked only, 1 acted.
  int CheckHostCapture(unsigned trigger);
  void ProgramHostCapture();
  // "&Monitor" of the hosts.
  void OnMonitorHost();
  // "Tavix System in &Host": programs the activated system's capture once
  // one is loaded (clears the capture on other devices).
  void OnHostCaptureButton();
  int ClearHostCapture();
  // "S&ystem" of a Host v3: the host settings dialog, and the restore of a
  // v1 configuration it may ask for (played back from the v1 file).
  void OnHostSystemSettings();
  void OpenRadioSetup();
  // The output list the last radio setup was given.
  const devicelink::RadioOutputList& LastRadioOutputs() const { return radioOutputs_; }
  bool EditorOpen() const { return editorOpen_; }

  void ReadConnectionSettings(uint32_t lineSpeed);
  void ApplyButtonRoles();
  void OnRoleButton(int position);
  void UpdateCaption();
  void UpdateUnitGroupCaption();
  void UpdateConnectionState();
  void FollowLink();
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
  void OnAbout();
  void OnFirmware();
  void FollowUpHostV3();
  void FollowUpRadio();
  void ChooseForUnlistedUnit();
  void RestartForPendingSettings();
  void ReloadModelsAfterEditor(const IoConfigToolResult& result, int* lastLoad);
  bool ActOnLoadResult(const IoConfigToolResult& result, int lastLoad);
  void AdvanceAutoUpdate();
  void RunCaptureChoice(int value);
  void RestoreV1Configuration(const std::string& file);
  bool RefuseUnbuiltCapture(const sysdef::SystemCompiler* model);
  int LoadHostModelForMonitor();
  void LookUpComplianceScheme();
  void EnsureUserDatabase(bool* existed);
  void ShiftControl(int id, int dy);

  Launcher launcher_;
  EditorRunner editorRunner_;
  HostMonitorRunner monitorRunner_;
  HostSettingsRunner settingsRunner_;
  bool restoringV1_ = false;
  RadioUnitServices* radioServices_ = nullptr;
  devicelink::RadioOutputList radioOutputs_;
  std::array<std::string, 8> radioCardEsns_;
  bool editorOpen_ = false;
  bool timerBusy_ = false;
  // The link state the caption and buttons show; -1 before the first showing.
  int shownConnected_ = -1;
  // While Connect or Disconnect runs the port opens and closes between tries.
  bool connecting_ = false;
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
