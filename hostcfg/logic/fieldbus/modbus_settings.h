#pragma once
// The MODBUS slave interface of the connected host: the record of its
// settings, the reader of its "show cfg" / "mbs show" / "mbs max offsets"
// replies, the checks of the typed fields, which rows the kind of host and
// its firmware offer, and the commands that write what the user changed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"

namespace hostcfg {

// The kind of host the setups talk to.
struct FieldbusHost {
  bool twoWire = false;  // LinkType 5; else a radio-system host
  bool v3 = false;       // DeviceType 8
  std::string version;   // ConnectedVersion
  bool playback = false; // replies come from a playback file
};

struct ModbusSettings {
  uint8_t id = 0, secondId = 0, txDelay = 0;
  uint16_t errorTimeout = 0, errorReport = 0;
  int speed = 0, parity = 0;
  uint16_t coilOffset = 0, inputOffset = 0, secondCoilOffset = 0, secondInputOffset = 0;
  int mode = 0;           // 0 RS485, 1 RS232, 2 RS232m, 3 RS485/232, 4 not recognised
  uint8_t mapping = 0;    // bit 0 non-linear, bit 1 reversed bit order
  int variant = 0;
  bool operator==(const ModbusSettings&) const = default;
};
constexpr uint8_t kNonLinearMapping = 1;
constexpr uint8_t kReversedBitOrder = 2;

// Takes the "mbs" lines of a reply one at a time.
class ModbusReplyReader {
public:
  explicit ModbusReplyReader(ModbusSettings& settings) : s_(settings) {}
  // false when the line does not begin with "mbs" (the list has ended).
  bool Take(const std::string& line);
  uint8_t PendingBitOrder() const { return pending_; }

private:
  ModbusSettings& s_;
  uint8_t pending_ = 0;
};

// The number after the first "=" of a " Id=" line.
std::optional<int> IdFromShowCfg(const std::string& line);
// "coil=a ... =b": both maxima, or none without the second value.
std::optional<std::pair<uint32_t, uint32_t>> ParseMaxOffsets(const std::string& line);

struct ModbusRead {
  ModbusSettings settings;
  uint8_t pendingBitOrder = 0;
  uint32_t maxCoilOffset = 0, maxInputOffset = 0;
};
// The whole read; none on a time-out or a failed send. A second offset
// outside 10 to 2550 reads as 256 (the field's start), and on a v3 host a
// value out of its range as the range's minimum, so neither counts as a
// change.
std::optional<ModbusRead> ReadModbusSettings(devicelink::LinkSession& link, const FieldbusHost& host);

// Which rows the dialog shows.
struct ModbusRows {
  bool secondIdShown = true, secondIdEnabled = true;
  std::string secondIdLabel;
  bool networkEnabled = true, variantShown = false;
  bool errorTimeoutEnabled = true, errorReportEnabled = true;
  bool addressingShown = true, mappingShown = true;
  bool secondOffsetsShown = false;
  bool bitOrderShown = false, bitOrderEnabled = false;
};
ModbusRows ModbusRowsFor(const FieldbusHost& host, bool connected);

// The typed fields in checking order.
struct ModbusFields {
  std::string id, secondId, txDelay, errorTimeout, errorReport, coilOffset, inputOffset, secondCoilOffset,
      secondInputOffset;
};
// Parses into `edited`, stopping at the first field out of its range; true
// when all pass. Typed values are never clamped, on any host.
bool ValidateModbusFields(const ModbusFields& fields, const FieldbusHost& host, uint32_t maxCoil, uint32_t maxInput,
                          ModbusSettings& edited);
uint16_t ModbusErrorReportMax(const FieldbusHost& host);

// Commands 1 to 13 of the write, each only when its value changed and its
// gate holds.
std::vector<std::string> ModbusWriteCommands(const ModbusSettings& read, const ModbusSettings& edited,
                                             const FieldbusHost& host);

// The bit-order step.
struct BitOrderStep {
  bool gate = false;       // the step runs at all
  enum class Ask { None, RestartToChange, RestartLater } ask = Ask::None;
  std::vector<std::string> commands;  // "mbs mapping=on" / "mbs map off", then "mbs order=n"
};
BitOrderStep ModbusBitOrderStep(const ModbusSettings& read, const ModbusSettings& edited, uint8_t pendingBitOrder,
                                const FieldbusHost& host, bool autoState9);
extern const char* const kBitOrderRestartQuestion;  // below 3.04
extern const char* const kBitOrderUnchangedText;
extern const char* const kBitOrderLaterQuestion;    // from 3.04
extern const char* const kBitOrderLaterText;

// The automatic mode: every setting of `read` made to differ from `edited`.
ModbusSettings Differing(const ModbusSettings& read);

}  // namespace hostcfg
