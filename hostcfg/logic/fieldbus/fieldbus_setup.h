#pragma once
// What the MODBUS and IVC setups share in their settings: the fields both
// buses report alike, the opening of the read, the range check of a typed
// field, the first commands of the write and the automatic mode's change.
// Each template takes a settings record with `id`, `txDelay`, `speed`,
// `parity`, `errorTimeout` and `mode`.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostcfg/logic/fieldbus/fieldbus_reply.h"
#include "hostcfg/logic/fieldbus/modbus_settings.h"

namespace hostcfg {

// The text after a reply line's first blank: the setting's name onwards.
std::string AfterFirstBlank(const std::string& line);
// "9", "19" or "38" (thousand baud) and "none", "odd" or "even"; anything
// else keeps what the field had.
void TakeSpeed(long number, int& speed);
void TakeParity(const std::string& value, int& parity);

// The settings both buses name alike in their reply lines; false when
// `text` names another.
template <class Settings>
bool TakeSharedSetting(const std::string& text, const std::string& value, long number, Settings& s) {
  if (StartsWithNoCase(text, "speed")) TakeSpeed(number, s.speed);
  else if (StartsWithNoCase(text, "parity")) TakeParity(value, s.parity);
  else if (StartsWithNoCase(text, "tx_delay")) s.txDelay = static_cast<uint8_t>(std::clamp<long>(number, 0, 255));
  else if (StartsWithNoCase(text, "errto")) s.errorTimeout = Clamp16(number);
  else return false;
  return true;
}

// "show cfg" for the host's id, then (from "v1.18") "<bus> show", and each
// "<bus>" line of its reply to `take` until the list ends and its "ok" has
// come. false on a time-out or a failed send.
bool ReadIdAndSettings(ReplyLines& lines, const FieldbusHost& host, const std::string& bus, uint8_t& id,
                       const std::function<bool(const std::string&)>& take);

// A typed field as a whole number from `lo` to `hi` (at most 65535).
bool ParseField(const std::string& text, int lo, long hi, int& value);

// The host's id, then "<bus> speed=" and "<bus> parity=", each only when
// changed and known.
std::vector<std::string> IdSpeedParityCommands(const std::string& bus, const FieldbusHost& host, unsigned readId,
                                               unsigned id, int readSpeed, int speed, int readParity, int parity);
template <class Settings>
std::vector<std::string> IdSpeedParityCommands(const std::string& bus, const Settings& read, const Settings& edited,
                                               const FieldbusHost& host) {
  return IdSpeedParityCommands(bus, host, read.id, edited.id, read.speed, edited.speed, read.parity, edited.parity);
}

// The automatic mode writes every setting: the shared ones of the returned
// record differ from `edited`'s.
template <class Settings>
Settings WithSharedDiffering(const Settings& e) {
  Settings r = e;
  r.id = static_cast<uint8_t>(e.id + 1);
  r.txDelay = static_cast<uint8_t>(e.txDelay + 1);
  r.speed = e.speed + 1;
  r.parity = e.parity + 1;
  r.errorTimeout = static_cast<uint16_t>(e.errorTimeout + 1);
  r.mode = e.mode + 1;
  return r;
}

}  // namespace hostcfg
