#pragma once
// Who the connected unit is: its identity and a host's health as the last
// identification found them, the identification itself in each device's
// dialect, and the small query layer with which a host's settings are read
// one value at a time. Everything runs on the calling thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sysdef {
struct HostRecord;
}

namespace app {

struct ConnectedUnitInfo {
  std::string unitVersion;       // as the unit reports it, with or without "v"
  std::string unitEsn;
  std::string unitBuild;         // radios
  std::string unitExtraText;     // radios
  std::string unitDateText;      // radios
  std::string unitShortVersion;  // radios
  std::vector<int> unitCards;    // hosts: at most 10 card model numbers
  std::string muxVersion;
  std::string muxEsn;
  int versionNumber = 0;
  int versionCode = 0;
  int unitVariant = 0;  // 1 Tot, 2 2x2, 4 RTUx8
};

struct HostHealth {
  uint16_t checkFlags = 0;
  uint16_t systemError = 0;
  int aliveMinutes = 0;
  uint16_t restartCount = 0;
  int restartLimit = 5;
  int restartExtra = 7;
  bool safeModeLocked = false;
};

struct IdentityState {
  bool muxCapable = false;
  bool hostIsV2Plus = false;
  bool hostIsV3 = false;
  bool unitNotInSystem = false;
  bool v1CaptureNoticePending = false;
  int routeCycle = 128;
  int pendingChanges = 0;
  std::string pendingText;
  std::string hostSystemName;
  std::string hostSystemVersion;
  std::string hostSystemStatus;
  int hostQueryStatus = 0;
  std::string hostReplyLine;
  std::size_t hostMatch = 0;  // position of the matched pattern in hostReplyLine
};

ConnectedUnitInfo& UnitInfo();
HostHealth& Health();
IdentityState& Identity();

// Host query status codes.
enum HostQueryStatusCode : int {
  kQueryFound = 0,
  kQueryPortClosed = 1,
  kQuerySendRefused = 2,
  kQueryTimeout = 3,
  kQueryTooSlow = 4,
  kQueryMalformed = 5,
  kQueryFirmwareTooOld = 6,
};

// --- Rules, testable without a unit --------------------------------------

const char* HostSystemErrorText(int number);  // nullptr outside 100..114
// RestartLimit and RestartExtra of a host version.
void SetRestartLimits(const std::string& version, HostHealth& health);
// Problem bits 2.k for each restart beyond the limit.
void SetRestartProblemBits(const std::string& version, const HostHealth& health);
// The safe-mode warning; sets or clears safeModeLocked.
std::string FormatSafeModeWarning(const std::string& version, HostHealth& health);

struct CheckLine {
  uint16_t overlayStatus = 0;
  uint16_t checkFlags = 0;
  uint16_t systemError = 0;
};
// A lower-cased "check a.b.c" line; false when it does not scan.
bool ParseCheckLine(const std::string& line, CheckLine* out);
// The controller kind a "ctrl=" line names, -1 for none.
int ControllerKindOfLine(const std::string& line);
// The numbers of a "Cards" line (at most 10); empty for a "Total" line.
std::vector<int> ParseCardsLine(const std::string& line);
// "19"/"38" and "odd"/"even" into the host's speed-and-parity code.
uint8_t SpeedParityCode(const std::string& speedText, const std::string& parityText);

// The radio's "Version: " line into version, build, extra and date texts.
bool ParseRadioVersionLine(const std::string& line, ConnectedUnitInfo& info);
struct RadioClass {
  int unitRole = 0;
  int unitVariant = 0;
  int productIndex = 3;
  int newType = 2;
  std::string refusal;  // "" when the unit is accepted
};
RadioClass ClassifyRadio(const std::string& versionLine, int linkType, int systemKind);

// The host warning: overlays, safe mode, a v1 capture, faulty capture
// parts. flashShowsV1Capture is asked only when the old-firmware test needs
// the unit. Sets the problem bits of the capture categories.
std::string BuildHostWarning(const std::string& version, HostHealth& health, uint16_t overlayStatus,
                             bool& v1NoticePending, const std::function<bool()>& flashShowsV1Capture);

// "You have been disconnected!..." for a host that does not fit the settings.
std::string HostMismatchMessage(const std::string& esn, const std::string& version, int linkType,
                                bool hostIsV2Plus, int deviceType, int appearance);

// --- Against the connected unit -------------------------------------------

struct IdentifyHooks {
  // Writes the main dialog's host labels (4620, 4621).
  std::function<void(int id, const std::string& text)> setHostLabel;
  // The main dialog shows the host's system (labels and SystemsInfo.txt).
  std::function<void()> showHostSystem;
  // Reads the system name and version from the host's capture information.
  std::function<void(std::string* name, std::string* version)> readHostCaptureInfo;
  // A two-wire RTU's "ID..." line: sets UnitInfo().unitVersion and
  // unitVariant (4 for an RTUx8) and fills the caller's record.
  std::function<void(const std::string& text, void* record)> parseRtuIdLine;
  // The "Reading RTU configuration" progress box of an RTU identification.
  std::function<void()> beginRtuProgress;
  std::function<void()> stepRtuProgress;
  std::function<void()> endRtuProgress;
};
void SetIdentifyHooks(IdentifyHooks hooks);

// 0 identified and accepted; 1 no unit, a failed exchange or a refused unit.
int IdentifyConnectedDevice(std::string& lineBuffer, void* rtuRecord, int options);
int GetControlMode();

int HostQuerySetting(const std::string& command, const std::string& pattern);
int MatchReplyPattern(const std::string& line, const std::string& pattern);
int ReadHostControlMode(sysdef::HostRecord& host, const std::string* line);
int ReadHostCheckFlags();
bool ReadHostAliveStatus();
int ReadModbusSpeedParity(sysdef::HostRecord& host);
int ReadPeriodShifts(sysdef::HostRecord& host);
int ReadHostCfgWord(sysdef::HostRecord& host);
int ReadAllHostSettings();

}  // namespace app
