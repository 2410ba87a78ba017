// The "Filter options" rules: the type rows, their bits and the parameter names offered (filter_options.h).
#include "ioconfig/params/filter/filter_options.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base trace number passed with this file's query.
constexpr unsigned kTrace = 51060;

// The rows share the height of the type group below its "All types" box.
constexpr int kRowsTop = 35;
constexpr int kRowsHeight = 138;
constexpr int kBoxLeft = 40;
constexpr int kBoxWidth = 80;
constexpr int kBoxHeight = 22;
constexpr int kComboLeft = 120;
constexpr int kComboWidth = 150;
// The field only: the toolkit drops the list below it by itself.
constexpr int kComboHeight = 22;

// The 138-unit band splits into count+1 equal integer gaps below top 35. With count 3 each gap is
// 34, so index 0 sits at 69 and index 2 at 137.
int RowTop(int index, int count) { return kRowsTop + (index + 1) * (kRowsHeight / (count + 1)); }

// The filter's type of a box caption; nullptr for a name it does not know.
const IoTypeBit* TypeOfName(const CString& name) {
  CString upper = name;
  upper.MakeUpper();
  // The first six entries must match the upper-cased caption exactly. After them only substrings
  // are tested, ARRAY before SER_IO, so a caption containing both maps to entry 6.
  for (std::size_t i = 0; i < 6; ++i) {  // DI .. SCRIPT
    if (upper == kIoTypeBits[i].ioType) return &kIoTypeBits[i];
  }
  if (upper.Find("ARRAY") >= 0) return &kIoTypeBits[6];
  if (upper.Find("SER_IO") >= 0) return &kIoTypeBits[7];
  return nullptr;
}

}  // namespace

// rowTypes_ keeps the available types in table order, up to kFilterTypeRows, and any further ones
// get no row. choices_ is not owned; Choice and StoreChoice dereference it, so it must be non-null
// when they run.
FilterOptions::FilterOptions(int selectedTypes, int availableTypes, int mappingFilter,
                             std::array<int, kFilterIoTypes>* choices)
    : selectedTypes_(selectedTypes), mappingFilter_(mappingFilter), choices_(choices) {
  for (const IoTypeBit& type : kIoTypeBits) {
    if ((availableTypes & type.bit) != 0 && static_cast<int>(rowTypes_.size()) < kFilterTypeRows) {
      rowTypes_.push_back(type.ioType);
    }
  }
}

bool FilterOptions::IsSelected(const CString& ioType) const {
  const IoTypeBit* type = TypeOfName(ioType);
  // A caption TypeOfName does not know counts as unselected.
  return type != nullptr && (selectedTypes_ & type->bit) != 0;
}

ui::Rect FilterOptions::RowCheckRect(int index, int count) {
  const int top = RowTop(index, count);
  return {kBoxLeft, top, kBoxLeft + kBoxWidth, top + kBoxHeight};
}

ui::Rect FilterOptions::RowComboRect(int index, int count) {
  const int top = RowTop(index, count);
  return {kComboLeft, top, kComboLeft + kComboWidth, top + kComboHeight};
}

void FilterOptions::SetTypeBit(const CString& ioType, bool on) {
  const IoTypeBit* type = TypeOfName(ioType);
  // An unknown caption leaves the mask unchanged.
  if (type == nullptr) return;
  selectedTypes_ = on ? selectedTypes_ | type->bit : selectedTypes_ & ~type->bit;
}

void FilterOptions::SetMappingBit(int bit, bool on) { mappingFilter_ = on ? mappingFilter_ | bit : mappingFilter_ & ~bit; }

void FilterOptions::SetAllMapping(bool on) {
  // Sets or clears the mapped, unmapped and do-not-map bits together in one mask.
  SetMappingBit(kMapStateMapped | kMapStateUnmapped | kMapStateDoNotMap, on);
}

// Case-insensitive exact match over every table entry, without TypeOfName's substring rules; no
// match gives 0.
int FilterOptions::Choice(const CString& ioType) const {
  for (std::size_t i = 0; i < kIoTypeBits.size(); ++i) {
    if (ioType.EqualsNoCase(kIoTypeBits[i].ioType)) return (*choices_)[i];
  }
  return 0;
}

void FilterOptions::StoreChoice(const CString& ioType, int paramNameId) {
  for (std::size_t i = 0; i < kIoTypeBits.size(); ++i) {
    // Writes every entry that matches and does not stop at the first; with no match nothing is
    // stored.
    if (ioType.EqualsNoCase(kIoTypeBits[i].ioType)) (*choices_)[i] = paramNameId;
  }
}

std::vector<CString> FilterParamNames(sqlite3* user, int systemId, const CString& ioType, const CString& busType,
                                      const CString& width, const CString& access) {
  std::vector<CString> names;
  const CString column = BusColumn(busType);
  // A bus with no column gives an empty list without querying.
  if (column.IsEmpty()) return names;
  // A data type qualifies when its bus column holds the width or 'ALL'. The placeholders bind
  // ioType, width and access in that order, and systemId is written into the text as a number.
  configdb::SqlRows rows(user,
                         "SELECT DISTINCT ParamName FROM IOParams_View WHERE SystemID = " +
                             configdb::IntToStr(systemId) +
                             " AND IOType = ? AND DataType IN (SELECT DataType FROM SysDB.DataTypes WHERE " + column +
                             " = ? OR " + column + " = 'ALL') AND Access = ? ORDER BY ParamName",
                         kTrace, {ioType, width, access});
  while (rows.Next()) names.push_back(rows.Text(0));
  return names;
}

}  // namespace ioconfig
