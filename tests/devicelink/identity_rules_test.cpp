// The rules of identification that need no unit: radio version lines and
// their class, host check lines, card lists, setting codes and the host's
// warning texts.
#include <gtest/gtest.h>

#include "devicelink/shared/problem_table.h"
#include "devicelink/unit/unit_identity.h"

namespace devicelink {
namespace {

// The version parser splits the line at blanks into version, build, extra text and a date text
// that runs to the line's end, trailing " x" included. The short version keeps the first two
// dotted parts, so 3.12.5 gives 3.12.
TEST(Identification, RadioVersionLinesAndClassification) {
  ConnectedUnitInfo info;
  ASSERT_TRUE(ParseRadioVersionLine("Version: v3.12.5 b2051 Remote2x2Tot (12 May 2019) x", info));
  // The character right after "Version: " is skipped.
  EXPECT_EQ(info.unitVersion, "3.12.5");
  EXPECT_EQ(info.unitBuild, "b2051");
  EXPECT_EQ(info.unitExtraText, "Remote2x2Tot");
  EXPECT_EQ(info.unitDateText, "(12 May 2019) x");
  EXPECT_EQ(info.unitShortVersion, "3.12");

  using T = DeviceType;
  using K = SystemKind;
  using R = UnitRole;
  // Each row gives a version line, the link type and system kind it is classified under, and the
  // role, variant, product index, new device type and refusal text expected back. An empty refusal
  // means the unit is accepted.
  struct Case {
    const char* line;
    DeviceType link;
    SystemKind kind;
    UnitRole role;
    int variant, product;
    DeviceType newType;
    const char* refusal;
  } cases[] = {
      {"Version: 3.1 Base DCP", T::Radio, K::TavixV3, R::Base, 0, 8, T::Radio, ""},
      {"Version: 3.1 Remote2x2 Tot", T::Radio, K::TavixV3, R::Remote, 3, 6, T::Radio, ""},
      {"Version: 3.1 DCP", T::Surveyor, K::TavixV1, R::None, 0, 7, T::DcpRadio,
       "You cannot use a DCP radio\n in a v1 radio system"},
      {"Version: 3.1 DCP", T::Surveyor, K::TavixV3, R::None, 0, 7, T::DcpRadio,
       "You cannot use a DCP radio\n for Surveyor mode"},
      {"Version: 3.1 Remote", T::Surveyor, K::TavixV3, R::Remote, 0, 3, T::Radio, ""},
      {"Version: 3.1 Base", T::Surveyor, K::TavixV3, R::Base, 0, 8, T::Radio, "You cannot use a Base\n for Surveyor mode"},
      {"Version: 3.1 Remote2x2", T::Radio, K::TavixV1, R::Remote, 2, 5, T::Radio,
       "You cannot use a 2x2 radio\n in a v1 radio system"},
      {"Version: 3.1 Gizmo", T::Radio, K::TavixV3, R::None, 0, 3, T::Radio, "The connected device is not supported"},
  };
  for (const auto& c : cases) {
    // The same line can be refused or accepted depending on link and kind: "DCP" is refused on a
    // v1 system and on a Surveyor link, and a Base is refused only on a Surveyor link.
    const RadioClass r = ClassifyRadio(c.line, c.link, c.kind);
    // The line is streamed into every expectation so that a failure names its row.
    EXPECT_EQ(r.unitRole, c.role) << c.line;
    EXPECT_EQ(r.unitVariant, c.variant) << c.line;
    EXPECT_EQ(r.productIndex, c.product) << c.line;
    EXPECT_EQ(r.newType, c.newType) << c.line;
    EXPECT_EQ(r.refusal, c.refusal) << c.line;
  }
}

TEST(Identification, CheckLinesCardsAndSettingCodes) {
  CheckLine c;
  // The three dot-separated fields are read as overlay status, flags and error; the test expects
  // the middle field as hex (0c gives 0x0c) and the last as decimal (105).
  ASSERT_TRUE(ParseCheckLine("check 1.0c.105", &c));
  EXPECT_EQ(c.overlayStatus, 1);
  EXPECT_EQ(c.checkFlags, 0x0c);
  EXPECT_EQ(c.systemError, 105);
  // A line that lacks the dotted check form makes the parse return false.
  EXPECT_FALSE(ParseCheckLine("checks none", &c));

  // A line that does not start with "Cards" gives an empty list.
  EXPECT_TRUE(ParseCardsLine("Total 0").empty());
  EXPECT_EQ(ParseCardsLine("Cards 788 771"), (std::vector<int>{788, 771}));
  // Twelve numbers are given but only ten are expected back, so the list is capped at ten.
  EXPECT_EQ(ParseCardsLine("Cards   1   2   3   4   5   6   7   8   9  10  11  12").size(), 10u);

  // A speed text and a parity word map to one setting code, for example "19" with even parity
  // gives 17.
  EXPECT_EQ(SpeedParityCode("19", "EVEN"), 17);
  EXPECT_EQ(SpeedParityCode("38", "odd"), 10);
  EXPECT_EQ(SpeedParityCode("96", "none"), 0);
  EXPECT_EQ(ControllerKindOfLine("ctrl=mbs elgal"), kControlElgal);
  EXPECT_EQ(ControllerKindOfLine("ctrl=ivcpro"), kControlIvc64);  // PRO comes from "ivc show"
  EXPECT_EQ(ControllerKindOfLine("ctrl=none"), kControlNone);
}

TEST(HostWarnings, SafeModeRestartsAndCaptureProblems) {
  HostHealth h;
  // The v3.20 host gets a restart limit of 5 and an extra of 9; a count of 15 is then past both
  // numbers.
  SetRestartLimits("v3.20", h);
  EXPECT_EQ(h.restartLimit, 5);
  EXPECT_EQ(h.restartExtra, 9);
  h.restartCount = 15;
  // Formatting the warning also sets safeModeLocked, so the lock can only be checked after this
  // call.
  const std::string safe = FormatSafeModeWarning("v3.20", h);
  EXPECT_TRUE(h.safeModeLocked);
  EXPECT_EQ(safe, "WARNING !\n\nHost is Locked in Safe mode !\n\n- Host has stopped communicating with Base"
                  "\n- Host has not loaded its System Capture\n\nThis may be from a bad capture, a hardware problem"
                  "\n or too many quick restarts of the Host.\n");

  // The problem table is global, so it is cleared first to make word 2 hold only the bits set
  // here.
  ProblemClearAll();
  HostHealth r;
  SetRestartLimits("v3.05", r);
  r.restartCount = 8;
  SetRestartProblemBits("v3.05", r);
  // Eight restarts on a v3.05 host set bits 2, 3 and 4 of word 2, that is 0x1C.
  EXPECT_EQ(ProblemWord(2), (1u << 2) | (1u << 3) | (1u << 4));

  ProblemClearAll();
  HostHealth e;
  e.checkFlags = 0;
  e.systemError = 105;
  bool notice = true;
  // With no check flags and system error 105, the warning names the capture problem and the
  // error's meaning.
  EXPECT_EQ(BuildHostWarning("v3.10", e, 1, notice, nullptr),
            "WARNING !\n\nProblems with captured system in Host!\n\n\nSystem error = 105\n - Too many units mapped in capture");

  HostHealth o;
  // rfind with position 0 only matches at the start, so this tests that the text begins with the
  // severe-problems heading; word 0 of the problem table stays empty.
  EXPECT_EQ(BuildHostWarning("v3.10", o, 0, notice, nullptr).rfind("WARNING !\n\nSevere problems with Host !\n", 0), 0u);
  EXPECT_EQ(ProblemWord(0), 0u);

  // Safe mode on an old host: the flash test runs and the capture bits stay clear.
  HostHealth s;
  s.checkFlags = 0x0c;
  int flashAsked = 0;
  // The comma operator counts the call and then returns false as the flash result; the test
  // expects the callback asked exactly once.
  const std::string w = BuildHostWarning("v3.10", s, 1, notice, [&] { return ++flashAsked, false; });
  EXPECT_EQ(flashAsked, 1);
  EXPECT_NE(w.find("Host is running in Safe mode"), std::string::npos);
  EXPECT_EQ(ProblemTest(0, 1), 0);
}

}  // namespace
}  // namespace devicelink
