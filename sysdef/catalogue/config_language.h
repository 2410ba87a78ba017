#pragma once
// The vocabulary of the ".tavix" configuration files: the statement keywords
// (the catalogue table Tavix, which the writers look up by description), the
// value names a value, address or Log( item may be given by, the host
// functions of FUNMAP with their descriptor bytes, and the host-setting texts
// the reader copies into the host record.
#include <cstdint>
#include <span>
#include <string_view>

namespace sysdef {

struct KeywordRow {
  int id;
  const char* keyword;
  const char* description;
  int option;
  int optionMask;
};
// The 28 rows, ids 1..28 in order.
std::span<const KeywordRow> Keywords();
// The keyword of a description ("Card Definition" -> "CARDEF"), or "" when
// no row has it. Several rows share "SysOption" and "UnitOption": the first.
std::string_view KeywordByDescription(std::string_view description);

constexpr int kValueNameCount = 111;
struct ValueName {
  const char* name;
  int32_t value;
};
std::span<const ValueName> ValueNames();

// Skips blanks and tabs, takes the text up to a blank, tab, comma or ')' and
// compares it exactly with the value names. On a match: the number of
// characters consumed from the start of the text, the value and the name's
// position in the list. 0 when nothing matches.
int FindValueName(std::string_view text, int32_t* value, int* position);

// The eleven host functions are the value names at these positions
// ("fn_no_bits" .. "fn_log_data").
constexpr int kFirstHostFunction = 95;
constexpr int kLastHostFunction = 105;
constexpr int kFnDoError = 102;
constexpr int kFnLogData = 105;
// The names that turn a Log( comment off.
constexpr int kValueNameNo = 107;
constexpr int kValueNameOff = 109;
bool IsHostFunction(int position);
// The descriptor byte a FUNMAP entry carries for the host function.
uint8_t HostFunctionDescriptor(int position);

// Host settings: PARVAL texts copied into the host record, in the order of
// the controller's parameters. The texts are matched literally, anywhere in
// the line; the trailing commas keep "coil_offset," from matching
// "coil_offset2".
enum class HostSetting {
  kCtrlType,
  kW2SId,
  kW2SNet,
  kSecondId,
  kRsMode,
  kPortCfg,
  kCtrlFlags,
  kRadioCheckup,
  kDelayDo,
  kHostCfg,
  kErrorTimeout,
  kCoilOffset,
  kCoilOffset2,
  kInpOffset,
  kInpOffset2,
  kPeriodShifts,
};
struct HostSettingText {
  const char* text;
  HostSetting setting;
};
std::span<const HostSettingText> HostSettingTexts();

// Longest line the reader takes at a time; a longer line is read as several.
constexpr int kMaxLineCharacters = 179;

}  // namespace sysdef
