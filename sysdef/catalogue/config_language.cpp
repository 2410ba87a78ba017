// The configuration files' keywords, value names, host-function descriptors and
// host-setting texts (config_language.h), with their lookups.
#include "sysdef/catalogue/config_language.h"

namespace sysdef {

namespace {

// The rows run with ids 1..28 in order. Only the three UnitOption rows have a non-zero option and
// mask, and on each of them the two columns are equal.
constexpr KeywordRow kKeywords[] = {
    {1, "SYSDEF", "System", 0, 0},
    {2, "CARDEF", "Card Definition", 0, 0},
    {3, "CRDESN", "ESN Number", 0, 0},
    {4, "IO_DEC", "IO Declaration", 0, 0},
    {5, "CARDEC", "Card Declaration", 0, 0},
    {6, "IOPVAL", "IO Param Value", 0, 0},
    {7, "FORMAT_0", "SysOption", 0, 0},
    {8, "BYTE_SIZE", "SysOption", 0, 0},
    {9, "LITTLE_ENDIAN", "SysOption", 0, 0},
    {10, "CARD_", "Card Prefix", 0, 0},
    {11, "IOPMAP", "IO Param Map", 0, 0},
    {12, "PARMAP", "VirtIO Param Map", 0, 0},
    {13, "PARVAL", "VirtIO Param Value", 0, 0},
    {14, "ADDR", "Target IO", 0, 0},
    {15, "IO_DAT", "DecSize", 0, 0},
    {16, "Base", "Base Unit", 0, 0},
    {17, "IO_DEF", "RegTypes IO_DEF", 0, 0},
    {18, "IO_PAR", "RegTypes IO_PAR", 0, 0},
    {19, "IO_END", "RegTypes IO_END", 0, 0},
    {20, "CARD_DEF", "RegTypes CARD_DEF", 0, 0},
    {21, "CARD_PAR", "RegTypes CARD_PAR", 0, 0},
    {22, "CARD_END", "RegTypes CARD_END", 0, 0},
    {23, "FUNMAP", "Function Map", 0, 0},
    {24, "fn_di_elgal_rtu", "ELGAL RTU_DI Map host function", 0, 0},
    {25, "UNIDEF", "Unit Definition", 0, 0},
    {26, "DOUBLE_UP", "UnitOption", 16, 16},
    {27, "HIBERNATE", "UnitOption", 1, 1},
    {28, "NO_LONG_HAIL", "UnitOption", 2, 2},
};

// Names are matched exactly and by case, and the first match wins, so "modbus" gives 1 and
// "MODBUS" gives 4. Several spellings share a value, such as V12 and 12V, both 4. The header's
// position constants index into this array, so the order of the entries matters.
constexpr ValueName kValueNames[kValueNameCount] = {
    {"V0", 0}, {"V3", 1}, {"V5", 2}, {"V10", 3}, {"V12", 4}, {"V15", 5}, {"V17", 6}, {"V22", 7}, {"V24", 8},
    {"0V", 0}, {"3V", 1}, {"5V", 2}, {"10V", 3}, {"12V", 4}, {"15V", 5}, {"17V", 6}, {"22V", 7}, {"24V", 8},
    {"vm15", 64}, {"vm12", 65}, {"vm6", 66}, {"vm3", 67}, {"vm0_6", 68}, {"vm0_48", 69}, {"vm0_24", 70},
    {"vm0_12", 71}, {"aiDirect", 72}, {"15Vmax", 64}, {"12Vmax", 65}, {"6Vmax", 66}, {"3Vmax", 67},
    {"0_6Vmax", 68}, {"0_48Vmax", 69}, {"0_24Vmax", 70}, {"0_12Vmax", 71}, {"aiModeV", 0},
    {"aiMode4_20mA", 16}, {"aiMode0_5mA", 32}, {"ai4_20mA", 19}, {"ai0_5mA", 35}, {"modbus", 1}, {"ivc", 2},
    {"SMD1", 6}, {"SM6", 6}, {"1S", 1}, {"2S", 2}, {"3S", 3}, {"4S", 4}, {"5S", 5}, {"6S", 6}, {"7S", 7},
    {"8S", 8}, {"RS485", 0}, {"RS232", 1}, {"SDI12", 2}, {"600b", 0}, {"1200b", 1}, {"2400b", 2},
    {"3600b", 3}, {"4800b", 4}, {"7200b", 6}, {"9600b", 8}, {"14400b", 12}, {"19200b", 16}, {"28800b", 24},
    {"38400b", 32}, {"57600b", 48}, {"76800b", 64}, {"115200b", 96}, {"8N1", 0x00}, {"8N2", 0x08},
    {"8O1", 0x80}, {"8O2", 0x88}, {"8E1", 0xC0}, {"8E2", 0xC8}, {"7N1", 0x10}, {"7N2", 0x18}, {"7O1", 0x90},
    {"7O2", 0x98}, {"7E1", 0xD0}, {"7E2", 0xD8}, {"target_off", 254}, {"target_on", 255}, {"ELGAL", 5},
    {"MODBUS", 4}, {"IVC_64", 2}, {"IVC_MUX", 0}, {"IVC_PRO", 1}, {"Parallel_Controller", 3}, {"Empty", 0},
    {"Digital", 1}, {"Digital24", 2}, {"Analog", 3}, {"CRTU", 4}, {"START_OF_HOST_FUNCTIONS", -1},
    {"fn_no_bits", 0}, {"fn_any_bit", 1}, {"fn_all_bits", 2}, {"fn_same_bit", 3}, {"fn_multi_bit", 4},
    {"fn_di_avail", 8}, {"fn_do_avail", 9}, {"fn_do_error", 10}, {"fn_di_diff_u8", 16},
    {"fn_di_elgal_rtu", 17}, {"fn_log_data", 192}, {"ILLEGAL_DEFINED_FUNCTION", -2}, {"No", 0}, {"Yes", 1},
    {"Off", 0}, {"On", 1},
};

// Compares strings at compile time. The loop stops at the first differing character or at the end
// of the table's name, and the result is true only when both strings end together. For "On"
// against "Off" it stops at 'n' and 'f' and gives false.
constexpr bool NamedAt(int position, const char* name) {
  const char* a = kValueNames[position].name;
  while (*a != '\0' && *a == *name) ++a, ++name;
  return *a == *name;
}
// Inserting or moving a value name ahead of these positions stops the build instead of silently
// shifting the host functions or the Log( switches.
static_assert(NamedAt(kFirstHostFunction, "fn_no_bits") && NamedAt(kFnDoError, "fn_do_error") &&
                  NamedAt(kFnLogData, "fn_log_data") && NamedAt(kValueNameNo, "No") &&
                  NamedAt(kValueNameOff, "Off") && NamedAt(kValueNameCount - 1, "On"),
              "host functions sit at their fixed positions of the value names");

// Holds one byte per host function, indexed by position minus kFirstHostFunction. Too many
// initialisers fail to compile, and too few are filled with 0.
constexpr uint8_t kHostFunctionDescriptors[kLastHostFunction - kFirstHostFunction + 1] = {
    0x61, 0x60, 0x61, 0x00, 0x63, 0x61, 0x61, 0x60, 0xFF, 0xFF, 0xFF};

// Each row names its setting itself, so the row order does not decide which setting a text fills.
constexpr HostSettingText kHostSettingTexts[] = {
    {"CtrlType,", HostSetting::kCtrlType},
    {"W2SId", HostSetting::kW2SId},
    {"W2SNet", HostSetting::kW2SNet},
    {"SecondId", HostSetting::kSecondId},
    {"RS_mode", HostSetting::kRsMode},
    {"port_cfg", HostSetting::kPortCfg},
    {"ctrl_flags", HostSetting::kCtrlFlags},
    {"radio_checkup", HostSetting::kRadioCheckup},
    {"delay_do", HostSetting::kDelayDo},
    {"host_cfg", HostSetting::kHostCfg},
    {"error_timeout", HostSetting::kErrorTimeout},
    {"coil_offset,", HostSetting::kCoilOffset},
    {"coil_offset2", HostSetting::kCoilOffset2},
    {"inp_offset,", HostSetting::kInpOffset},
    {"inp_offset2", HostSetting::kInpOffset2},
    {"period_shifts", HostSetting::kPeriodShifts},
};

// These four characters end a value name, so no name in the table can contain them.
bool EndsValueName(char c) { return c == ' ' || c == '\t' || c == ',' || c == ')'; }

}  // namespace

std::span<const KeywordRow> Keywords() { return kKeywords; }

// Scans the rows in order and returns the first match, so "SysOption" gives "FORMAT_0" and
// "UnitOption" gives "DOUBLE_UP". The view points at a static literal and stays valid.
std::string_view KeywordByDescription(std::string_view description) {
  for (const KeywordRow& row : kKeywords)
    if (description == row.description) return row.keyword;
  return {};
}

std::span<const ValueName> ValueNames() { return kValueNames; }

int FindValueName(std::string_view text, int32_t* value, int* position) {
  std::size_t begin = 0;
  while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  std::size_t end = begin;
  while (end < text.size() && !EndsValueName(text[end])) ++end;
  const std::string_view word = text.substr(begin, end - begin);
  // An empty word, as in a blank text or one that starts with a comma, returns 0 like a miss. On a
  // miss `value` and `position` are left untouched.
  if (word.empty()) return 0;
  for (int i = 0; i < kValueNameCount; ++i) {
    if (word == kValueNames[i].name) {
      if (value) *value = kValueNames[i].value;
      if (position) *position = i;
      // The count includes the leading blanks. For "  9600b)", begin is 2 and end is 7, so the
      // call returns 7 and value 8, and the caller can step past the name by that amount.
      return static_cast<int>(end);
    }
  }
  return 0;
}

bool IsHostFunction(int position) { return position >= kFirstHostFunction && position <= kLastHostFunction; }

uint8_t HostFunctionDescriptor(int position) {
  // Gives 0 outside positions 95..105. The table also holds a 0 entry, so only IsHostFunction
  // tells a host function apart.
  return IsHostFunction(position) ? kHostFunctionDescriptors[position - kFirstHostFunction] : 0;
}

std::span<const HostSettingText> HostSettingTexts() { return kHostSettingTexts; }

}  // namespace sysdef
