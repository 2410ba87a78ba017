#pragma once
// Dialog 151 "Filter options": which I/O types the parameter lists of the
// Mapping Edit page show for the current range, one parameter or all of
// each type, and in the parameter-first arrangement which map states. The
// caller fills the inputs, runs it modally and on IDOK takes selectedTypes
// (and mappingFilter when it enabled it); the parameter choices change at
// once, whichever way the dialog ends. It writes nothing to the database.
#include <array>
#include <memory>

#include "ioconfig/params/filter/filter_options.h"
#include "platform/cstring.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum FilterOptionsIds : int {
  kFilterTypeGroup = 1148,
  kFilterMappingGroup = 1162,
  kFilterAllTypes = 1149,
  kFilterAllMapping = 1167,
  kFilterMapped = 1169,
  kFilterUnmapped = 1180,
  kFilterDoNotMap = 1181,
};
// The type rows: a check box captioned with the type and a combo of its
// parameter names.
inline constexpr std::array<int, kFilterTypeRows> kFilterTypeChecks = {1160, 1161, 1163, 1165, 9, 10, 11};
inline constexpr std::array<int, kFilterTypeRows> kFilterParamCombos = {1304, 1305, 1306, 1307, 1308, 1320, 1322};

class FilterOptionsDlg : public ui::Dialog {
public:
  explicit FilterOptionsDlg(ui::Dialog* parent = nullptr);
  ~FilterOptionsDlg() override;
  static ui::DialogTemplate MakeTemplate();

  bool mappingEnabled = false;  // the map states may be edited
  int selectedTypes = 0;        // in and out
  int availableTypes = 0;       // the types the system has on the range
  int mappingFilter = 0;        // in and out
  int systemId = 0;
  std::array<int, kFilterIoTypes>* paramChoices = nullptr;  // the caller's, DI .. SER_IO
  sqlite3* catalogue = nullptr;  // parameter names and ids
  sqlite3* user = nullptr;       // the system's parameters (catalogue attached as SysDB)
  CString width;                 // "BIT", "BYTE" or "WORD"
  CString access;                // "R" or "W"
  CString busType;               // names the bus's column of the catalogue's data types

protected:
  bool OnInitDialog() override;

private:
  void FillParamCombo(int row, const CString& ioType);
  void OnTypeCheck(int row);
  void OnAllTypes();
  void OnMappingCheck(int id, int bit);
  void OnAllMapping();
  void OnParamCloseUp(int row);
  void Layout(int rows);

  std::array<int, kFilterIoTypes> noChoices_{};
  std::unique_ptr<FilterOptions> options_;
};

}  // namespace ioconfig
