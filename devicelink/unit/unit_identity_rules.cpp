// The rules of identification that need no unit: version-line parsing,
// classification, check lines, card lists and the warning texts.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "devicelink/shared/problem_table.h"
#include "devicelink/unit/product_table.h"
#include "devicelink/link/reply_scanner.h"
#include "devicelink/unit/unit_identity.h"
#include "devicelink/unit/unit_version.h"

namespace devicelink {

// Host system errors 100 to 114 map in order to the fifteen texts, with n - 100 as the index; any
// other number gives nullptr, which BuildHostWarning reports as an unknown system error.
const char* HostSystemErrorText(int n) {
  static const char* const kTexts[] = {"Capture record too big",
                                       "No system definion in capture",
                                       "No predefined types in capture",
                                       "No Networks defined in capture",
                                       "No Networks or Units defined in capture",
                                       "Too many units mapped in capture",
                                       "Can't find record for a mapped unit",
                                       "Invalid IO used by mapping",
                                       "Mapping offset out of range",
                                       "Invalid address in mapping",
                                       "Mapping address out of range",
                                       "Playback definition is faulty",
                                       "Too many units in tables",
                                       "Incompatible mapping version in capture",
                                       "Host had problems. Capture is not loaded"};
  return n >= 100 && n <= 114 ? kTexts[n - 100] : nullptr;
}

// The limit is 25 from v3.22 and 5 before it. The extra allowance that FormatSafeModeWarning adds
// on top of the limit is 7, plus one each from v3.06 and v3.09. So "v3.10" gives limit 5 and extra
// 9.
void SetRestartLimits(const std::string& version, HostHealth& h) {
  h.restartLimit = VersionAtLeast(version, "v3.22") ? 25 : 5;
  h.restartExtra = 7 + (VersionAtLeast(version, "v3.06") ? 1 : 0) + (VersionAtLeast(version, "v3.09") ? 1 : 0);
}

// Marks one problem bit in group 2 for each restart past restartLimit, reading the limit as
// SetRestartLimits leaves it for the same version.
void SetRestartProblemBits(const std::string& version, const HostHealth& h) {
  if (h.restartCount <= h.restartLimit) return;
  // The first bit depends on the version: 0 from v3.09, 1 from v3.06, 2 before. For example, v3.10
  // with limit 5 and 8 restarts sets bits 0, 1 and 2. The loop stops at bit 31 however many
  // restarts there are.
  int bit = VersionAtLeast(version, "v3.09") ? 0 : VersionAtLeast(version, "v3.06") ? 1 : 2;
  for (int r = h.restartLimit; r < h.restartCount && bit <= 31; ++r, ++bit)
    ProblemSet(2, static_cast<uint16_t>(bit), 1);
}

// safeModeLocked is cleared on every call. It is set again only when restarts pass restartLimit +
// restartExtra on a version from v3.15 up to below v3.22. Past that sum the text also gains the
// stopped-communicating line and loses "fully".
std::string FormatSafeModeWarning(const std::string& version, HostHealth& h) {
  h.safeModeLocked = false;
  std::string text = "WARNING !\n\nHost is running in Safe mode !\n";
  std::string adverb = "fully ";
  if (h.restartCount > h.restartLimit + h.restartExtra) {
    if (VersionAtLeast(version, "v3.15") && VersionBelow(version, "v3.22")) {
      h.safeModeLocked = true;
      // Swaps the seven letters of "running" so the line reads "Host is Locked in Safe mode !".
      // For example, v3.16 with limit 5, extra 9 and 15 restarts gets here.
      text.replace(text.find("running"), 7, "Locked");
    }
    text += "\n- Host has stopped communicating with Base";
    adverb.clear();
  }
  text += "\n- Host has not " + adverb + "loaded its System Capture\n";
  text += "\nThis may be from a bad capture, a hardware problem";
  text += "\n or too many quick restarts of the Host.\n";
  return text;
}

// Returns false and leaves *out untouched when the line holds no "check " or ScanReply does not
// return 0; the fields are written only after both checks pass.
bool ParseCheckLine(const std::string& line, CheckLine* out) {
  const auto at = line.find("check ");
  if (at == std::string::npos) return false;
  std::string text = line.substr(at);
  // Dots become spaces so dotted parts reach the scanner as separate words.
  std::replace(text.begin(), text.end(), '.', ' ');
  static const ReplyKeywordTable kWords = {"version", "corvane", "wire", "tavix", "radio",
                                                       "host",    "w2s",     "ctrl", "check", "ok"};
  uint16_t overlay = 0, error = 0;
  std::string word;
  if (ScanReply(text, "kwsw", &kWords, {8, &overlay, &word, &error}) != 0) return false;
  out->overlayStatus = overlay;
  out->systemError = error;
  const int flags = ParseHexNext(word.c_str(), 4);
  // A negative ParseHexNext result counts as 0, and only the low 8 bits are kept as flags.
  out->checkFlags = static_cast<uint16_t>(flags < 0 ? 0 : flags & 0xFF);
  return true;
}

// The first table entry found anywhere in the line wins, in table order, so "elgal" is tried
// before "ps". It is a plain substring test, so "ps" also matches inside longer words.
ControlModeKind ControllerKindOfLine(const std::string& line) {
  static const std::pair<const char*, ControlModeKind> kKinds[] = {
      {"elgal", kControlElgal}, {"ps", kControlParallel}, {"w2m", kControlKestrum}, {"mbs", kControlModbus},
      {"ivc", kControlIvc64}};
  for (const auto& [word, kind] : kKinds)
    if (line.find(word) != std::string::npos) return kind;
  return kControlNone;
}

// Lines holding "Total", and lines without "Cards" in their first 79 characters, give no cards.
std::vector<int> ParseCardsLine(const std::string& line) {
  std::vector<int> cards;
  if (line.find("Total") != std::string::npos) return cards;
  const std::string cut = line.substr(0, 79);
  const auto at = cut.find("Cards");
  if (at == std::string::npos) return cards;
  // Numbers are read with atoi at fixed 4-character columns starting 6 after "Cards", at most ten
  // of them. "Cards 1   2   3" gives {1, 2, 3}, and a column with no digits gives 0.
  for (std::size_t p = at + 6; p < cut.size() && cards.size() < 10; p += 4)
    cards.push_back(std::atoi(cut.c_str() + p));
  return cards;
}

// The speed code is 1 when the leading number is exactly 19, 2 for exactly 38, else 0. Parity adds
// 8 for a text starting "odd" and 16 for one starting "even", in any letter case, so "38" with
// "Even" gives 18.
uint8_t SpeedParityCode(const std::string& speedText, const std::string& parityText) {
  const int speed = std::atoi(speedText.c_str());
  int code = speed == 19 ? 1 : speed == 38 ? 2 : 0;
  auto lowerPrefix = [&](std::size_t n) {
    std::string p = parityText.substr(0, n);
    for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return p;
  };
  if (lowerPrefix(3) == "odd") code += 8 * 1;
  else if (lowerPrefix(4) == "even") code += 8 * 2;
  return static_cast<uint8_t>(code);
}

// Needs at least one character after "Version: ". The version begins one character past the label
// and runs to the next space. Build, extra and date text are cleared first, so a short line leaves
// them empty. For example, "Version: v3.225 B17 beta" gives version "3.225", build "B17", extra
// "beta" and short version "3.22".
bool ParseRadioVersionLine(const std::string& line, ConnectedUnitInfo& info) {
  const auto at = line.find("Version: ");
  if (at == std::string::npos || line.size() <= at + 9) return false;
  info.unitExtraText.clear();
  info.unitBuild.clear();
  info.unitShortVersion.clear();
  info.unitDateText.clear();
  const std::size_t start = std::min(line.size(), at + 10);
  std::string rest = line.substr(start, 50);
  info.unitVersion = rest.substr(0, rest.find(' '));
  const std::size_t afterVersion = start + info.unitVersion.size();
  // Without a space right after the version there is no build, extra word or date, and the cleared
  // fields stay empty.
  if (afterVersion >= line.size() || line[afterVersion] != ' ') return true;
  const std::string build = line.substr(afterVersion + 1, 30);
  info.unitBuild = build.substr(0, build.find(' '));
  const std::size_t afterBuild = afterVersion + 1 + info.unitBuild.size();
  if (afterBuild < line.size()) {
    std::size_t extraAt = afterBuild;
    while (extraAt < line.size() && line[extraAt] == ' ') ++extraAt;
    // A word opening with "(" is taken as the date text, not as extra text.
    if (extraAt < line.size() && line[extraAt] != '(') {
      const std::string extra = line.substr(extraAt, 30);
      info.unitExtraText = extra.substr(0, extra.find(' '));
    }
  }
  const auto paren = line.find('(', afterVersion);
  // The date text runs from the first "(" after the version, up to 30 characters.
  if (paren != std::string::npos) info.unitDateText = line.substr(paren, 30);
  const auto dot = info.unitVersion.find('.');
  // Keeps at most two characters after the first dot.
  info.unitShortVersion = dot == std::string::npos ? info.unitVersion : info.unitVersion.substr(0, dot + 3);
  return true;
}

// Checks "Base", then "DCP", then "Remote", and the first word found decides. A refusal text names
// why the unit cannot be used here. A Base is refused only on Surveyor links. A DCP radio is
// refused first for a v1 system, then for Surveyor.
RadioClass ClassifyRadio(const std::string& line, DeviceType linkType, SystemKind systemKind) {
  RadioClass c;
  auto has = [&](const char* word) { return line.find(word) != std::string::npos; };
  const bool surveyor = linkType == DeviceType::Surveyor;
  const bool v1System = systemKind == SystemKind::TavixV1;
  if (has("Base")) {
    c.unitRole = UnitRole::Base;
    c.productIndex = kProductBase;
    if (surveyor) c.refusal = "You cannot use a Base\n for Surveyor mode";
  } else if (has("DCP")) {
    c.newType = DeviceType::DcpRadio;
    c.productIndex = kProductDcp;
    if (v1System) c.refusal = "You cannot use a DCP radio\n in a v1 radio system";
    else if (surveyor) c.refusal = "You cannot use a DCP radio\n for Surveyor mode";
  } else if (has("Remote")) {
    c.unitRole = UnitRole::Remote;
    if (has("Tot")) c.unitVariant |= kVariantTot;
    if (has("Remote2x2")) c.unitVariant |= kVariant2x2;
    // The variant bits pick the product after kProductRemote; "Remote2x2 Tot" sets both bits.
    c.productIndex = kProductRemote + c.unitVariant;
    if (has("Remote2x2") && v1System) c.refusal = "You cannot use a 2x2 radio\n in a v1 radio system";
  } else {
    c.refusal = "The connected device is not supported";
  }
  return c;
}

// Corrupt overlays (overlayStatus 0) take precedence over safe mode (flag 8). The later blocks
// only add text when none has been set yet. The exception is the v1 notice, which still clears
// v1NoticePending even when other text hides it.
std::string BuildHostWarning(const std::string& version, HostHealth& h, uint16_t overlayStatus, bool& v1NoticePending,
                             const std::function<bool()>& flashShowsV1Capture) {
  std::string text;
  if (overlayStatus == 0) {
    text = "WARNING !\n\nSevere problems with Host !\n";
    text += "\nOverlays are corrupt!\n- Host is unstable.\n- Logging is disabled and inaccessible.";
    text += "\nPlease reprogram the host firmware.";
  } else if (h.checkFlags & 8) {
    text = FormatSafeModeWarning(version, h);
    text += "\nTo exit Safe mode";
    if (h.safeModeLocked) {
      text += ", please go to the System screen";
    } else {
      text += ":\n please update or replace the capture in the host";
      text += "\n    OR    Reset Host from the System screen";
    }
  }
  // Flag 4 on a host below v3.20 becomes flag 0x10 when the callback reports a v1 capture. The
  // callback may be empty and is only called in that case.
  if ((h.checkFlags & 4) && VersionBelow(version, "v3.20") && flashShowsV1Capture && flashShowsV1Capture())
    h.checkFlags |= 0x10;
  // With flag 0x10 the general problem list is skipped entirely, and the notice is given at most
  // once per pending flag.
  if (h.checkFlags & 0x10) {
    if (v1NoticePending) {
      v1NoticePending = false;
      if (text.empty())
        text =
            "PLEASE NOTE:\n\nYour v3 Host contains a v1 Capture.\n(Host has probably been upgraded recently)\n\n"
            "You need to update the capture of this system\nto be able to control or monitor it properly.\n\n"
            "Please create or import a suitable system\nin the database editor, then Activate it and\n"
            "program the new Capture into the Host.\n\n";
    }
  } else if ((h.checkFlags != 0 || h.systemError != 0) && text.empty()) {
    // Each known flag also sets a problem bit in group 0: flag 4 gives bit 1, flag 1 gives bit 2
    // and flag 2 gives bit 3.
    text = "WARNING !\n\nProblems with captured system in Host!\n";
    if (h.checkFlags & 4) {
      ProblemSet(0, 1, 1);
      text += "\nSystem Capture is Faulty";
    }
    if (h.checkFlags & 1) {
      ProblemSet(0, 2, 1);
      text += "\nMapping is Faulty";
    }
    if (h.checkFlags & 2) {
      ProblemSet(0, 3, 1);
      text += "\nPlayback setup is Faulty";
    }
    // Bits above the low four are reported as one masked number. For example, flags 0x24 add
    // "System Capture is Faulty" and "Unknown system error 32".
    if (h.checkFlags > 0xF) text += "\nUnknown system error " + std::to_string(h.checkFlags & ~0xFu);
    if (h.systemError != 0) {
      // Numbers 100 to 114 get their own text; any other non-zero number is reported as unknown.
      if (const char* what = HostSystemErrorText(h.systemError))
        text += "\n\nSystem error = " + std::to_string(h.systemError) + "\n - " + what;
      else
        text += "\n\nUnknown system error " + std::to_string(h.systemError);
    }
  }
  return text;
}

std::string HostMismatchMessage(const std::string& esn, const std::string& version, DeviceType linkType,
                                bool hostIsV2Plus, DeviceType deviceType, int appearance) {
  // Two-wire hosts read "is not a ...". Other hosts read "a standard" when hostIsV2Plus, and "an"
  // otherwise.
  const char* article = linkType == DeviceType::TwoWireHost ? "a" : hostIsV2Plus ? "a standard" : "an";
  return "You have been disconnected!\n\nHost " + esn + " " + version + "\nis not " + article + " " +
         DeviceDisplayName(deviceType, appearance) + ".";
}

std::string RadioRefusalMessage(const std::string& reason, const ConnectedUnitInfo& unit) {
  return "CONNECTION ERROR !\n\n" + reason + "\n\nUnit connected:\n  ESN = " + unit.unitEsn + "\n  Version = " +
         unit.unitVersion;
}

}  // namespace devicelink
