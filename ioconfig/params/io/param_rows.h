#pragma once
// The rows of the IO Configuration dialog's parameter list for one I/O:
// each parameter joined with its bus mapping and the catalogue, shown as
// the list shows it (value descriptions, address decoration, real value,
// target text, measuring unit, map address). Read only.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

enum ParamColumn : int { kColName = 0, kColValue = 1, kColUnit = 2, kColDescription = 3, kColMapAddress = 4 };

struct ParamRow {
  CString name;
  CString value;  // shown value or target text
  CString unit;
  CString description;
  CString mapAddress;
  bool edited = false;  // the user accepted an edit of this row
  const CString& Column(int column) const;
  CString& Column(int column);
};

struct ParamRowsSource {
  sqlite3* user = nullptr;  // working copy, catalogue attached as SysDB
  sqlite3* catalogue = nullptr;
  int ioId = 0;
  int headIoId = 0;           // the serial array's head, whose 'control' the conditions read
  CString ioTypeDescription;  // "Analog Input" gets the real value beside raw values
};

std::vector<ParamRow> LoadParamRows(const ParamRowsSource& source);

// The port configuration the real values follow: the shown 'port_cfg' row
// when the list has one, else the stored value.
CString PortConfigOf(const std::vector<ParamRow>& rows, sqlite3* user, int ioId);

}  // namespace ioconfig
