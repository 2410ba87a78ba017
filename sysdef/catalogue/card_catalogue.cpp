// The fixed card, variant, I/O-type, parameter and data-type tables
// (card_catalogue.h), checked while compiling, and the lookups by code and by
// name.
#include "sysdef/catalogue/card_catalogue.h"

#include <array>
#include <cctype>

namespace sysdef {

namespace {

// Card codes indexed by card kind; kinds 0 and 1 both hold 0.
constexpr std::array<uint16_t, kCardKindCount> kCardCodes = {
    0, 0, 742, 753, 764, 776, 758, 782, 785, 770, 771, 778, 779, 791, 792, 794, 826, 769, 815, 848};

// I/O type indexes, by name, for the variant lists below.
enum : uint8_t {
  // These values are kept by hand equal to the row positions in kIoTypeRows, so UNIT0 = 30 is the
  // row named "UNIT0". A shifted row would make the variant lists below name other types.
  DI0 = 0, DO0 = 1, DO1 = 2, AI0 = 3, AI1 = 4, AI2 = 5, SER_ARRAYBLOCK_WRITE = 15, SER_ARRAYSUB_WRITE = 17,
  SER_ARRAYSUB_READ = 18, DI1 = 20, DO2 = 21, DI2 = 22, CONTROLLER0 = 23, DInonDCP = 24, DOnonDCP = 25,
  DInonDCPnob = 26, DOnonDCPnob = 27, UNIT0 = 30,
};

// Each variant list holds one I/O type index per entry, the bytes BuildTypeSection copies into the
// variant area after the list's length.
constexpr uint8_t k753v0[] = {DI0, DI0, DO0};
constexpr uint8_t k753v2[] = {DI1, DI1, DO2};
constexpr uint8_t k753v3[] = {DI2, DI2, DO2};
// The 753 and 758 nonDCP variants share these two lists.
constexpr uint8_t kNonDcp[] = {DInonDCP, DInonDCP, DOnonDCP, DOnonDCP};
constexpr uint8_t kNonDcpNob[] = {DInonDCPnob, DInonDCPnob, DOnonDCPnob, DOnonDCPnob};
// Ten DInonDCPnob entries, then nine DOnonDCPnob.
constexpr uint8_t k753nonDCPunit[] = {
    DInonDCPnob, DInonDCPnob, DInonDCPnob, DInonDCPnob, DInonDCPnob, DInonDCPnob, DInonDCPnob,
    DInonDCPnob, DInonDCPnob, DInonDCPnob, DOnonDCPnob, DOnonDCPnob, DOnonDCPnob, DOnonDCPnob,
    DOnonDCPnob, DOnonDCPnob, DOnonDCPnob, DOnonDCPnob, DOnonDCPnob};
constexpr uint8_t k758v0[] = {DI0, DI0, DO0, DO0};
constexpr uint8_t k758v1[] = {DI0, DI0, DO1, DO1};
constexpr uint8_t k758v2[] = {DI0, DI0};
constexpr uint8_t k758v3[] = {DI1, DI1, DO2, DO2};
constexpr uint8_t k758v4[] = {DI2, DI2, DO2, DO2};
constexpr uint8_t k776v0[] = {DI0, DI0, DI0, AI0};
constexpr uint8_t k782v0[] = {AI0, AI0};
constexpr uint8_t k791v0[] = {AI0, AI0, AI0, AI0, AI0};
constexpr uint8_t k791v1[] = {AI1, AI2, AI2, AI2, AI2};
constexpr uint8_t k794v0[] = {AI0, DI0};
constexpr uint8_t k826v0[] = {DO0, DO0};
constexpr uint8_t k826v1[] = {DO1, DO1};
constexpr uint8_t k771modbus[] = {SER_ARRAYBLOCK_WRITE, SER_ARRAYSUB_WRITE, SER_ARRAYSUB_READ, SER_ARRAYSUB_READ};
constexpr uint8_t k785v0[] = {DI0, DI0, DI0, DI0};
constexpr uint8_t k742DCP[] = {UNIT0};
// The UNIT0 entry of 742DCP, followed by ten DInonDCPnob and nine DOnonDCPnob entries.
constexpr uint8_t k742nonDCP[] = {
    UNIT0, DInonDCPnob, DInonDCPnob, DInonDCPnob, DInonDCPnob, DInonDCPnob, DInonDCPnob,
    DInonDCPnob, DInonDCPnob, DInonDCPnob, DInonDCPnob, DOnonDCPnob, DOnonDCPnob, DOnonDCPnob,
    DOnonDCPnob, DOnonDCPnob, DOnonDCPnob, DOnonDCPnob, DOnonDCPnob, DOnonDCPnob};
constexpr uint8_t k848v0[] = {DO2, DO2, DI2, DI2};
constexpr uint8_t k769v0[] = {CONTROLLER0};

// The variants of one card kind are consecutive rows.
constexpr CardVariantDef kVariants[kCardVariantCount] = {
    {"CARD_753v0", 3, k753v0},
    {"CARD_753v2", 3, k753v2},
    {"CARD_753v3", 3, k753v3},
    {"CARD_753nonDCP", 3, kNonDcp},
    {"CARD_753nonDCPnob", 3, kNonDcpNob},
    {"CARD_753nonDCPunit", 3, k753nonDCPunit},
    {"CARD_758v0", 6, k758v0},
    {"CARD_758v1", 6, k758v1},
    {"CARD_758v2", 6, k758v2},
    {"CARD_758v3", 6, k758v3},
    {"CARD_758v4", 6, k758v4},
    {"CARD_758nonDCP", 6, kNonDcp},
    {"CARD_758nonDCPnob", 6, kNonDcpNob},
    {"CARD_776v0", 5, k776v0},
    {"CARD_782v0", 7, k782v0},
    {"CARD_791v0", 13, k791v0},
    {"CARD_791v1", 13, k791v1},
    {"CARD_794v0", 15, k794v0},
    {"CARD_826v0", 16, k826v0},
    {"CARD_826v1", 16, k826v1},
    {"CARD_771modbus", 10, k771modbus},
    {"CARD_771serio", 10, {}},
    {"CARD_785v0", 8, k785v0},
    {"CARD_815v0", 18, {}},
    {"CARD_742DCP", 2, k742DCP},
    {"CARD_742nonDCP", 2, k742nonDCP},
    {"CARD_848v0", 19, k848v0},
    {"CARD_769v0", 17, k769v0},
    {"CARD_ABSENTv0", 0, {}},
};

// All parameter names in type order; each type takes the next run of them.
constexpr ParameterDef kParameters[kParameterNameCount] = {
    // 0 DI0
    {"value", 0x21}, {"count", 0x26}, {"period", 0x29}, {"clear", 0x41}, {"cal_hi_raw", 0xC4},
    {"cal_hi_user", 0xC5}, {"pullup", 0xC1},
    // 1 DO0
    {"actual", 0x21}, {"desired", 0x41}, {"flags", 0x24}, {"script", 0xCD},
    // 2 DO1
    {"actual", 0x21}, {"desired", 0x41}, {"flags", 0x24},
    // 3 AI0
    {"value", 0x25}, {"cal_hi_raw", 0xC4}, {"cal_hi_user", 0xC5}, {"cal_lo_raw", 0xC4}, {"cal_lo_user", 0xC5},
    {"port_cfg", 0xC4}, {"voltage", 0xC2}, {"sample_rate", 0xC4}, {"pre_sample", 0xC4},
    // 4 AI1
    {"value", 0x25}, {"port_cfg", 0xC2}, {"voltage", 0xC2}, {"sample_rate", 0xC4}, {"pre_sample", 0xC4},
    // 5 AI2
    {"value", 0x25},
    // 6 AO0
    {"value", 0x44}, {"sense", 0x24}, {"cal_hi_raw", 0xC4}, {"cal_hi_user", 0xC5}, {"cal_lo_raw", 0xC4},
    {"cal_lo_user", 0xC5}, {"port_cfg", 0xC2}, {"voltage", 0xC2}, {"flags", 0x22},
    // 7 II0
    {"value", 0x24}, {"timestamp", 0x24},
    // 8 II1
    {"value", 0x24}, {"state", 0x22}, {"timestamp", 0x24}, {"fail_level", 0xC2}, {"low_level", 0xC2},
    {"warn_level", 0xC2}, {"good_level", 0xC2},
    // 9 VIRT_AVE0, 10 VIRT_AVE_TIMED0, 11 VIRT_MAX0
    {"value", 0x24}, {"target", 0xCD},
    {"value", 0x24}, {"target", 0xCD},
    {"value", 0x24}, {"target", 0xCD},
    // 12 VIRT_TOTAL0
    {"value", 0x26}, {"target", 0xCD},
    // 13 VIRT_TIME_ABOVE0
    {"value", 0x24}, {"target", 0xCD}, {"threshold", 0xC4},
    // 14 VIRT_ET0
    {"value", 0x2B}, {"tarTemp", 0xCD}, {"tarHumid", 0xCD}, {"tarSolar", 0xCD}, {"tarWind", 0xCD},
    // 15 SER_ARRAYBLOCK_WRITE
    {"value", 0x40}, {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22},
    {"last_error", 0x22}, {"control", 0xC2}, {"protocol", 0xC2}, {"baud", 0xC2}, {"hold", 0xC2},
    {"slave_addr", 0xC2},
    // 16 SER_ARRAYBLOCK_READ
    {"value", 0x20}, {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22},
    {"last_error", 0x22}, {"control", 0xC2}, {"protocol", 0xC2}, {"baud", 0xC2}, {"hold", 0xC2},
    {"slave_addr", 0xC2},
    // 17 SER_ARRAYSUB_WRITE
    {"value", 0x40}, {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4},
    // 18 SER_ARRAYSUB_READ
    {"value", 0x20}, {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4},
    // 19 SCRIPTZERUL_DO
    {"value", 0x21}, {"priming_alarm", 0x21}, {"no_flow_alarm", 0x21}, {"start_stop", 0x41},
    {"restart", 0x41}, {"auto_restart", 0xC1}, {"nominal_flow", 0xC4}, {"minimum_flow", 0xC4},
    {"priming_time", 0xC4}, {"stop_delay", 0xC4}, {"restart_delay", 0xC4}, {"target_flow_rate", 0xC4},
    {"target_desired", 0xC2}, {"target_ext_manual", 0xC2}, {"target_over_load", 0xC2},
    {"target_float_switch_min", 0xC2}, {"target_pump_active", 0xC2},
    // 20 DI1
    {"value", 0x21}, {"count", 0x26},
    // 21 DO2
    {"actual", 0x21}, {"desired", 0x41},
    // 22 DI2
    {"value", 0x21}, {"count", 0x26}, {"period", 0x26},
    // 23 CONTROLLER0
    {"CtrlType", 0xC2}, {"W2SId", 0xC2}, {"W2SNet", 0xC2}, {"SecondId", 0xC2}, {"RS_mode", 0xC2},
    {"port_cfg", 0xC2}, {"ctrl_flags", 0xC2}, {"tx_delay", 0xC2}, {"radio_checkup", 0xC2},
    {"delay_do", 0xC2}, {"host_cfg", 0xC4}, {"error_timeout", 0xC6}, {"coil_offset", 0xC4},
    {"inp_offset", 0xC4}, {"coil_offset2", 0xC4}, {"inp_offset2", 0xC4}, {"period_shifts", 0xC2},
    // 24 DInonDCP
    {"value", 0x21}, {"map", 0x24}, {"dps", 0x22}, {"count", 0x26}, {"period", 0x24}, {"cal_m", 0x24},
    // 25 DOnonDCP
    {"actual", 0x21}, {"desired", 0x41}, {"map", 0x24}, {"flags", 0x24},
    // 26 DInonDCPnob
    {"map", 0x24}, {"dps", 0x22}, {"count", 0x26}, {"period", 0x24}, {"cal_m", 0x24},
    // 27 DOnonDCPnob
    {"map", 0x24}, {"flags", 0x24},
    // 28 DRILLDOWN0
    {"drilldown", 0x52}, {"bitmap_sizes", 0x31},
    // 29 INFORMATION0
    {"avail_units", 0x30}, {"any_error", 0x21},
    // 30 UNIT0
    {"FW_major_version", 0x22}, {"FW_minor_version", 0x22}, {"models0", 0x22}, {"models1", 0x22},
    {"models2", 0x22}, {"models3", 0x22}, {"models4", 0x22}, {"models5", 0x22}, {"card_diffs", 0x22},
    {"card_dis", 0x22}, {"iostruct_version", 0x22}, {"iostruct_revision", 0x22}, {"iostruct_size", 0x24},
    {"iostruct_crc", 0x24}, {"cfg_crc", 0x24}, {"iostruct_status", 0x22}, {"asserts", 0x22}, {"id", 0x22},
    {"net", 0x22}, {"capture", 0x24}, {"status", 0x22}, {"state", 0x22}, {"flags", 0x24},
    {"more_flags", 0x24}, {"errors0", 0x22}, {"errors1", 0x22}, {"errors2", 0x22}, {"errors3", 0x22},
    {"errors4", 0x22}, {"errors5", 0x22}, {"errors6", 0x22}, {"master", 0x22}, {"DropCount", 0x24},
    {"rssi_stamp", 0x26}, {"rssi", 0x23}, {"rxrssi", 0x23}, {"vbatt", 0x24}, {"temperature", 0x23},
    {"last_hourly_hour", 0x22}, {"last_hourly_date", 0x24}, {"timeon", 0x24}, {"timeoff", 0x24},
    {"internals0", 0x24}, {"internals1", 0x24}, {"internals2", 0x24},
    // 31 AITARGET
    {"port_cfg", 0xC4}, {"voltage", 0xC2}, {"sample_rate", 0xC4}, {"pre_sample", 0xC4},
    // 32 SER_IOBLOCK_WRITE1
    {"value", 0x40}, {"port_cfg", 0xC4}, {"voltage", 0xC2}, {"sample_rate", 0xC4}, {"pre_sample", 0xC4},
    {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22}, {"last_error", 0x22},
    {"control", 0xC2}, {"protocol", 0xC2}, {"baudrate", 0xC2}, {"format", 0xC2}, {"slave_addr", 0xC2},
    // 33 SER_IOBLOCK_READ1
    {"value", 0x20}, {"port_cfg", 0xC4}, {"voltage", 0xC2}, {"sample_rate", 0xC4}, {"pre_sample", 0xC4},
    {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22}, {"last_error", 0x22},
    {"control", 0xC2}, {"protocol", 0xC2}, {"baudrate", 0xC2}, {"format", 0xC2}, {"slave_addr", 0xC2},
    // 34 SER_IOSUB_WRITE1
    {"value", 0x40}, {"port_cfg", 0xC4}, {"voltage", 0xC2}, {"sample_rate", 0xC4}, {"pre_sample", 0xC4},
    {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22}, {"last_error", 0x22},
    // 35 SER_IOSUB_READ1
    {"value", 0x20}, {"port_cfg", 0xC4}, {"voltage", 0xC2}, {"sample_rate", 0xC4}, {"pre_sample", 0xC4},
    {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22}, {"last_error", 0x22},
    // 36 SER_ARRAYBLOCK_WRITE1
    {"value", 0x40}, {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22},
    {"last_error", 0x22}, {"control", 0xC2}, {"protocol", 0xC2}, {"baudrate", 0xC2}, {"format", 0xC2},
    {"slave_addr", 0xC2},
    // 37 SER_ARRAYBLOCK_READ1
    {"value", 0x20}, {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22},
    {"last_error", 0x22}, {"control", 0xC2}, {"protocol", 0xC2}, {"baudrate", 0xC2}, {"format", 0xC2},
    {"slave_addr", 0xC2},
    // 38 SER_ARRAYSUB_WRITE1
    {"value", 0x40}, {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22},
    {"last_error", 0x22},
    // 39 SER_ARRAYSUB_READ1
    {"value", 0x20}, {"function", 0xC2}, {"size", 0xC2}, {"addr", 0xC4}, {"status", 0x22},
    {"last_error", 0x22},
};

// Scans every entry for a null name; the static_assert below runs it at compile time, so such an
// entry stops the build.
constexpr bool EveryParameterNamed() {
  for (const ParameterDef& p : kParameters)
    if (p.name == nullptr) return false;
  return true;
}
static_assert(EveryParameterNamed(), "all 288 parameter names are listed");

// One row per I/O type: its name, I/O class, the kind code BuildTypeSection writes, its byte size
// and how many consecutive entries of kParameters it takes.
struct IoTypeRow {
  const char* name;
  uint8_t ioClass;
  uint8_t kindCode;
  uint8_t byteSize;
  uint8_t parameterCount;
};

// A row's position is the I/O type index used everywhere else. parameterCount must match the
// type's run in kParameters, and together the counts must use up the array, which the
// static_assert after FirstParameters checks.
constexpr IoTypeRow kIoTypeRows[kIoTypeCount] = {
    {"DI0", 0, 0, 12, 7},
    {"DO0", 1, 1, 4, 4},
    {"DO1", 1, 1, 2, 3},
    {"AI0", 2, 2, 18, 9},
    {"AI1", 2, 2, 10, 5},
    {"AI2", 2, 2, 2, 1},
    {"AO0", 3, 3, 18, 9},
    {"II0", 4, 4, 4, 2},
    {"II1", 4, 4, 14, 7},
    {"VIRT_AVE0", 5, 7, 4, 2},
    {"VIRT_AVE_TIMED0", 5, 8, 4, 2},
    {"VIRT_MAX0", 5, 9, 4, 2},
    {"VIRT_TOTAL0", 5, 10, 6, 2},
    {"VIRT_TIME_ABOVE0", 5, 11, 6, 3},
    {"VIRT_ET0", 5, 12, 10, 5},
    {"SER_ARRAYBLOCK_WRITE", 6, 5, 20, 11},
    {"SER_ARRAYBLOCK_READ", 6, 5, 20, 11},
    {"SER_ARRAYSUB_WRITE", 6, 5, 6, 4},
    {"SER_ARRAYSUB_READ", 6, 5, 6, 4},
    {"SCRIPTZERUL_DO", 7, 6, 22, 17},
    {"DI1", 0, 0, 4, 2},
    {"DO2", 1, 1, 0, 2},
    {"DI2", 0, 0, 8, 3},
    {"CONTROLLER0", 9, 13, 36, 17},
    {"DInonDCP", 0, 0, 12, 6},
    {"DOnonDCP", 1, 1, 4, 4},
    {"DInonDCPnob", 0, 0, 12, 5},
    {"DOnonDCPnob", 1, 1, 4, 2},
    {"DRILLDOWN0", 10, 14, 86, 2},
    {"INFORMATION0", 11, 15, 32, 2},
    {"UNIT0", 12, 16, 92, 45},
    {"AITARGET", 2, 2, 8, 4},
    {"SER_IOBLOCK_WRITE1", 8, 17, 28, 15},
    {"SER_IOBLOCK_READ1", 8, 17, 28, 15},
    {"SER_IOSUB_WRITE1", 8, 17, 18, 10},
    {"SER_IOSUB_READ1", 8, 17, 18, 10},
    {"SER_ARRAYBLOCK_WRITE1", 6, 5, 20, 11},
    {"SER_ARRAYBLOCK_READ1", 6, 5, 20, 11},
    {"SER_ARRAYSUB_WRITE1", 6, 5, 10, 6},
    {"SER_ARRAYSUB_READ1", 6, 5, 10, 6},
};

// Running sums of the parameter counts give each type's first parameter: DI0 starts at 0, DO0 at
// 7, DO1 at 11 and AI0 at 14.
constexpr std::array<int, kIoTypeCount> FirstParameters() {
  std::array<int, kIoTypeCount> first{};
  int at = 0;
  for (int t = 0; t < kIoTypeCount; ++t) {
    first[t] = at;
    at += kIoTypeRows[t].parameterCount;
  }
  return first;
}
constexpr std::array<int, kIoTypeCount> kFirstParameter = FirstParameters();
// Equality means the last type's run ends exactly at the array's end, so no name is left over and
// no span reaches past it.
static_assert(kFirstParameter[kIoTypeCount - 1] + kIoTypeRows[kIoTypeCount - 1].parameterCount ==
                  kParameterNameCount,
              "the I/O types share out exactly the 288 parameter names");

// The byte size of a type is the sum of its non-bit parameter sizes.
constexpr int kDataTypeSizes[kDataTypeCount] = {0, -1, 2, 2, 2, 2, 4, 4, 2, 4, 2, 2, 4, 2, 0, 0, 32, 10, 76};
// Names by the same codes as kDataTypeSizes above, where bit is -1 and var, string and array are
// 0; the last three codes have the sizes 32, 10 and 76 but empty names.
constexpr const char* kDataTypeNames[kDataTypeCount] = {
    "var", "bit", "u8", "s8", "u16", "s16", "u32", "s32", "union16", "union32", "f8", "f16", "f32", "par",
    "string", "array", "", "", ""};

// Built once, on the first call, as a function-local static. Each type's parameters are a span
// into kParameters, which lives for the whole program.
const std::array<IoTypeDef, kIoTypeCount>& IoTypes() {
  static const std::array<IoTypeDef, kIoTypeCount> types = [] {
    std::array<IoTypeDef, kIoTypeCount> out{};
    for (int t = 0; t < kIoTypeCount; ++t) {
      const IoTypeRow& r = kIoTypeRows[t];
      out[t] = {r.name, r.ioClass, r.kindCode, r.byteSize,
                std::span<const ParameterDef>(kParameters + kFirstParameter[t], r.parameterCount)};
    }
    return out;
  }();
  return types;
}

// A kind's run of variant rows: its first row, or -1 when it has none, and how many rows.
struct KindVariants {
  int first = -1;
  int count = 0;
};

// Rows 0 to 5 are 753 variants of kind 3, so kind 3 gets first 0 and count 6, and 758's kind 6
// gets first 6 and count 7. Kinds without a variant, such as 1, keep -1 and 0.
constexpr std::array<KindVariants, kCardKindCount> DeriveKindVariants() {
  std::array<KindVariants, kCardKindCount> out{};
  for (int row = 0; row < kCardVariantCount; ++row) {
    KindVariants& k = out[kVariants[row].cardKind];
    if (k.first < 0) k.first = row;
    ++k.count;
  }
  return out;
}

constexpr std::array<KindVariants, kCardKindCount> kKindVariants = DeriveKindVariants();

// count covers every row of the kind, so a row of another kind between this kind's first and last
// rows fails the check, and the assert makes that a build error.
constexpr bool VariantsOfAKindAreConsecutive() {
  for (int kind = 0; kind < kCardKindCount; ++kind)
    for (int row = kKindVariants[kind].first; row >= 0 && row < kKindVariants[kind].first + kKindVariants[kind].count;
         ++row)
      if (kVariants[row].cardKind != kind) return false;
  return true;
}
static_assert(VariantsOfAKindAreConsecutive(), "a CARDEC variant's ordinal counts from its kind's first row");

// Case-insensitive match that needs b to end exactly where a does: "VALUE" matches "value", "val"
// does not. b must be null-terminated, while a is bounded by its size. Each character passes
// through unsigned char before tolower, as tolower requires.
bool EqualNoCase(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && b[i] == '\0';
}

// Only space and tab count as blank.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Searches from the last kind, so a code held by two kinds resolves to the higher one: code 0
// gives 1, not 0. An unknown code gives -1.
int CardKindIndex(int code) {
  for (int i = kCardKindCount - 1; i >= 0; --i)
    if (kCardCodes[i] == code) return i;
  return -1;
}

// -1 for a kind outside the table; kinds 0 and 1 give 0.
int CardCodeOfKind(int kind) { return kind >= 0 && kind < kCardKindCount ? kCardCodes[kind] : -1; }

// Writes the decimal digits of the card code as hexadecimal nibbles, so 753 gives 0x0753. Kind 0
// gives 0xFF, and a kind out of range gives 0; kind 1, whose code is 0, also gives 0.
uint16_t DeviceCardType(int kind) {
  if (kind == 0) return 0xFF;
  const int code = CardCodeOfKind(kind);
  if (code < 0) return 0;
  return static_cast<uint16_t>((code / 100) << 8 | (code / 10 % 10) << 4 | code % 10);
}

// Exact, case-sensitive comparison of contents; returns -1 when no row matches.
int FindCardVariant(std::string_view name) {
  for (int row = 0; row < kCardVariantCount; ++row)
    if (name == kVariants[row].name) return row;
  return -1;
}

// Expects a row from 0 to below kCardVariantCount, so a -1 from FindCardVariant must be handled
// before calling.
const CardVariantDef& CardVariant(int row) { return kVariants[row]; }

// -1 for a kind without variants or out of range, which makes CountUsedCardVariants return 0 for
// it.
int FirstVariantOfKind(int kind) {
  return kind >= 0 && kind < kCardKindCount ? kKindVariants[kind].first : -1;
}

int VariantCountOfKind(int kind) {
  return kind >= 0 && kind < kCardKindCount ? kKindVariants[kind].count : 0;
}

// Exact, case-sensitive match; the result is the row in kIoTypeRows, or -1.
int FindIoType(std::string_view name) {
  for (int t = 0; t < kIoTypeCount; ++t)
    if (name == kIoTypeRows[t].name) return t;
  return -1;
}

// Expects a type index from 0 to below kIoTypeCount.
const IoTypeDef& IoType(int type) { return IoTypes()[type]; }

// Adding a FindIoParameter result to this gives that parameter's index in kParameters.
int FirstParameterOfType(int type) { return type >= 0 && type < kIoTypeCount ? kFirstParameter[type] : -1; }

// Reads the first item of text up to a comma or closing parenthesis, with the blanks around it
// dropped. Returns its position within the type's parameters, matching a name case-insensitively
// first and otherwise a leading decimal number. For DO0, " Flags ,x" gives 2 and "3)" gives 3.
int FindIoParameter(int type, std::string_view text) {
  if (type < 0 || type >= kIoTypeCount) return -1;
  std::size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  std::size_t end = begin;
  while (end < text.size() && text[end] != ',' && text[end] != ')') ++end;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string_view word = text.substr(begin, end - begin);
  const auto params = IoType(type).parameters;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (EqualNoCase(word, params[i].name)) return static_cast<int>(i);
  // A number is read only up to its first non-digit, so "2b" gives 2 for a type of at least three
  // parameters; an empty item gives -1.
  if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
    std::size_t position = 0;
    for (char c : word) {
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      position = position * 10 + static_cast<std::size_t>(c - '0');
      // The bound is tested after every digit, so a long digit string is refused before it can
      // overflow, and "4" on a four-parameter type gives -1.
      if (position >= params.size()) return -1;
    }
    return static_cast<int>(position);
  }
  return -1;
}

// Counts the type's parameters whose data-type size is 0, that is var, string, array and any code
// outside the table; bit parameters, at -1, are not counted.
int VariableSizeParameterCount(int type) {
  if (type < 0 || type >= kIoTypeCount) return 0;
  int count = 0;
  for (const ParameterDef& p : IoType(type).parameters)
    if (DataTypeSize(p.descriptor & kDataTypeMask) == 0) ++count;
  return count;
}

// 0 for codes outside the table, the same as for the variable-size codes.
int DataTypeSize(int code) { return code >= 0 && code < kDataTypeCount ? kDataTypeSizes[code] : 0; }

// An empty name for codes outside the table.
const char* DataTypeName(int code) { return code >= 0 && code < kDataTypeCount ? kDataTypeNames[code] : ""; }

}  // namespace sysdef
