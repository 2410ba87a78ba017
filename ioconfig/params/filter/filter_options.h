#pragma once
// The rules of the "Filter options" dialog, without its window: which I/O
// type rows it shows and where, the type and map-state bits the user ticks,
// the parameter chosen per type, and the parameter names a type's combo
// offers for the range.
#include <array>
#include <vector>

#include "ioconfig/addressing/lists/io_type_filter.h"
#include "ui/types.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

constexpr int kFilterTypeRows = 7;
constexpr const char* kShowAllParams = "(Show all)";

class FilterOptions {
public:
  // `choices` are the caller's eight parameter choices (DI .. SER_IO), which
  // change at once when a choice is made, however the dialog ends.
  FilterOptions(int selectedTypes, int availableTypes, int mappingFilter,
                std::array<int, kFilterIoTypes>* choices);

  // The available types in the order of the type bits, one row each; the
  // seven rows take the first seven (SER_IO, the eighth, gets none).
  const std::vector<CString>& RowTypes() const { return rowTypes_; }
  bool IsSelected(const CString& ioType) const;

  // Where row `index` (from 0) of `count` rows and its parts go, in pixels.
  static ui::Rect RowCheckRect(int index, int count);
  static ui::Rect RowComboRect(int index, int count);

  // A type box ticked or cleared: DI .. SCRIPT by name, then any name with
  // "ARRAY" is SER_ARRAY and any with "SER_IO" SER_IO (letter case ignored);
  // another name changes nothing.
  void SetTypeBit(const CString& ioType, bool on);
  void SetMappingBit(int bit, bool on);
  void SetAllMapping(bool on);
  int SelectedTypes() const { return selectedTypes_; }
  int MappingFilter() const { return mappingFilter_; }

  // The choice of the type (its IOParamNames id, 0 for every parameter).
  int Choice(const CString& ioType) const;
  void StoreChoice(const CString& ioType, int paramNameId);

private:
  int selectedTypes_;
  int mappingFilter_;
  std::array<int, kFilterIoTypes>* choices_;
  std::vector<CString> rowTypes_;
};

// The names of the system's parameters of the type whose data type fits the
// range's width on the bus and whose access is the range's, in name order,
// read on the user connection (catalogue attached as SysDB); none for an
// unknown bus.
std::vector<CString> FilterParamNames(sqlite3* user, int systemId, const CString& ioType, const CString& busType,
                                      const CString& width, const CString& access);

}  // namespace ioconfig
