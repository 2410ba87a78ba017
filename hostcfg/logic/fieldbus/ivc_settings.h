#pragma once
// The connected host's interface to an IVC controller: the record of its
// settings, the reader of "show cfg" / "ivc show" / "ivc max offset", the
// checks of the typed fields and the commands that write what changed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"
#include "hostcfg/logic/fieldbus/modbus_settings.h"

namespace hostcfg {

struct IvcSettings {
  uint8_t id = 0, txDelay = 0;
  int speed = 0, parity = 0;
  uint16_t errorTimeout = 0;
  uint8_t ioOffset = 0;
  int mode = 0;        // 0 RS485, 1 RS232, 2 RS232m, 3 not recognised
  uint32_t flags = 0;  // bit 0 non-linear mapping, bit 4 the controller is an IVC-PRO
  bool operator==(const IvcSettings&) const = default;
};
constexpr uint32_t kIvcNonLinear = 1;
constexpr uint32_t kIvcProController = 16;

class IvcReplyReader {
public:
  IvcReplyReader(IvcSettings& settings, bool radioHost) : s_(settings), radio_(radioHost) {}
  // false when the line does not begin with "ivc".
  bool Take(const std::string& line);

private:
  IvcSettings& s_;
  bool radio_;
};

// 60 s up to "v1.21", 600 s after.
uint16_t IvcErrorTimeoutMax(const std::string& version);
std::string IvcErrorTimeoutLabel(const std::string& version);

struct IvcRead {
  IvcSettings settings;
  uint32_t maxOffset = 0;
};
std::optional<IvcRead> ReadIvcSettings(devicelink::LinkSession& link, const FieldbusHost& host);

struct IvcFields {
  std::string id, txDelay, ioOffset, errorTimeout;
};
bool ValidateIvcFields(const IvcFields& fields, const FieldbusHost& host, uint32_t maxOffset, IvcSettings& edited);

// Steps 1 to 7, then the mapping and controller step. When "ivc map ..."
// fails, "ivc control=..." must not follow: the writer stops at the first
// failure.
std::vector<std::string> IvcWriteCommands(const IvcSettings& read, const IvcSettings& edited, const FieldbusHost& host);
// The automatic mode: every setting but the flags made to differ.
IvcSettings IvcDiffering(const IvcSettings& edited);

// "IVC-64 Interface Setup", "IVC-PRO ...", "IVC-MUX ...".
std::string IvcSetupCaption(int ivcVariant);

// Sends each command and waits for its "ok" (2500 ms); the first failure
// stops. `step` after each command. true when all were acknowledged.
bool SendSettingCommands(devicelink::LinkSession& link, const std::vector<std::string>& commands,
                         const std::function<void()>& step = {});

}  // namespace hostcfg
