// Fuzz target: what identification makes of a unit's reply lines: radio
// version lines and their class, version texts and numbers, host check
// lines, controller kinds, card lists, speed words and a DCP radio's output
// lines and two-wire RTU id lines. Each input line goes through every reader; none may read outside
// the line or overflow.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "devicelink/unit/radio_outputs.h"
#include "devicelink/unit/rtu_id_line.h"
#include "devicelink/unit/unit_identity.h"
#include "devicelink/unit/unit_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;

    devicelink::ConnectedUnitInfo info;
    if (devicelink::ParseRadioVersionLine(line, info) && info.unitShortVersion.size() > info.unitVersion.size()) std::abort();
    const devicelink::RadioClass radio = devicelink::ClassifyRadio(
        line, devicelink::DeviceTypeFromIndex(line.empty() ? 0 : line[0] & 7),
        static_cast<devicelink::SystemKind>(line.size() % devicelink::kSystemKindCount));
    if (radio.productIndex < 3 || radio.productIndex > 8) std::abort();

    // A v1 radio's "ver=" line gives the version text as it stands.
    const std::size_t ver = line.find("ver=");
    const std::string version = ver == std::string::npos ? info.unitVersion : line.substr(ver + 4, 49);
    int number = -1, code = -1;
    devicelink::VersionNumbers(version, &number, &code);
    if (number < 0 || code < 0 || code / 256 != number) std::abort();
    devicelink::HostHealth health;
    devicelink::SetRestartLimits(version, health);
    devicelink::FormatSafeModeWarning(version, health);

    devicelink::CheckLine check;
    devicelink::ParseCheckLine(line, &check);
    const int kind = devicelink::ControllerKindOfLine(line);
    if (kind != devicelink::kControlNone && !devicelink::IsKnownControlMode(kind)) std::abort();
    if (devicelink::ParseCardsLine(line).size() > 10) std::abort();
    devicelink::SpeedParityCode(line, line.size() > 2 ? line.substr(2) : line);

    // A DCP radio's output lines: each clears at most two bits.
    devicelink::RadioOutputList outputs;
    devicelink::AddRadioOutputLine(outputs, line);
    if (__builtin_popcount(~outputs.mask) > 2) std::abort();

    // An RTU's id line: the version is "v" and at most 43 characters more,
    // and the ids in use are among those fitted.
    devicelink::RtuIdLine rtu;
    const int result = devicelink::ParseRtuIdLine(line, rtu);
    if (result < -2 || result > 1) std::abort();
    if (rtu.versionText.size() > 44) std::abort();
    if ((rtu.layout.inUseMask & ~rtu.layout.fittedMask) != 0 && rtu.rtuX8) std::abort();
  }
  return 0;
}
