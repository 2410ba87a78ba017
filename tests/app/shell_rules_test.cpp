// The rules of the application shell, called directly: role buttons,
// version comparisons, connection settings, start options, SystemsInfo.txt,
// and the About texts.
#include <gtest/gtest.h>

#include <fstream>

#include "app/about_dlg.h"
#include "app/button_roles.h"
#include "app/corvane_app.h"
#include "app/corvane_dlg.h"
#include "app/systems_info.h"
#include "app/identification.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/link_state.h"
#include "devicelink/shared/problem_table.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace app;

// Builds one field per role button, each ended by "|", so a whole row of buttons can be compared
// as one string: a hidden button gives "-", a visible one its caption, with "(off)" added when it
// is disabled. For example, a visible but disabled Monitor button gives "&Monitor(off)|".
std::string Captions(const std::array<RoleButtonState, kRoleButtons>& b) {
  std::string out;
  for (const auto& s : b) out += (s.visible ? s.caption + (s.enabled ? "" : "(off)") : std::string("-")) + "|";
  return out;
}

// Each row fills one role context and compares the six buttons, in order, with an expected caption
// string. The rows cover disconnected and connected units, so disabled buttons are checked as well
// as hidden ones.
TEST(RoleButtons, EveryDeviceTypeDisconnectedAndConnected) {
  using devicelink::DeviceType;
  using devicelink::UnitRole;
  using T = DeviceType;
  using R = UnitRole;
  // Device type and link type are the same in every row except the HostV3 rows, where the link is
  // HostV1. Version and cards are only read for connected units; disconnected rows leave them
  // empty.
  struct Case {
    DeviceType type, link;
    UnitRole role;
    bool advanced, connected, v3;
    devicelink::ControlModeKind controlMode;
    std::string version;
    std::vector<int> cards;
    std::string expected;
  };
  // On a HostV1 the second and fourth buttons depend on the unit. Advanced mode with card 788 at
  // v1.70 shows "C&lear Capture" and Playback. Card 771 instead hides Playback. Card 788 at v1.60
  // shows Playback but disabled.
  const Case cases[] = {
      {T::HostV1, T::HostV1, R::None, false, false, false, devicelink::kControlNone, "", {}, "&Monitor(off)|-|&Select control mode|&Playback|Con&figure Controller|S&ystem(off)|"},
      {T::HostV1, T::HostV1, R::None, true, true, false, devicelink::kControlNone, "v1.70", {788}, "&Monitor|C&lear Capture|&Select control mode|&Playback|Con&figure Controller|S&ystem|"},
      {T::HostV1, T::HostV1, R::None, false, true, false, devicelink::kControlNone, "v1.70", {771}, "&Monitor|-|&Select control mode|-|Con&figure Controller|S&ystem|"},
      {T::HostV1, T::HostV1, R::None, false, true, false, devicelink::kControlNone, "v1.60", {788}, "&Monitor|-|&Select control mode|&Playback(off)|Con&figure Controller|S&ystem|"},
      {T::HostV1, T::HostV1, R::None, false, false, false, devicelink::kControlParallel, "", {}, "&Monitor(off)|-|&Select control mode|-|Con&figure Controller|S&ystem(off)|"},
      {T::RadioV1, T::RadioV1, R::Remote, false, true, false, devicelink::kControlNone, "2.00", {}, "&Setup Tavix Radio|C&ompliance|-|-|&Monitor|-|"},
      {T::Radio, T::Radio, R::Remote, false, true, false, devicelink::kControlNone, "3.10", {}, "&Setup Tavix Radio|Compl&iance|-|-|&Monitor|-|"},
      {T::Radio, T::Radio, R::Remote, false, true, true, devicelink::kControlNone, "3.10", {}, "&Setup Tavix Radio|Compl&iance|Chec&k Plug-in Cards|-|&Monitor|-|"},
      {T::Radio, T::Radio, R::Base, false, false, false, devicelink::kControlNone, "", {}, "&Setup Tavix Radio(off)|Compl&iance|Load &Route Table(off)|-|&Monitor(off)|-|"},
      {T::Surveyor, T::Surveyor, R::None, false, true, true, devicelink::kControlNone, "", {}, "&Setup Tavix Surveyor|Compl&iance|-|-|&Monitor|-|"},
      {T::Kestrum, T::Kestrum, R::None, false, false, false, devicelink::kControlNone, "", {}, "&Elgal Configuration(off)|-|&Irrigator Setup(off)|-|-|&Battery Check(off)|"},
      {T::TwoWireHost, T::TwoWireHost, R::None, false, true, false, devicelink::kControlNone, "v1.50", {788}, "&Monitor|-|&Select control mode|&Playback|Con&figure Controller|&Voltages|"},
      {T::TwoWireHost, T::TwoWireHost, R::None, true, true, false, devicelink::kControlNone, "v1.40", {788}, "&Monitor|A&dvanced|&Select control mode|&Playback(off)|Con&figure Controller|&Voltages|"},
      {T::TwoWireRtu, T::TwoWireRtu, R::None, false, true, false, devicelink::kControlNone, "", {}, "&Setup RTU Configuration|-|-|-|&Monitor|-|"},
      {T::DcpRadio, T::DcpRadio, R::None, false, true, true, devicelink::kControlNone, "", {}, "&Setup Tavix Radio|Compl&iance|Chec&k Plug-in Cards && Config|-|&Monitor|-|"},
      {T::HostV3, T::HostV1, R::HostV3, false, true, true, devicelink::kControlModbus, "v3.10", {}, "&Monitor|&Route Table|Tavix System in &Host|System &Logs|Con&figure Modbus|S&ystem|"},
      {T::HostV3, T::HostV1, R::HostV3, false, true, true, devicelink::kControlIvcMux, "v3.00", {}, "&Monitor|-|Tavix System in &Host|System &Logs|Con&figure IVC MUX|S&ystem|"},
      {T::HostV3, T::HostV1, R::HostV3, false, true, true, devicelink::kControlParallel, "v3.10", {}, "&Monitor|&Route Table|Tavix System in &Host|System &Logs|-|S&ystem|"},
      {T::HostV3, T::HostV1, R::HostV3, false, false, true, devicelink::kControlIvc64, "", {}, "&Monitor(off)|-|Tavix System in &Host(off)|System &Logs|Con&figure IVC 64(off)|S&ystem(off)|"},
  };
  // The failure message gives the type's index and the version, because several rows share a
  // device type and only differ there.
  for (const Case& c : cases) {
    RoleContext ctx;
    ctx.deviceType = c.type;
    ctx.linkType = c.link;
    ctx.unitRole = c.role;
    ctx.advancedMode = c.advanced;
    ctx.connected = c.connected;
    ctx.isV3System = c.v3;
    ctx.controlMode = c.controlMode;
    ctx.unitVersion = c.version;
    ctx.unitCards = c.cards;
    EXPECT_EQ(Captions(ComputeRoleButtons(ctx)), c.expected)
        << "type " << devicelink::Index(c.type) << " version " << c.version;
  }
}

// Only a Radio's third button (index 2) changes with its role: a Base opens the route table, while
// a Remote programs the host capture. A TwoWireRtu's button 3 has no action.
TEST(RoleButtons, ARadioChoosesItsThirdActionByRole) {
  using devicelink::DeviceType;
  using devicelink::UnitRole;
  EXPECT_EQ(ResolveRoleAction(DeviceType::Radio, 2, UnitRole::Base), RoleAction::OpenRouteTable);
  EXPECT_EQ(ResolveRoleAction(DeviceType::Radio, 2, UnitRole::Remote), RoleAction::ProgramHostCapture);
  EXPECT_EQ(ResolveRoleAction(DeviceType::TwoWireRtu, 3, UnitRole::None), RoleAction::None);
}

// The profile holds Port=0 and Inactivity=0, yet the read gives port 1 and a limit of 300, so
// zeros are replaced by those values. The modem init string is not in the file, so its value here
// comes from the reader alone.
TEST(ConnectionSettings, ProfileAndSystemFamilies) {
  testsupport::TempFolder temp;
  std::ofstream(temp.File("p.ini")) << "[Comms]\nSystem=Kestrum\nDevice=Host unit\nPort=0\nInactivity=0\n";
  platform::Profile profile(temp.File("p.ini"));
  const devicelink::CommsProfile c = devicelink::ReadCommsProfile(profile);
  EXPECT_EQ(c.comPort, 1);
  EXPECT_EQ(c.inactivityLimit, 300);
  EXPECT_EQ(c.modemInit, "ate0x3&c1&d2");

  using devicelink::DeviceType;
  using devicelink::SystemKind;
  using devicelink::UnitRole;
  // Each row gives the profile's system and device names, the "sol" start flag, and the kind,
  // device type, link type and role the selection must give.
  struct Case {
    const char* system;
    const char* device;
    bool sol;
    SystemKind kind;
    DeviceType type, link;
    UnitRole role;
  } cases[] = {
      {"Kestrum", "Host unit", false, SystemKind::TwoWire, DeviceType::TwoWireHost, DeviceType::TwoWireHost, UnitRole::None},
      {"Kestrum", "Host unit", true, SystemKind::Kestrum, DeviceType::Kestrum, DeviceType::Kestrum, UnitRole::None},
      {"Not found", "Not found", false, SystemKind::TavixV3, DeviceType::HostV3, DeviceType::HostV1, UnitRole::HostV3},
      {"TavixV1", "Surveyor", false, SystemKind::TavixV1, DeviceType::Surveyor, DeviceType::Surveyor, UnitRole::None},
      {"TavixV3", "Radio unit", false, SystemKind::TavixV3, DeviceType::Radio, DeviceType::Radio, UnitRole::None},
      {"Twowire", "RTU", false, SystemKind::TwoWire, DeviceType::TwoWireRtu, DeviceType::TwoWireRtu, UnitRole::None},
      {"TavixV1", "Host unit", false, SystemKind::TavixV1, DeviceType::HostV1, DeviceType::HostV1, UnitRole::None}};
  // The rows show that "Kestrum"/"Host unit" selects a two-wire host unless the sol flag is set,
  // which gives a Kestrum instead. Unknown names ("Not found") fall back to a Tavix v3 host, with
  // a HostV1 link and the HostV3 role.
  for (const auto& k : cases) {
    const devicelink::DeviceSelection d = devicelink::SelectDevice(k.system, k.device, k.sol);
    EXPECT_EQ(d.systemKind, k.kind) << k.system << "/" << k.device;
    EXPECT_EQ(d.device.deviceType, k.type) << k.system << "/" << k.device;
    EXPECT_EQ(d.device.linkType, k.link) << k.system << "/" << k.device;
    EXPECT_EQ(d.device.unitRole, k.role) << k.system << "/" << k.device;
  }
  // Kestrum units default to 115200 baud. A Kestrum may use a modem, but a two-wire host may not.
  EXPECT_EQ(devicelink::DefaultBaud(DeviceType::Kestrum), 115200u);
  EXPECT_TRUE(devicelink::DialectOf(DeviceType::Kestrum).modemAllowed);
  EXPECT_FALSE(devicelink::DialectOf(DeviceType::TwoWireHost).modemAllowed);
  // The caption names the device family and ends with the link state. The two calls differ in both
  // their integer and their boolean argument, and give "disconnected" and "connected"
  // respectively.
  EXPECT_EQ(MainCaption(DeviceType::HostV1, UnitRole::None, 1, false), "Corvane (Veltrane Host v1 - disconnected)");
  EXPECT_EQ(MainCaption(DeviceType::HostV3, UnitRole::HostV3, 0, true), "Corvane (Tavix Host v3 - connected)");
}

// "-solo" counts as -sol because the option only needs to appear as a substring. "x -sol" sets
// nothing because the line does not start with a dash. "-sol-reg" sets both options, since a
// leading dash is enough for every substring after it.
TEST(StartOptions, SubstringsOnlyAfterALeadingDash) {
  struct Case {
    const char* line;
    bool reg, sol;
  } cases[] = {{"-reg -sol", true, true}, {"-solo", false, true}, {"x -sol", false, false}, {"", false, false},
               {"-sol-reg", true, true}};
  for (const auto& c : cases) {
    const StartOptions o = ParseStartOptions(c.line);
    EXPECT_EQ(o.timingTrace, c.reg) << c.line;
    EXPECT_EQ(o.kestrum, c.sol) << c.line;
  }
  // The version log line is wrapped in CR LF pairs on both sides.
  EXPECT_EQ(VersionLogLine(), "\r\n[[Corvane Version v3.26.52 ]]\r\n");
}

// Keys come out in a fixed order, each line ending in CR LF. An empty host name and host version
// make all three Host keys "?".
TEST(SystemsInfo, KeysInOrderWithCrLfAndSafeFolders) {
  EXPECT_EQ(SystemsInfoText("/p", "Farm", "20240101_101010", "", ""),
            "ActiveSystem: \"Farm\"\r\nActiveSysVer: 20240101_101010\r\n"
            "ActiveSysDir: \"/p/Tavix_Systems/Farm/20240101_101010\"\r\n"
            "HostSystem: ?\r\nHostSysVer: ?\r\nHostSysDir: ?\r\n");
  // A host-reported name cannot leave the systems folder.
  const std::string dir = SystemVersionFolder("/p", "../../etc", "x/y");
  // Either outcome passes the test: an empty result, or a folder still under /p/Tavix_Systems/.
  EXPECT_TRUE(dir.empty() || dir.rfind("/p/Tavix_Systems/", 0) == 0) << dir;
  // A slash inside a system name becomes an underscore, so "A/B" gives the folder A_B.
  EXPECT_EQ(SystemVersionFolder("/p", "A/B", "v1"), "/p/Tavix_Systems/A_B/v1");
}

// With no unit identified, the unit text explains that it is not connected. The version text ends
// with two spaces.
TEST(AboutTexts, NotConnectedAndAHostWithCards) {
  ConnectedUnitInfo info;
  AboutFacts none;
  const AboutTexts t = BuildAboutTexts(none, info, "");
  EXPECT_EQ(t.version, "Corvane Version v3.26.52  ");
  EXPECT_EQ(t.unit, "(Unit version unavailable: it is not connected)");

  // A mux-capable two-wire host with product index 2. Its cards are listed in the order given,
  // joined by commas, so {788, 771} gives "788,771".
  AboutFacts host;
  host.identified = true;
  host.productIndex = 2;
  host.linkType = devicelink::DeviceType::TwoWireHost;
  host.muxCapable = true;
  info.unitVersion = "v1.50";
  info.unitEsn = "0731000000001234";
  info.unitCards = {788, 771};
  // The status text contains a newline, and the test expects statusTwoLines to be set for it.
  const AboutTexts h = BuildAboutTexts(host, info, "System=Farm\n\t(20240101_101010)");
  EXPECT_EQ(h.unit, "Host version = v1.50.  Cards=788,771");
  EXPECT_EQ(h.esn, "ESN=0731000000001234");
  EXPECT_EQ(h.mux, "No 837 Mux detected");
  EXPECT_TRUE(h.statusTwoLines);

  // The radio's date text "(12 May 2019) beta" is split in two: the part in parentheses becomes
  // the date field, and the trailing "beta" is appended to the version, giving "3.12.5 beta".
  AboutFacts radio;
  radio.identified = true;
  radio.productIndex = 3;
  radio.linkType = devicelink::DeviceType::Radio;
  ConnectedUnitInfo r;
  r.unitVersion = "3.12.5";
  r.unitDateText = "(12 May 2019) beta";
  EXPECT_EQ(BuildAboutTexts(radio, r, "").unit, "Remote version = 3.12.5 beta");
  EXPECT_EQ(BuildAboutTexts(radio, r, "").date, "(12 May 2019)");
}

}  // namespace
