// The rules of the application shell, called directly: role buttons,
// version comparisons, connection settings, start options, SystemsInfo.txt,
// identification parsing, host warnings and the About texts.
#include <gtest/gtest.h>

#include <fstream>

#include "app/about_dlg.h"
#include "app/button_roles.h"
#include "app/corvane_app.h"
#include "app/corvane_dlg.h"
#include "app/systems_info.h"
#include "app/unit_identity.h"
#include "devicelink/comms_settings.h"
#include "devicelink/link_state.h"
#include "devicelink/problem_table.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace app;

std::string Captions(const std::array<RoleButtonState, kRoleButtons>& b) {
  std::string out;
  for (const auto& s : b) out += (s.visible ? s.caption + (s.enabled ? "" : "(off)") : std::string("-")) + "|";
  return out;
}

TEST(RoleButtons, EveryDeviceTypeDisconnectedAndConnected) {
  struct Case {
    int type, link, role;
    bool advanced, connected, v3;
    int controlMode;
    std::string version;
    std::vector<int> cards;
    std::string expected;
  };
  const Case cases[] = {
      {0, 0, 0, false, false, false, -1, "", {}, "&Monitor(off)|-|&Select control mode|&Playback|Con&figure Controller|S&ystem(off)|"},
      {0, 0, 0, true, true, false, -1, "v1.70", {788}, "&Monitor|C&lear Capture|&Select control mode|&Playback|Con&figure Controller|S&ystem|"},
      {0, 0, 0, false, true, false, -1, "v1.70", {771}, "&Monitor|-|&Select control mode|-|Con&figure Controller|S&ystem|"},
      {0, 0, 0, false, true, false, -1, "v1.60", {788}, "&Monitor|-|&Select control mode|&Playback(off)|Con&figure Controller|S&ystem|"},
      {0, 0, 0, false, false, false, 3, "", {}, "&Monitor(off)|-|&Select control mode|-|Con&figure Controller|S&ystem(off)|"},
      {1, 1, 2, false, true, false, -1, "2.00", {}, "&Setup Tavix Radio|C&ompliance|-|-|&Monitor|-|"},
      {2, 2, 2, false, true, false, -1, "3.10", {}, "&Setup Tavix Radio|Compl&iance|-|-|&Monitor|-|"},
      {2, 2, 2, false, true, true, -1, "3.10", {}, "&Setup Tavix Radio|Compl&iance|Chec&k Plug-in Cards|-|&Monitor|-|"},
      {2, 2, 1, false, false, false, -1, "", {}, "&Setup Tavix Radio(off)|Compl&iance|Load &Route Table(off)|-|&Monitor(off)|-|"},
      {3, 3, 0, false, true, true, -1, "", {}, "&Setup Tavix Surveyor|Compl&iance|-|-|&Monitor|-|"},
      {4, 4, 0, false, false, false, -1, "", {}, "&Elgal Configuration(off)|-|&Irrigator Setup(off)|-|-|&Battery Check(off)|"},
      {5, 5, 0, false, true, false, -1, "v1.50", {788}, "&Monitor|-|&Select control mode|&Playback|Con&figure Controller|&Voltages|"},
      {5, 5, 0, true, true, false, -1, "v1.40", {788}, "&Monitor|A&dvanced|&Select control mode|&Playback(off)|Con&figure Controller|&Voltages|"},
      {6, 6, 0, false, true, false, -1, "", {}, "&Setup RTU Configuration|-|-|-|&Monitor|-|"},
      {7, 7, 0, false, true, true, -1, "", {}, "&Setup Tavix Radio|Compl&iance|Chec&k Plug-in Cards && Config|-|&Monitor|-|"},
      {8, 0, 3, false, true, true, 4, "v3.10", {}, "&Monitor|&Route Table|Tavix System in &Host|System &Logs|Con&figure Modbus|S&ystem|"},
      {8, 0, 3, false, true, true, 0, "v3.00", {}, "&Monitor|-|Tavix System in &Host|System &Logs|Con&figure IVC MUX|S&ystem|"},
      {8, 0, 3, false, true, true, 3, "v3.10", {}, "&Monitor|&Route Table|Tavix System in &Host|System &Logs|-|S&ystem|"},
      {8, 0, 3, false, false, true, 2, "", {}, "&Monitor(off)|-|Tavix System in &Host(off)|System &Logs|Con&figure IVC 64(off)|S&ystem(off)|"},
  };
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
    EXPECT_EQ(Captions(ComputeRoleButtons(ctx)), c.expected) << "type " << c.type << " version " << c.version;
  }
}

TEST(RoleButtons, ARadioChoosesItsThirdActionByRole) {
  EXPECT_EQ(ResolveRoleAction(2, 2, 1), RoleAction::OpenRouteTable);
  EXPECT_EQ(ResolveRoleAction(2, 2, 2), RoleAction::ProgramHostCapture);
  EXPECT_EQ(ResolveRoleAction(6, 3, 0), RoleAction::None);
}

TEST(ConnectionSettings, ProfileAndSystemFamilies) {
  testsupport::TempFolder temp;
  std::ofstream(temp.File("p.ini")) << "[Comms]\nSystem=Kestrum\nDevice=Host unit\nPort=0\nInactivity=0\n";
  platform::Profile profile(temp.File("p.ini"));
  const devicelink::CommsProfile c = devicelink::ReadCommsProfile(profile);
  EXPECT_EQ(c.comPort, 1);
  EXPECT_EQ(c.inactivityLimit, 300);
  EXPECT_EQ(c.modemInit, "ate0x3&c1&d2");

  struct Case {
    const char* system;
    const char* device;
    bool sol;
    int kind, type, link, role;
  } cases[] = {{"Kestrum", "Host unit", false, 2, 5, 5, 0}, {"Kestrum", "Host unit", true, 3, 4, 4, 0},
               {"Not found", "Not found", false, 1, 8, 0, 3}, {"TavixV1", "Surveyor", false, 0, 3, 3, 0},
               {"TavixV3", "Radio unit", false, 1, 2, 2, 0},  {"Twowire", "RTU", false, 2, 6, 6, 0},
               {"TavixV1", "Host unit", false, 0, 0, 0, 0}};
  for (const auto& k : cases) {
    const devicelink::DeviceSelection d = devicelink::SelectDevice(k.system, k.device, k.sol);
    EXPECT_EQ(d.systemKind, k.kind) << k.system << "/" << k.device;
    EXPECT_EQ(d.deviceType, k.type) << k.system << "/" << k.device;
    EXPECT_EQ(d.linkType, k.link) << k.system << "/" << k.device;
    EXPECT_EQ(d.unitRole, k.role) << k.system << "/" << k.device;
  }
  EXPECT_EQ(devicelink::DefaultBaud(4), 115200u);
  EXPECT_TRUE(devicelink::ModemAllowedFor(4));
  EXPECT_FALSE(devicelink::ModemAllowedFor(5));
  EXPECT_EQ(MainCaption(0, 0, 1, false), "Corvane (Veltrane Host v1 - disconnected)");
  EXPECT_EQ(MainCaption(8, 3, 0, true), "Corvane (Tavix Host v3 - connected)");
}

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
  EXPECT_EQ(VersionLogLine(), "\r\n[[Corvane Version v3.26.52 ]]\r\n");
}

TEST(SystemsInfo, KeysInOrderWithCrLfAndSafeFolders) {
  EXPECT_EQ(SystemsInfoText("/p", "Farm", "20240101_101010", "", ""),
            "ActiveSystem: \"Farm\"\r\nActiveSysVer: 20240101_101010\r\n"
            "ActiveSysDir: \"/p/Tavix_Systems/Farm/20240101_101010\"\r\n"
            "HostSystem: ?\r\nHostSysVer: ?\r\nHostSysDir: ?\r\n");
  // A host-reported name cannot leave the systems folder.
  const std::string dir = SystemVersionFolder("/p", "../../etc", "x/y");
  EXPECT_TRUE(dir.empty() || dir.rfind("/p/Tavix_Systems/", 0) == 0) << dir;
  EXPECT_EQ(SystemVersionFolder("/p", "A/B", "v1"), "/p/Tavix_Systems/A_B/v1");
}

TEST(Identification, RadioVersionLinesAndClassification) {
  ConnectedUnitInfo info;
  ASSERT_TRUE(ParseRadioVersionLine("Version: v3.12.5 b2051 Remote2x2Tot (12 May 2019) x", info));
  // The character right after "Version: " is skipped.
  EXPECT_EQ(info.unitVersion, "3.12.5");
  EXPECT_EQ(info.unitBuild, "b2051");
  EXPECT_EQ(info.unitExtraText, "Remote2x2Tot");
  EXPECT_EQ(info.unitDateText, "(12 May 2019) x");
  EXPECT_EQ(info.unitShortVersion, "3.12");

  struct Case {
    const char* line;
    int link, kind;
    int role, variant, product, newType;
    const char* refusal;
  } cases[] = {
      {"Version: 3.1 Base DCP", 2, 1, 1, 0, 8, 2, ""},
      {"Version: 3.1 Remote2x2 Tot", 2, 1, 2, 3, 6, 2, ""},
      {"Version: 3.1 DCP", 3, 0, 0, 0, 7, 7, "You cannot use a DCP radio\n in a v1 radio system"},
      {"Version: 3.1 DCP", 3, 1, 0, 0, 7, 7, "You cannot use a DCP radio\n for Surveyor mode"},
      {"Version: 3.1 Remote", 3, 1, 2, 0, 3, 2, ""},
      {"Version: 3.1 Base", 3, 1, 1, 0, 8, 2, "You cannot use a Base\n for Surveyor mode"},
      {"Version: 3.1 Remote2x2", 2, 0, 2, 2, 5, 2, "You cannot use a 2x2 radio\n in a v1 radio system"},
      {"Version: 3.1 Gizmo", 2, 1, 0, 0, 3, 2, "The connected device is not supported"},
  };
  for (const auto& c : cases) {
    const RadioClass r = ClassifyRadio(c.line, c.link, c.kind);
    EXPECT_EQ(r.unitRole, c.role) << c.line;
    EXPECT_EQ(r.unitVariant, c.variant) << c.line;
    EXPECT_EQ(r.productIndex, c.product) << c.line;
    EXPECT_EQ(r.newType, c.newType) << c.line;
    EXPECT_EQ(r.refusal, c.refusal) << c.line;
  }
}

TEST(Identification, CheckLinesCardsAndSettingCodes) {
  CheckLine c;
  ASSERT_TRUE(ParseCheckLine("check 1.0c.105", &c));
  EXPECT_EQ(c.overlayStatus, 1);
  EXPECT_EQ(c.checkFlags, 0x0c);
  EXPECT_EQ(c.systemError, 105);
  EXPECT_FALSE(ParseCheckLine("checks none", &c));

  EXPECT_TRUE(ParseCardsLine("Total 0").empty());
  EXPECT_EQ(ParseCardsLine("Cards 788 771"), (std::vector<int>{788, 771}));
  EXPECT_EQ(ParseCardsLine("Cards   1   2   3   4   5   6   7   8   9  10  11  12").size(), 10u);

  EXPECT_EQ(SpeedParityCode("19", "EVEN"), 17);
  EXPECT_EQ(SpeedParityCode("38", "odd"), 10);
  EXPECT_EQ(SpeedParityCode("96", "none"), 0);
  EXPECT_EQ(ControllerKindOfLine("ctrl=mbs elgal"), 5);
  EXPECT_EQ(ControllerKindOfLine("ctrl=ivcpro"), 2);
  EXPECT_EQ(ControllerKindOfLine("ctrl=none"), -1);
}

TEST(HostWarnings, SafeModeRestartsAndCaptureProblems) {
  HostHealth h;
  SetRestartLimits("v3.20", h);
  EXPECT_EQ(h.restartLimit, 5);
  EXPECT_EQ(h.restartExtra, 9);
  h.restartCount = 15;
  const std::string safe = FormatSafeModeWarning("v3.20", h);
  EXPECT_TRUE(h.safeModeLocked);
  EXPECT_EQ(safe, "WARNING !\n\nHost is Locked in Safe mode !\n\n- Host has stopped communicating with Base"
                  "\n- Host has not loaded its System Capture\n\nThis may be from a bad capture, a hardware problem"
                  "\n or too many quick restarts of the Host.\n");

  devicelink::ProblemClearAll();
  HostHealth r;
  SetRestartLimits("v3.05", r);
  r.restartCount = 8;
  SetRestartProblemBits("v3.05", r);
  EXPECT_EQ(devicelink::ProblemWord(2), (1u << 2) | (1u << 3) | (1u << 4));

  devicelink::ProblemClearAll();
  HostHealth e;
  e.checkFlags = 0;
  e.systemError = 105;
  bool notice = true;
  EXPECT_EQ(BuildHostWarning("v3.10", e, 1, notice, nullptr),
            "WARNING !\n\nProblems with captured system in Host!\n\n\nSystem error = 105\n - Too many units mapped in capture");

  HostHealth o;
  EXPECT_EQ(BuildHostWarning("v3.10", o, 0, notice, nullptr).rfind("WARNING !\n\nSevere problems with Host !\n", 0), 0u);
  EXPECT_EQ(devicelink::ProblemWord(0), 0u);

  // Safe mode on an old host: the flash test runs and the capture bits stay clear.
  HostHealth s;
  s.checkFlags = 0x0c;
  int flashAsked = 0;
  const std::string w = BuildHostWarning("v3.10", s, 1, notice, [&] { return ++flashAsked, false; });
  EXPECT_EQ(flashAsked, 1);
  EXPECT_NE(w.find("Host is running in Safe mode"), std::string::npos);
  EXPECT_EQ(devicelink::ProblemTest(0, 1), 0);
}

TEST(AboutTexts, NotConnectedAndAHostWithCards) {
  ConnectedUnitInfo info;
  AboutFacts none;
  const AboutTexts t = BuildAboutTexts(none, info, "");
  EXPECT_EQ(t.version, "Corvane Version v3.26.52  ");
  EXPECT_EQ(t.unit, "(Unit version unavailable: it is not connected)");

  AboutFacts host;
  host.identified = true;
  host.productIndex = 2;
  host.linkType = 5;
  host.muxCapable = true;
  info.unitVersion = "v1.50";
  info.unitEsn = "0731000000001234";
  info.unitCards = {788, 771};
  const AboutTexts h = BuildAboutTexts(host, info, "System=Farm\n\t(20240101_101010)");
  EXPECT_EQ(h.unit, "Host version = v1.50.  Cards=788,771");
  EXPECT_EQ(h.esn, "ESN=0731000000001234");
  EXPECT_EQ(h.mux, "No 837 Mux detected");
  EXPECT_TRUE(h.statusTwoLines);

  AboutFacts radio;
  radio.identified = true;
  radio.productIndex = 3;
  radio.linkType = 2;
  ConnectedUnitInfo r;
  r.unitVersion = "3.12.5";
  r.unitDateText = "(12 May 2019) beta";
  EXPECT_EQ(BuildAboutTexts(radio, r, "").unit, "Remote version = 3.12.5 beta");
  EXPECT_EQ(BuildAboutTexts(radio, r, "").date, "(12 May 2019)");
}

}  // namespace
